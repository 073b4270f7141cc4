#include "answers.h"

#include "operations.h"

#include <algorithm>
#include <array>

namespace ambaro {

namespace {
constexpr std::array<std::string_view, 4> kProperties = {"BoardCount", "DriverVersion",
                                                         "FirmwareVersion", "DriverEnabled"};
constexpr std::array<std::string_view, 2> kDllFunctions = {"mr_GetE1Number", "mr_GetCallerId"};

bool among(const auto &names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

int keyOf(const JsonNode &object, const std::string &name)
{
    const auto key = decimalKey(name);
    if (!key)
        JsonNode(object.value().at(name), object.path() + "[\"" + name + "\"]")
            .fail("a chave deve ser um inteiro decimal de 16 bits");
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
    for (const auto &[name, _] : node.value().items()) {
        const JsonNode answer = node.member(name);
        if (returnsInteger(name)) {
            Keyed keyed;
            if (answer.isInteger()) {
                keyed.every = answer.int16();
            } else if (answer.isObject()) {
                for (const auto &[key, __] : answer.value().items()) {
                    const std::int16_t value = answer.member(key).int16();
                    if (key == "*")
                        keyed.rest = value;
                    else
                        keyed.byKey[keyOf(answer, key)] = value;
                }
            } else {
                answer.fail("deve ser um inteiro ou um objeto de inteiros por porta");
            }
            answers.results_[name] = keyed;
        } else if (among(kProperties, name)) {
            answers.properties_[name] = answer.int16();
        } else if (name == "GetVersion") {
            answer.allowMembers({"0", "1"});
            for (const auto &[key, __] : answer.value().items()) {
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
                answers.versions_[key == "0" ? 0 : 1] = result;
            }
        } else if (name == "GetErrorMessage") {
            answer.expectObject();
            for (const auto &[key, __] : answer.value().items())
                answers.errorTexts_[keyOf(answer, key)] = answer.member(key).text();
        } else if (among(kDllFunctions, name)) {
            answer.expectObject();
            auto &texts = answers.dllTexts_[name];
            for (const auto &[key, __] : answer.value().items())
                texts[keyOf(answer, key)] = answer.member(key).text();
        } else {
            node.fail("resposta para operação desconhecida \"" + name + "\"");
        }
    }
    return answers;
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
