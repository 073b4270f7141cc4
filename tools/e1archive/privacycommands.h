// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "options.h"

#include "archive/database.h"
#include "archive/holds.h"
#include "archive/recordingkeys.h"

namespace e1archive {

// Who runs a command, as the audit names them: the system's user (the one
// who ran sudo, when it was sudo), from the command line.
archive::Actor commandActor();

// The keys the options name, each read from its file (KeyFileError).
archive::RecordingKeys recordingKeys(const Options &options);

// The commands that keep recordings as the law asks: retention, deletions
// and their reports, holds, the audit's check, the recordings' encryption.
// Each prints what it did on the standard output, its exit status.
int runPrivacyCommand(archive::Database &database, const Options &options);

} // namespace e1archive
