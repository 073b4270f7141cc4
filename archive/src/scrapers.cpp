// SPDX-License-Identifier: Apache-2.0
#include "archive/scrapers.h"

#include "archive/accounts.h"
#include "archive/credentials.h"

#include <algorithm>

namespace archive {

namespace {
// Registers scrapers, each with a list of sites, and finds a scraper again by the token it
// presents. Adding one hands back a fresh token of which the table keeps only the SHA-256, so the
// lookup hashes what it is given and compares hashes. Both work in the caller's transaction and
// leave the commit to it.
constexpr std::size_t kLongestName = 64;
} // namespace

std::string addScraper(pqxx::work &work, const Scraper &scraper)
{
    const std::string &name = scraper.name;
    // The length limit counts bytes, not characters. The cast lets the bytes of UTF-8 letters
    // pass: where char is signed they are negative, and would fail the comparison with 0x20.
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
        throw AccountError("there is already a scraper " + name);
    // A throw from here on comes after the scraper's own row was inserted: the caller must not
    // commit then, or a scraper with only some of its sites would stay.
    for (const std::string &site : scraper.sites) {
        if (work.exec_params("SELECT 1 FROM sites WHERE name = $1", site).empty())
            throw AccountError("there is no site " + site);
        work.exec_params("INSERT INTO scraper_sites (scraper, site) VALUES ($1, $2) "
                         "ON CONFLICT DO NOTHING",
                         name, site);
    }
    return token;
}

std::optional<Scraper> scraperWithToken(pqxx::work &work, std::string_view token)
{
    // Found by its hash's index, as a site's (siteWithToken).
    const auto found =
        work.exec_params("SELECT name FROM scrapers WHERE token_sha256 = $1", sha256Hex(token));
    if (found.empty())
        return std::nullopt;
    std::optional<Scraper> scraper = Scraper{found[0][0].as<std::string>(), {}};
    for (const auto &row : work.exec_params(
             "SELECT site FROM scraper_sites WHERE scraper = $1 ORDER BY site", scraper->name))
        scraper->sites.push_back(row[0].as<std::string>());
    return scraper;
}

} // namespace archive
