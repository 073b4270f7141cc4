// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <optional>
#include <string>
#include <string_view>

namespace archive {

// The scrapers that may read /metrics (a Prometheus server), each with a
// token of its own, as a bearer, of which only the hash is kept. Names as
// users' and sites': 1 to 64 printable characters (AccountError).
std::string addScraper(pqxx::work &work, std::string_view name);
std::optional<std::string> scraperWithToken(pqxx::work &work, std::string_view token);

} // namespace archive
