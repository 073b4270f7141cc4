// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <httplib.h>

#include <string>

namespace archive {

// The fields of a form sent in the body. Fields in the address are not
// read: what a form holds (a password, a reason) is kept there in the logs
// of every proxy on the way.
httplib::Params formFields(const httplib::Request &request);
// The field's value; empty when it is not there.
std::string field(const httplib::Params &fields, const char *name);

} // namespace archive
