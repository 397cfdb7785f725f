#pragma once
#include <QDateTime>
#include <QString>

// How writing a file went; `error` is the system's text for the failure.
struct WriteResult {
    bool ok = true;
    QString error;

    [[nodiscard]] static WriteResult failed(const QString& error) { return {false, error}; }
};

// Writes the content of `from` into `to`: a missing target is created, an existing one is
// replaced in place (QFile::copy would refuse it). The source is opened first, so a template that
// cannot be read leaves the target untouched.
[[nodiscard]] WriteResult copyFileOver(const QString& from, const QString& to);

// Sets the file's modification time.
[[nodiscard]] WriteResult stampModified(const QString& path, const QDateTime& when);

// Creates an empty file, or empties an existing one.
[[nodiscard]] WriteResult createEmptyFile(const QString& path);
