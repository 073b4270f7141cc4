// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/accounts.h"
#include "archive/retention.h"
#include "archive/s3recordings.h"
#include "callrecord/time.h"
#include "optiontable/optiontable.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e1archive {

struct Options
{
    enum class Mode {
        Serve,
        AddUser,
        RemoveUser,
        AddSite,
        AddScraper,
        SiteRetention,
        ApplyRetention,
        DeleteNumber,
        DeletionReport,
        Hold,
        ReleaseHold,
        VerifyAudit,
        MakeKey,
        EncryptRecordings,
        MoveRecordings,
        Help,
        Version
    };
    Mode mode = Mode::Serve;
    // libpq's: "host=/run/postgresql dbname=e1archive" or a postgresql:// URI.
    std::string database;
    std::string host = "127.0.0.1";
    int port = 8080;
    // The recordings' folder, or their object store (its credentials read
    // from `s3Credentials` when it is used); with --move-recordings-to,
    // the folder they leave and the store they go to.
    std::filesystem::path recordings;
    std::optional<archive::S3Location> objectStore;
    std::filesystem::path s3Credentials;
    std::chrono::minutes sessionIdle{30};
    // The reverse proxy's address; empty: none is trusted.
    std::string trustedProxy;
    // The user, site or scraper to add or remove, the site whose retention
    // is set, the number to delete or hold, the key file to make.
    std::string name;
    archive::Role role = archive::Role::Viewer;
    // The sites a viewer is limited to.
    std::vector<std::string> sites;
    // The retention set: days, or none for ever.
    archive::SiteRetention retention;
    // A deletion's or a hold's span, its site, its reason; the id of the
    // order or hold named.
    std::optional<calls::Time> from;
    std::optional<calls::Time> to;
    std::optional<std::string> site;
    std::string reason;
    std::int64_t id = 0;
    // The recordings' keys: the current one, and the old ones still read.
    std::optional<std::filesystem::path> recordingsKey;
    std::vector<std::filesystem::path> oldRecordingsKeys;
};

using ParsedOptions = optiontable::Parsed<Options>;

ParsedOptions parseOptions(const std::vector<std::string> &arguments);

std::string usage();

// Every option, as the parser reads it and usage() lists it.
std::vector<optiontable::Listing> optionListings();

} // namespace e1archive
