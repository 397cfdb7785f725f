#pragma once
#include "core/TextTrim.h"
#include <QString>

// True when the whole text is made of a to z, digits and "_" (and, with `lowerOnly` clear, also
// A to Z); at least one character.
[[nodiscard]] bool isIdentifierName(const QString& text, bool lowerOnly);
[[nodiscard]] bool isLowerIdentifier(const QString& text);

// A new repository name: a lower-case identifier of at most 50 characters. Otherwise "msg081b" is
// shown and the result is false.
[[nodiscard]] bool validateNewName(const QString& text);

// True when the text holds an odd number of double quotes.
[[nodiscard]] bool hasOddQuotes(const QString& text);

// The commit title and description go to the scripts between double quotes, where only an escaped
// quote (\") stays inside its word. Both texts pass when every double quote in them is escaped and
// each holds an even number of them; otherwise "msg009" is shown once and the result is false.
[[nodiscard]] bool validateCommitTexts(const QString& first, const QString& second);

