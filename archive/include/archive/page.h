// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace archive::page {

// The page the server serves, compiled in from archive/page/: its HTML, its
// scripts (the privacy view's apart) and its style sheet.
extern const char *const kHtml;
extern const char *const kScript;
extern const char *const kPrivacyScript;
extern const char *const kStyle;

} // namespace archive::page
