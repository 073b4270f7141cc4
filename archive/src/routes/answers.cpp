// SPDX-License-Identifier: Apache-2.0
#include "routes/answers.h"

#include <httplib.h>

namespace archive {

// Writes nlohmann JSON into a response as application/json. An error also sets the status, while a
// plain answer leaves the response's status as it is.
void answerError(httplib::Response &response, int status, const std::string &message)
{
    response.status = status;
    response.set_content(nlohmann::json{{"error", message}}.dump(), "application/json");
}

void answerJson(httplib::Response &response, const nlohmann::json &body)
{
    response.set_content(body.dump(), "application/json");
}

} // namespace archive
