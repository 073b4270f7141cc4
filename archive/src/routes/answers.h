// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace httplib {
struct Response;
}

namespace archive {

// The status with {"error": message}.
void answerError(httplib::Response &response, int status, const std::string &message);
void answerJson(httplib::Response &response, const nlohmann::json &body);

} // namespace archive
