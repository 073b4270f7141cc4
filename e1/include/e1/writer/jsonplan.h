#pragma once

#include "e1/writer/captureplan.h"

#include <filesystem>
#include <stdexcept>
#include <string>

namespace e1 {

struct PlanError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A capture plan from its JSON description (README.md, "Making a capture").
// Throws PlanError naming the member at fault.
CapturePlan planFromJson(const std::string &json);
CapturePlan planFromJsonFile(const std::filesystem::path &path);

} // namespace e1
