// SPDX-License-Identifier: Apache-2.0
#include "jsonreader/phrases.h"

namespace jsonreader {

// Holds the wording of the reader's error messages, one table for each language. Code that refuses
// an input picks a member of the table it was given, and fill() puts its values into the {} marks
// from left to right. The marks must therefore agree in number and order with what the callers
// pass: .integerOutOfRange gets the low bound, then the high one. C++ also wants these
// initializers in the order in which Phrases declares its members.
const Phrases kPortuguese = {
    .notJson = "JSON inválido na linha {}, coluna {}",
    .nestedTooDeep = "JSON aninhado em mais de {} níveis",
    .numberTooLarge = "o número {} é grande demais",
    .repeatedMember = "membro repetido \"{}\"",
    .unknownMember = "membro desconhecido \"{}\"",
    .missingMember = "membro obrigatório ausente",
    .notObject = "deve ser um objeto",
    .notList = "deve ser uma lista",
    .notText = "deve ser um texto",
    .notBoolean = "deve ser true ou false",
    .notInteger = "deve ser um inteiro",
    .integerOutOfRange = "deve ser um inteiro de {} a {}",
    .numberOutOfRange = "deve ser um número de {} a {}",
    .fileMissing = "o arquivo não existe",
    .fileNotOpened = "não foi possível abrir o arquivo",
    .fileNotRead = "não foi possível ler o arquivo",
    .fileIsFolder = "é uma pasta, não um arquivo",
    .fileIsFifo = "é um FIFO, não um arquivo comum",
    .fileIsDevice = "é um dispositivo, não um arquivo comum",
    .fileNotRegular = "não é um arquivo comum",
    .fileTooLarge = "o arquivo tem mais de {} MB",
};

// Each phrase has as many {} marks as its counterpart in kPortuguese, with the same meaning in the
// same order. Callers fill either table without knowing its language, so a mark added, dropped or
// moved here has to change there and at the caller too.
const Phrases kEnglish = {
    .notJson = "not valid JSON at line {}, column {}",
    .nestedTooDeep = "JSON nested more than {} levels deep",
    .numberTooLarge = "the number {} is too large",
    .repeatedMember = "repeated member \"{}\"",
    .unknownMember = "unknown member \"{}\"",
    .missingMember = "required member is missing",
    .notObject = "must be an object",
    .notList = "must be a list",
    .notText = "must be a string",
    .notBoolean = "must be true or false",
    .notInteger = "must be an integer",
    .integerOutOfRange = "must be an integer from {} to {}",
    .numberOutOfRange = "must be a number from {} to {}",
    .fileMissing = "the file does not exist",
    .fileNotOpened = "cannot open the file",
    .fileNotRead = "cannot read the file",
    .fileIsFolder = "is a folder, not a file",
    .fileIsFifo = "is a FIFO, not a regular file",
    .fileIsDevice = "is a device, not a regular file",
    .fileNotRegular = "is not a regular file",
    .fileTooLarge = "the file is larger than {} MB",
};

} // namespace jsonreader
