#pragma once
#include <QString>

// The text without the characters up to U+0020 (blanks, tabs, line breaks, other control
// characters) at both ends. Unlike QString::trimmed() it keeps a no-break space and drops U+0001.
[[nodiscard]] QString trimCtl(const QString& text);
void trimInPlace(QString& text);
