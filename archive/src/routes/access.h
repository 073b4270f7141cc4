// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/routes.h"

namespace archive {

// Whether the request's sender may use the route: if so the context says
// who it is (the user, the site), else the refusal (401 or 403) is
// answered. A request that changes state from a page of another site is
// refused whoever sends it.
bool admitted(const Route &route, const httplib::Request &request, httplib::Response &response,
              RequestContext &context);

} // namespace archive
