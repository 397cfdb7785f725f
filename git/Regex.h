#pragma once
#include <QRegularExpression>
#include <QString>

// Compiles a pattern the way the client's expressions are meant: case-sensitive, "." also matching
// line breaks, "^" and "$" anchoring the whole text. PCRE's own "$" also matches before a final
// line feed, which would let "abc\n" pass for "^abc$", so every "$" that is an anchor becomes "\z".
// The caller checks isValid(): a refused pattern is an ordinary outcome, not an exception.
[[nodiscard]] QRegularExpression compileRegex(const QString& pattern);
