// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <span>
#include <stdexcept>

namespace archive::schema {

// One step of the schema: takes the archive from version n to n + 1. The
// first makes an empty database an archive.
using Upgrade = void (*)(pqxx::work &work);

// The program's steps; the archive's version is their count. A new version
// is one more function at the end of this list, never a change to one
// before, and matches a version of the call store's schema before any site
// sends calls of that version.
std::span<const Upgrade> upgrades();

// Why a database cannot be made the current version (a newer schema, tables
// of something else): the reason for the user.
class Refused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The version the database has: 0 for one that is not an archive yet.
int version(pqxx::work &work);

// Brings the database to the version of `steps` in one transaction, which
// also holds the archive's upgrade lock so that two servers starting at once
// upgrade it once, or refuses it.
void bringUpToDate(pqxx::work &work, std::span<const Upgrade> steps);

} // namespace archive::schema
