// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config/jsonreader.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ambaro {

// What the configuration makes operations return instead of the model's
// own answers. Texts are UTF-8.
class Answers
{
public:
    struct VersionText
    {
        std::int16_t code = 0;
        std::optional<std::string> text; // none: the buffer is left untouched
    };

    static Answers parse(const JsonNode &node);

    // For an operation that returns a code or a count, with the port or card
    // it is called for (none for operations without one).
    std::optional<std::int16_t> result(std::string_view operation, std::optional<int> key) const;
    // For BoardCount, DriverVersion, FirmwareVersion and DriverEnabled.
    std::optional<std::int16_t> property(std::string_view name) const;
    std::optional<VersionText> version(int which) const;
    std::optional<std::string> errorText(int code) const;
    // For mr_GetE1Number and mr_GetCallerId.
    std::optional<std::string> dllText(std::string_view function, int port) const;

private:
    struct Keyed
    {
        std::optional<std::int16_t> every; // a plain integer: every call
        std::map<int, std::int16_t> byKey;
        std::optional<std::int16_t> rest; // "*"
    };

    void add(const JsonNode &answers, const std::string &name);
    static Keyed parseResult(const JsonNode &answer);
    static std::map<int, VersionText> parseVersions(const JsonNode &answer);
    static std::map<int, std::string> parseTexts(const JsonNode &answer);

    std::map<std::string, Keyed, std::less<>> results_;
    std::map<std::string, std::int16_t, std::less<>> properties_;
    std::map<int, VersionText> versions_;
    std::map<int, std::string> errorTexts_;
    std::map<std::string, std::map<int, std::string>, std::less<>> dllTexts_;
};

} // namespace ambaro
