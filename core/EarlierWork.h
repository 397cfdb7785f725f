#pragma once
#include <QString>
#include <QStringList>

// "earlierwork.txt": the repositories whose work was not pushed when the program closed, one a
// line (CR LF), read back at the next login.

// Replaces the file at `path` whole or not at all; false with the reason in `error`.
[[nodiscard]] bool writeEarlierWorkFile(const QString& path, const QStringList& entries, QString* error);

// Writes the file beside the executable; when that fails the member is told as below.
void saveEarlierWork(const QStringList& entries);

// The reminder could not be kept: the member is shown the list with the reason ("msg011b"), so it
// is not lost silently. During the shutdown, when no window may open, it goes to the log instead.
void reportEarlierWorkNotWritten(const QStringList& entries, const QString& error);
