// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/database.h"

#include <sys/types.h>

namespace bench {

// The processor time, user and system, in seconds, that the process has
// used and that of its children it has waited for (from /proc); 0 for a
// process that has ended.
double cpuSecondsOf(pid_t pid);

// The processor time of the database's PostgreSQL: its postmaster's (with
// the backends that have ended) and each running backend's. The benchmark
// runs on the cluster's machine, as root or as the cluster's owner.
double postgresCpuSeconds(archive::Database &database);

} // namespace bench
