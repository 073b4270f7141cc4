// SPDX-License-Identifier: Apache-2.0
#include "config/answers.h"

#include "ambaro/members.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace ambaro {

namespace {
// Each member's name of a JSON object, in the object's order.
std::vector<std::string> namesOf(const JsonNode &object)
{
    std::vector<std::string> names;
    for (const auto &item : object.value().items())
        names.push_back(item.key());
    return names;
}

// A member name that is an integer written in decimal (an optional minus
// sign and digits) within the 16-bit range, or nothing.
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

int keyOf(const JsonNode &object, const std::string &name)
{
    const auto key = decimalKey(name);
    if (!key)
        object.failKey(name, "a chave deve ser um inteiro decimal de 16 bits");
    return *key;
}

template <typename T> std::optional<T> lookup(const auto &map, const auto &key)
{
    const auto found = map.find(key);
    if (found == map.end())
        return std::nullopt;
    return found->second;
}
} // namespace

Answers Answers::parse(const JsonNode &node)
{
    node.expectObject();
    Answers answers;
    for (const std::string &name : namesOf(node))
        answers.add(node, name);
    return answers;
}

void Answers::add(const JsonNode &answers, const std::string &name)
{
    const JsonNode answer = answers.member(name);
    const Member *operation = findMember(Member::Kind::Operation, name);
    const Member *property = findMember(Member::Kind::Property, name);
    if (operation && operation->integer)
        results_[name] = parseResult(answer);
    else if (property && property->integer)
        properties_[name] = answer.int16();
    else if (operation && operation->dispid == dispid::GetVersion)
        versions_ = parseVersions(answer);
    else if (operation && operation->dispid == dispid::GetErrorMessage)
        errorTexts_ = parseTexts(answer);
    else if (std::ranges::find(exports::kAll, name) != exports::kAll.end())
        dllTexts_[name] = parseTexts(answer);
    else
        answers.fail("resposta para operação desconhecida \"" + name + "\"");
}

// An integer for every call, or an object of integers by port or card with
// "*" for the rest.
Answers::Keyed Answers::parseResult(const JsonNode &answer)
{
    Keyed keyed;
    if (answer.isInteger()) {
        keyed.every = answer.int16();
        return keyed;
    }
    if (!answer.isObject())
        answer.fail("deve ser um inteiro ou um objeto de inteiros por porta");
    for (const std::string &key : namesOf(answer)) {
        const std::int16_t value = answer.member(key).int16();
        if (key == "*")
            keyed.rest = value;
        else
            keyed.byKey[keyOf(answer, key)] = value;
    }
    return keyed;
}

// GetVersion's answers for "0" and "1": a text, or a code with a text.
std::map<int, Answers::VersionText> Answers::parseVersions(const JsonNode &answer)
{
    answer.allowMembers({"0", "1"});
    std::map<int, VersionText> versions;
    for (const std::string &key : namesOf(answer)) {
        const JsonNode version = answer.member(key);
        VersionText result;
        if (version.isText()) {
            result.text = version.text();
        } else if (version.isObject()) {
            version.allowMembers({"code", "text"});
            if (version.has("code"))
                result.code = version.member("code").int16();
            if (version.has("text"))
                result.text = version.member("text").text();
        } else {
            version.fail("deve ser um texto ou um objeto com code e text");
        }
        versions[key == "0" ? 0 : 1] = result;
    }
    return versions;
}

// Texts by a decimal key: error codes, or ports.
std::map<int, std::string> Answers::parseTexts(const JsonNode &answer)
{
    answer.expectObject();
    std::map<int, std::string> texts;
    for (const std::string &key : namesOf(answer))
        texts[keyOf(answer, key)] = answer.member(key).text();
    return texts;
}

std::optional<std::int16_t> Answers::result(std::string_view operation,
                                            std::optional<int> key) const
{
    const auto found = results_.find(operation);
    if (found == results_.end())
        return std::nullopt;
    const Keyed &keyed = found->second;
    if (keyed.every)
        return keyed.every;
    if (key) {
        if (const auto value = lookup<std::int16_t>(keyed.byKey, *key))
            return value;
    }
    return keyed.rest;
}

std::optional<std::int16_t> Answers::property(std::string_view name) const
{
    return lookup<std::int16_t>(properties_, name);
}

std::optional<Answers::VersionText> Answers::version(int which) const
{
    return lookup<VersionText>(versions_, which);
}

std::optional<std::string> Answers::errorText(int code) const
{
    return lookup<std::string>(errorTexts_, code);
}

std::optional<std::string> Answers::dllText(std::string_view function, int port) const
{
    const auto found = dllTexts_.find(function);
    if (found == dllTexts_.end())
        return std::nullopt;
    return lookup<std::string>(found->second, port);
}

} // namespace ambaro
