// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace archive::page {

// The page the server serves, compiled in from archive/page/: its HTML, its
// script and its style sheet.
extern const char *const kHtml;
extern const char *const kScript;
extern const char *const kStyle;
// The live view of the sites' trunks, a script of its own.
extern const char *const kLiveScript;

} // namespace archive::page
