// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/writer/captureplan.h"
#include "jsonreader/jsonerror.h"

#include <filesystem>
#include <string>

namespace e1 {

// A call list that cannot be used: `member.path: reason`, in English.
using PlanError = jsonreader::JsonError;

// A capture plan from its JSON description (README.md, "Making a capture").
// Throws PlanError naming the member at fault. The file must be a regular
// file of at most jsonreader::kMaxTextBytes.
CapturePlan planFromJson(const std::string &json);
CapturePlan planFromJsonFile(const std::filesystem::path &path);

} // namespace e1
