// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/archivedcall.h"

#include <pqxx/pqxx>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace archive {

// Stores a site's calls, each once by (site, id): a call sent again updates
// what a site may change after sending it (its recording's hash, until the
// archive holds the recording; its retention mark). Every call given is
// stored when this returns.
void storeCalls(pqxx::work &work, const std::string &site,
                const std::vector<calls::StoredCall> &sent);

// The calls that match, newest first: by their seizure, then the archive's
// id, both the archive's own (a site's id orders nothing but its calls).
std::vector<ArchivedCall> searchCalls(pqxx::work &work, const CallSearch &search);
// What PostgreSQL plans for the search, a step a line.
std::string explainSearch(pqxx::work &work, const CallSearch &search);

std::optional<ArchivedCall> callWithArchiveId(pqxx::work &work, std::int64_t archiveId);
std::optional<ArchivedCall> callOfSite(pqxx::work &work, const std::string &site, std::int64_t id);

// The archive now holds the call's recording, whose hash is sha256: false
// when the call's hash is no longer that one.
bool markRecordingKept(pqxx::work &work, std::int64_t archiveId, const std::string &sha256);

} // namespace archive
