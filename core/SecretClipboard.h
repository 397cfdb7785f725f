#pragma once
#include <QString>

class QMimeData;

// Clipboard data that holds a secret (an encrypted manager key) carries the hint clipboard
// histories and password managers honour ("x-kde-passwordManagerHint: secret"): they keep no copy,
// and neither does the program's own capture of copied texts.
[[nodiscard]] QMimeData* secretClipboardData(const QString& text);
[[nodiscard]] bool isMarkedSecret(const QMimeData* data);

// The label an encrypted manager key begins with (admin/ManagerKey.h makes and opens such keys).
inline const QString kManagerKeyLabel = QStringLiteral("Encrypted Manager Key:");

// True when the text, after the blanks and line breaks before it, begins with the manager-key
// label. A key copied in a mail or chat program carries no mark, but it is as secret as one the
// client put on the clipboard itself.
[[nodiscard]] bool isManagerKeyText(const QString& text);
