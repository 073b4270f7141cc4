// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "options.h"

#include "callstore/callstore.h"

#include <filesystem>
#include <functional>
#include <string>

namespace e1calls {

// e1calls --transcode: the store's older recordings re-encoded in place,
// one CSV line (id,recording,was,bytes,was_bytes) a recording through
// `line`, what was left as it was and the summary on standard error. The
// exit status: 0, 1 when recordings were left as they were, 3 when a new
// file could not be written (the run stops there).
int transcode(calls::CallStore &store, const Options &options,
              const std::filesystem::path &recordings,
              const std::function<void(const std::string &)> &line);

} // namespace e1calls
