// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/routes.h"

namespace archive {

// Whether the request's sender may use a route of this access: if so the
// context says who it is (the user, the site), else the refusal (401 or
// 403) is answered.
bool admitted(Access access, const httplib::Request &request, httplib::Response &response,
              RequestContext &context);

} // namespace archive
