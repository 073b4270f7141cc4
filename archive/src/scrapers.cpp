// SPDX-License-Identifier: Apache-2.0
#include "archive/scrapers.h"

#include "archive/accounts.h"
#include "archive/credentials.h"

#include <algorithm>

namespace archive {

namespace {
constexpr std::size_t kLongestName = 64;
} // namespace

std::string addScraper(pqxx::work &work, std::string_view name)
{
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    });
    if (name.empty() || name.size() > kLongestName || !printable)
        throw AccountError("scraper names are 1 to 64 printable characters");
    std::string token = newSecret();
    const auto taken = work.exec_params("INSERT INTO scrapers (name, token_sha256) VALUES ($1, $2) "
                                        "ON CONFLICT (name) DO NOTHING",
                                        std::string(name), sha256Hex(token));
    if (taken.affected_rows() == 0)
        throw AccountError("there is already a scraper " + std::string(name));
    return token;
}

std::optional<std::string> scraperWithToken(pqxx::work &work, std::string_view token)
{
    // Every hash compared, in constant time, as a site's.
    const std::string hash = sha256Hex(token);
    std::optional<std::string> scraper;
    for (const auto &row : work.exec("SELECT name, token_sha256 FROM scrapers"))
        if (sameSecret(row[1].as<std::string>(), hash))
            scraper = row[0].as<std::string>();
    return scraper;
}

} // namespace archive
