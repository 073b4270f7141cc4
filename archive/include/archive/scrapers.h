// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

struct Scraper
{
    std::string name;
    // The sites whose figures it is limited to, as a viewer's; empty: every
    // site.
    std::vector<std::string> sites;
};

// The scrapers that may read /metrics (a Prometheus server), each with a
// token of its own, as a bearer, of which only the hash is kept. Names as
// users' and sites': 1 to 64 printable characters; each site it is
// limited to a site of the archive (AccountError).
std::string addScraper(pqxx::work &work, const Scraper &scraper);
std::optional<Scraper> scraperWithToken(pqxx::work &work, std::string_view token);

} // namespace archive
