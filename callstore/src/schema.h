// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include <span>
#include <stdexcept>
#include <string>

namespace calls::schema {

// One step of the schema: takes a store from version n to n + 1. The first
// makes an empty file a store.
using Upgrade = void (*)(sql::Database &db);

// The program's steps; the store's version is their count. A new version is
// one more function at the end of this list, never a change to one before.
std::span<const Upgrade> upgrades();

// Why a file cannot be made the current version (a newer schema, not a call
// store, an older schema opened read-only): the reason for the user.
class Refused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Brings the file to the version of `steps`, in one transaction with the
// new PRAGMA user_version, or refuses it. An empty file (version 0 without
// tables) becomes a store, unless it is read-only.
void bringUpToDate(sql::Database &db, std::span<const Upgrade> steps, bool readOnly);

} // namespace calls::schema
