// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"
#include "callstore/storedcall.h"

#include <string>
#include <vector>

namespace bench {

// Copies the calls into the archive's calls as the site's (a name new to
// the archive, made there first), by PostgreSQL's
// own COPY, every column a site's batch writes; one transaction. The
// seconds it took.
double copyCalls(archive::Database &database, const std::string &site,
                 const std::vector<calls::StoredCall> &sent);

} // namespace bench
