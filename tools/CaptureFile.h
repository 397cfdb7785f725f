#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// "captures.txt" beside the executable: one line per capture, in list order, each ended by LF.
// Inside a line every line break of the capture is the single byte 0xFC, which UTF-8 text never
// holds; the other bytes are the text's UTF-8 bytes. An empty list is an empty file. The format is
// bytes, not text: decoding a line before its 0xFC bytes are turned back would lose every break.

// The file's bytes for the captures. CR LF and a lone CR count as line breaks like LF. A first
// capture that begins with U+FEFF is preceded by a byte-order mark, which the reader drops.
[[nodiscard]] QByteArray encodeCaptures(const QStringList& captures);
// The captures of the file's bytes: a line ends at CR LF, LF or CR (no item after a final break),
// 0xFC becomes LF, nothing is trimmed or compared. A leading byte-order mark is ignored.
[[nodiscard]] QStringList decodeCaptures(const QByteArray& bytes);

// The captures of the file; an empty list when it does not exist; nullopt, with `error` saying why,
// when it exists but cannot be read.
[[nodiscard]] std::optional<QStringList> loadCaptures(const QString& path, QString* error = nullptr);
// Replaces the file whole and at once, readable and writable by the owner only (0600): a failed
// write leaves the old file as it was. False, with `error` saying why, when it could not be written.
[[nodiscard]] bool saveCaptures(const QStringList& captures, const QString& path, QString* error = nullptr);
// The same for the file's bytes, encoded already.
[[nodiscard]] bool saveCaptureBytes(const QByteArray& bytes, const QString& path, QString* error = nullptr);
