// SPDX-License-Identifier: Apache-2.0
#include "commandline.h"

#include "e1logger/version.h"

#include <algorithm>

namespace {
constexpr const char *kUsage =
    R"(Usage: e1logger [Qt options]
       e1logger --version | --help
Logs and records the calls on E1 trunks with Brazilian MFC-R2 signalling.

The board library's configuration is the file named by AMBARO_CONFIG, else
ambaro.json beside the program, in ~/.config/e1logger/ or in /etc/e1logger/.
The manual page e1logger(1) says where logs and recordings go.
)";

bool asks(const std::vector<std::string> &arguments, std::initializer_list<const char *> names)
{
    return std::any_of(arguments.begin(), arguments.end(), [&](const std::string &argument) {
        return std::find(names.begin(), names.end(), argument) != names.end();
    });
}
} // namespace

std::optional<std::string> commandLineAnswer(const std::vector<std::string> &arguments)
{
    if (asks(arguments, {"--help", "-h"}))
        return kUsage;
    if (asks(arguments, {"--version"}))
        return std::string("e1logger ") + e1logger::kVersion + "\n";
    return std::nullopt;
}
