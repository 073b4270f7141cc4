// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "jsonreader/phrases.h"

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace jsonreader {

// A value of a document with its place in it, for messages such as
// `script[2].call.result: deve ser um inteiro de 1 a 7` or
// `calls[0].channel: must be an integer from 1 to 30`.
class JsonNode
{
public:
    // The document's root, whose messages are said with phrases.
    JsonNode(const nlohmann::json &root, const Phrases &phrases);

    const nlohmann::json &value() const { return value_; }
    const std::string &path() const { return path_; }

    // Throws a JsonError: `path: problem`.
    [[noreturn]] void fail(std::string_view problem) const;
    // Throws a JsonError for the name of one of this object's members, where
    // the name itself is at fault: `path["name"]: problem`.
    [[noreturn]] void failKey(std::string_view name, std::string_view problem) const;

    bool isObject() const { return value_.is_object(); }
    bool isText() const { return value_.is_string(); }
    bool isInteger() const { return value_.is_number_integer(); }
    bool has(std::string_view name) const;

    // Each checks the value's type (and range), or fails.
    void expectObject() const;
    void allowMembers(std::initializer_list<std::string_view> names) const;
    // A member that must be there.
    JsonNode member(std::string_view name) const;
    JsonNode item(std::size_t index) const;
    std::size_t size() const;
    std::int64_t integer(std::int64_t low, std::int64_t high) const;
    std::int16_t int16() const;
    // Any integer, a negative one taken modulo 2^64.
    std::uint64_t seed() const;
    double number(double low, double high) const;
    std::string text() const;
    bool boolean() const;

private:
    JsonNode(const nlohmann::json &value, std::string path, const Phrases &phrases);

    const nlohmann::json &value_;
    std::string path_;
    const Phrases &phrases_;
};

} // namespace jsonreader
