#pragma once
#include <QString>

class QMimeData;

// Clipboard data that holds a secret (an encrypted manager key) carries the hint clipboard
// histories and password managers honour ("x-kde-passwordManagerHint: secret"): they keep no copy,
// and neither does the program's own capture of copied texts.
[[nodiscard]] QMimeData* secretClipboardData(const QString& text);
[[nodiscard]] bool isMarkedSecret(const QMimeData* data);
