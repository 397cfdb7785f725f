#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class QMimeData;

// What a member put on the clipboard to be pasted as files. Paths come in full, whatever their
// length or characters.

// The lines of the clipboard's plain text, present only when it offers plain text itself: a file
// list alone also answers QMimeData::hasText(), with "file://" lines made from its URLs. Lines end
// at CR, LF or CR LF; empty lines are left out; a "file://" line becomes its local path.
[[nodiscard]] std::optional<QStringList> clipboardTextLines(const QMimeData* data);

// The local files of the clipboard's file list: its URL list (what file managers offer as
// "text/uri-list"), else the GNOME list of copied or cut files. Empty when there is neither.
[[nodiscard]] QStringList clipboardFileList(const QMimeData* data);

// The sources of a paste: the file list, replaced by the text's lines whenever there is text (a
// member who copied text means that text). nullopt when the clipboard holds neither.
[[nodiscard]] std::optional<QStringList> pasteSources(const QMimeData* data);

// The name a pasted source gets in its new folder: the part after its last "/", with separators
// at its end ignored.
[[nodiscard]] QString pastedName(const QString& source);
