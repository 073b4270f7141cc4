#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ambaro {

// A configuration that cannot be used; what() names where and why.
class ConfigError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads a JSON document as a configuration takes it: a member named twice
// in one object, a number beyond a double's range or nesting deeper than
// kMaxJsonDepth is refused like invalid JSON, with a ConfigError that says
// where.
nlohmann::json readJson(std::string_view text);
inline constexpr std::size_t kMaxJsonDepth = 100;

// A value of the configuration with its place in the file, for messages
// such as `script[2].call.result: deve ser um inteiro de 1 a 7`.
class JsonNode
{
public:
    JsonNode(const nlohmann::json &value, std::string path);

    const nlohmann::json &value() const { return value_; }
    const std::string &path() const { return path_; }

    [[noreturn]] void fail(const std::string &problem) const;

    bool isObject() const { return value_.is_object(); }
    bool isText() const { return value_.is_string(); }
    bool isInteger() const { return value_.is_number_integer(); }
    bool has(std::string_view name) const;

    // Each checks the value's type (and range), or fails.
    void expectObject() const;
    void allowMembers(std::initializer_list<std::string_view> names) const;
    JsonNode member(std::string_view name) const;
    JsonNode item(std::size_t index) const;
    std::size_t size() const;
    std::int64_t integer(std::int64_t low, std::int64_t high) const;
    std::int16_t int16() const;
    std::uint64_t seed() const;
    double number(double low, double high) const;
    std::string text() const;

private:
    const nlohmann::json &value_;
    std::string path_;
};

// A member name that is an integer written in decimal (an optional minus
// sign and digits) within the 16-bit range, or nothing.
std::optional<std::int16_t> decimalKey(std::string_view key);

} // namespace ambaro
