// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/accounts.h"
#include "optiontable/optiontable.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e1archive {

struct Options
{
    enum class Mode { Serve, AddUser, RemoveUser, AddSite, AddScraper, Help, Version };
    Mode mode = Mode::Serve;
    // libpq's: "host=/run/postgresql dbname=e1archive" or a postgresql:// URI.
    std::string database;
    std::string host = "127.0.0.1";
    int port = 8080;
    std::filesystem::path recordings;
    std::chrono::minutes sessionIdle{30};
    // The reverse proxy's address; empty: none is trusted.
    std::string trustedProxy;
    // The user, site or scraper to add or remove.
    std::string name;
    archive::Role role = archive::Role::Viewer;
};

using ParsedOptions = optiontable::Parsed<Options>;

ParsedOptions parseOptions(const std::vector<std::string> &arguments);

std::string usage();

// Every option, as the parser reads it and usage() lists it.
std::vector<optiontable::Listing> optionListings();

} // namespace e1archive
