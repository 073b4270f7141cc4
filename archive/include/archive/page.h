// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace archive::page {

// The page the server serves, compiled in from archive/page/: its HTML, its
// scripts (its dashboard's and its privacy view's apart) and its style sheet.
extern const char *const kHtml;
extern const char *const kScript;
extern const char *const kPrivacyScript;
extern const char *const kStyle;
extern const char *const kStatsScript;
// The live view of the sites' trunks, a script of its own.
extern const char *const kLiveScript;

} // namespace archive::page
