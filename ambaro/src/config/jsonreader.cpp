#include "config/jsonreader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace ambaro {

namespace {
std::string inQuotes(std::string_view name)
{
    std::string text(1, '"');
    text.append(name);
    text.push_back('"');
    return text;
}

std::string describe(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}
} // namespace

JsonNode::JsonNode(const nlohmann::json &value, std::string path)
    : value_(value), path_(std::move(path))
{
}

void JsonNode::fail(const std::string &problem) const
{
    throw ConfigError(path_.empty() ? problem : path_ + ": " + problem);
}

bool JsonNode::has(std::string_view name) const
{
    return value_.is_object() && value_.contains(name);
}

void JsonNode::expectObject() const
{
    if (!value_.is_object())
        fail("deve ser um objeto");
}

void JsonNode::allowMembers(std::initializer_list<std::string_view> names) const
{
    expectObject();
    for (const auto &[name, _] : value_.items()) {
        bool known = false;
        for (const std::string_view allowed : names)
            known = known || name == allowed;
        if (!known)
            fail("membro desconhecido " + inQuotes(name));
    }
}

JsonNode JsonNode::member(std::string_view name) const
{
    expectObject();
    const auto found = value_.find(name);
    const std::string path = path_.empty() ? std::string(name) : path_ + "." + std::string(name);
    if (found == value_.end())
        JsonNode(value_, path).fail("membro obrigatório ausente");
    return JsonNode(*found, path);
}

JsonNode JsonNode::item(std::size_t index) const
{
    return JsonNode(value_.at(index), path_ + "[" + std::to_string(index) + "]");
}

std::size_t JsonNode::size() const
{
    if (!value_.is_array())
        fail("deve ser uma lista");
    return value_.size();
}

std::int64_t JsonNode::integer(std::int64_t low, std::int64_t high) const
{
    const std::string range = "de " + std::to_string(low) + " a " + std::to_string(high);
    if (!value_.is_number_integer())
        fail("deve ser um inteiro " + range);
    if (value_.is_number_unsigned() &&
        value_.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        fail("deve ser um inteiro " + range);
    const auto number = value_.get<std::int64_t>();
    if (number < low || number > high)
        fail("deve ser um inteiro " + range);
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
        fail("deve ser um inteiro");
    return static_cast<std::uint64_t>(value_.get<std::int64_t>());
}

double JsonNode::number(double low, double high) const
{
    const std::string range = "de " + describe(low) + " a " + describe(high);
    if (!value_.is_number())
        fail("deve ser um número " + range);
    const auto number = value_.get<double>();
    if (!(number >= low && number <= high))
        fail("deve ser um número " + range);
    return number;
}

std::string JsonNode::text() const
{
    if (!value_.is_string())
        fail("deve ser um texto");
    return value_.get<std::string>();
}

std::optional<std::int16_t> decimalKey(std::string_view key)
{
    const std::string_view digits = key.starts_with('-') ? key.substr(1) : key;
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::int16_t value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error != std::errc() || end != key.data() + key.size())
        return std::nullopt;
    return value;
}

} // namespace ambaro
