// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace archive::page {

// The page the server serves, compiled in from archive/page/: its HTML, its
// script and its style sheet, and its dashboard's script.
extern const char *const kHtml;
extern const char *const kScript;
extern const char *const kStyle;
extern const char *const kStatsScript;

} // namespace archive::page
