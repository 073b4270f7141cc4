// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string_view>

namespace jsonreader {

// What the reader says, in one language. Each {} is filled with the value
// named beside it, in that order.
struct Phrases
{
    // The document
    std::string_view notJson;        // line, column
    std::string_view nestedTooDeep;  // levels
    std::string_view numberTooLarge; // the number as written
    std::string_view repeatedMember; // name
    // Members and values
    std::string_view unknownMember; // name
    std::string_view missingMember;
    std::string_view notObject;
    std::string_view notList;
    std::string_view notText;
    std::string_view notBoolean;
    std::string_view notInteger;
    std::string_view integerOutOfRange; // lowest, highest
    std::string_view numberOutOfRange;  // lowest, highest
    // The file
    std::string_view fileMissing;
    std::string_view fileNotOpened;
    std::string_view fileNotRead;
    std::string_view fileIsFolder;
    std::string_view fileIsFifo;
    std::string_view fileIsDevice;
    std::string_view fileNotRegular;
    std::string_view fileTooLarge; // megabytes
};

// The board library's configuration speaks to the window's operator.
extern const Phrases kPortuguese;
// e1decode speaks to whoever runs it.
extern const Phrases kEnglish;

} // namespace jsonreader
