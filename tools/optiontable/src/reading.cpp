// SPDX-License-Identifier: Apache-2.0
#include "optiontable/optiontable.h"

namespace optiontable {

bool looksLikeOption(const std::string &argument)
{
    // The size is tested first, so an empty argument never reaches argument[0] and a lone "-"
    // fails.
    return argument.size() > 1 && argument[0] == '-';
}

bool isNamed(const std::string &argument, const std::string &name)
{
    return argument == name || (argument == "-h" && name == "--help");
}

} // namespace optiontable
