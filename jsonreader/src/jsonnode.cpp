// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/jsonnode.h"

#include "jsonreader/jsonerror.h"
#include "jsonreader/numbertext.h"
#include "wording.h"

#include <algorithm>
#include <limits>

namespace jsonreader {

// Reads typed values out of a parsed JSON tree and keeps the path that led to each one, so that a
// failure can name its place. The root has an empty path; member() and item() hand out child nodes
// with the path extended, as in channels[3].state, and the typed readers check kind and range
// before they convert. A failed check calls fail(), which throws JsonError, so the lines after it
// run only on a value that passed.
JsonNode::JsonNode(const nlohmann::json &root, const Phrases &phrases) : JsonNode(root, {}, phrases)
{
}

JsonNode::JsonNode(const nlohmann::json &value, std::string path, const Phrases &phrases)
    : value_(value), path_(std::move(path)), phrases_(phrases)
{
}

void JsonNode::fail(std::string_view problem) const
{
    throw JsonError(placed(path_, problem));
}

void JsonNode::failKey(std::string_view name, std::string_view problem) const
{
    throw JsonError(placed(path_ + "[\"" + std::string(name) + "\"]", problem));
}

bool JsonNode::has(std::string_view name) const
{
    return value_.is_object() && value_.contains(name);
}

void JsonNode::expectObject() const
{
    if (!value_.is_object())
        fail(phrases_.notObject);
}

void JsonNode::allowMembers(std::initializer_list<std::string_view> names) const
{
    expectObject();
    for (const auto &[name, _] : value_.items()) {
        if (std::ranges::find(names, name) == names.end())
            fail(fill(phrases_.unknownMember, {name}));
    }
}

JsonNode JsonNode::member(std::string_view name) const
{
    expectObject();
    const auto found = value_.find(name);
    const std::string path = path_.empty() ? std::string(name) : path_ + "." + std::string(name);
    // This temporary node only carries the child's path: when b is missing from a, the message is
    // placed at a.b, not at a.
    if (found == value_.end())
        JsonNode(value_, path, phrases_).fail(phrases_.missingMember);
    return JsonNode(*found, path, phrases_);
}

JsonNode JsonNode::item(std::size_t index) const
{
    // An index past the end makes at() throw the JSON library's own exception, not a JsonError
    // with a path, so callers bound the index by size().
    return JsonNode(value_.at(index), path_ + "[" + std::to_string(index) + "]", phrases_);
}

std::size_t JsonNode::size() const
{
    if (!value_.is_array())
        fail(phrases_.notList);
    return value_.size();
}

std::int64_t JsonNode::integer(std::int64_t low, std::int64_t high) const
{
    const auto outOfRange = [&] {
        fail(fill(phrases_.integerOutOfRange, {std::to_string(low), std::to_string(high)}));
    };
    if (!value_.is_number_integer())
        outOfRange();
    // Compared as unsigned first, because get<std::int64_t>() would wrap: with high 32767,
    // 18446744073709551615 is refused here instead of being read as -1.
    if (value_.is_number_unsigned() &&
        value_.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        outOfRange();
    const auto number = value_.get<std::int64_t>();
    if (number < low || number > high)
        outOfRange();
    return number;
}

std::int16_t JsonNode::int16() const
{
    return static_cast<std::int16_t>(integer(std::numeric_limits<std::int16_t>::min(),
                                             std::numeric_limits<std::int16_t>::max()));
}

std::uint64_t JsonNode::seed() const
{
    if (value_.is_number_unsigned())
        return value_.get<std::uint64_t>();
    if (!value_.is_number_integer())
        fail(phrases_.notInteger);
    // A negative seed wraps modulo 2^64, so -1 gives 18446744073709551615.
    return static_cast<std::uint64_t>(value_.get<std::int64_t>());
}

double JsonNode::number(double low, double high) const
{
    const auto outOfRange = [&] {
        fail(fill(phrases_.numberOutOfRange, {numberText(low), numberText(high)}));
    };
    if (!value_.is_number())
        outOfRange();
    const auto number = value_.get<double>();
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(number >= low && number <= high))
        outOfRange();
    return number;
}

std::string JsonNode::text() const
{
    if (!value_.is_string())
        fail(phrases_.notText);
    return value_.get<std::string>();
}

bool JsonNode::boolean() const
{
    if (!value_.is_boolean())
        fail(phrases_.notBoolean);
    return value_.get<bool>();
}

} // namespace jsonreader
