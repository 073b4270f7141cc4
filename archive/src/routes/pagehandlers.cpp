// SPDX-License-Identifier: Apache-2.0
#include "archive/page.h"
#include "routes/handlers.h"

#include <httplib.h>

namespace archive {

// Answers with the page, its two scripts and its style sheet, each a constant of the page
// namespace sent under its own content type. The handlers read neither the request nor the
// context, so the answer is the same for everyone; only the page itself carries a content security
// policy.
void servePage(const httplib::Request &, httplib::Response &response, RequestContext &)
{
    // What is not listed is refused, inline scripts and styles too, so the page's code must come
    // from the archive's own paths. The form target has its own entry because default-src does not
    // cover it.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; script-src 'self'; style-src 'self'; "
                        "media-src 'self'; connect-src 'self'; form-action 'self'");
    response.set_content(page::kHtml, "text/html; charset=utf-8");
}

void servePageScript(const httplib::Request &, httplib::Response &response, RequestContext &)
{
    response.set_content(page::kScript, "text/javascript; charset=utf-8");
}

void servePrivacyScript(const httplib::Request &, httplib::Response &response, RequestContext &)
{
    response.set_content(page::kPrivacyScript, "text/javascript; charset=utf-8");
}

void servePageStyle(const httplib::Request &, httplib::Response &response, RequestContext &)
{
    response.set_content(page::kStyle, "text/css; charset=utf-8");
}

} // namespace archive
