// SPDX-License-Identifier: Apache-2.0
#include "routes/formfields.h"

namespace archive {

// Reads the body with httplib's own query parser; a field is then looked up by name, a missing one
// and an empty one looking alike.
httplib::Params formFields(const httplib::Request &request)
{
    httplib::Params fields;
    httplib::detail::parse_query_text(request.body, fields);
    return fields;
}

std::string field(const httplib::Params &fields, const char *name)
{
    const auto found = fields.find(name);
    return found == fields.end() ? std::string() : found->second;
}

} // namespace archive
