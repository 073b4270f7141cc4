// SPDX-License-Identifier: Apache-2.0
#include "model/numbers.h"

#include <array>

namespace ambaro {

namespace {
// Area codes of the largest cities: São Paulo, Rio de Janeiro, Belo
// Horizonte, Curitiba, Porto Alegre, Brasília, Salvador, Recife, Fortaleza,
// Manaus, Campinas, Florianópolis.
constexpr std::array<const char *, 12> kAreaCodes = {"11", "21", "31", "41", "51", "61",
                                                     "71", "81", "85", "92", "19", "48"};
// The PBX's direct-dial prefix, in São Paulo.
constexpr const char *kPbxPrefix = "113030";

std::string digits(Random &random, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.push_back(static_cast<char>('0' + random.integer(0, 9)));
    return text;
}
} // namespace

std::string randomSubscriberNumber(Random &random)
{
    std::string number =
        kAreaCodes[static_cast<std::size_t>(random.integer(0, kAreaCodes.size() - 1))];
    if (random.chance(0.5))
        return number + "9" + digits(random, 8);
    return number + static_cast<char>('2' + random.integer(0, 3)) + digits(random, 7);
}

std::string randomExtension(Random &random)
{
    return static_cast<char>('2' + random.integer(0, 5)) + digits(random, 3);
}

std::string pbxNumber(const std::string &extension)
{
    return kPbxPrefix + extension;
}

} // namespace ambaro
