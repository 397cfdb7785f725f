#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Replaces `path` with a file holding `bytes`, readable and writable by the owner only (0600),
// whole or not at all: the bytes go to a new private file in the same folder, which then takes
// the target's place in one step. A file or symlink at `path` is replaced itself, so a link planted
// there never redirects the write. On failure (a full disk) the target is left as it was, nothing
// written is left behind, and `error` holds the reason.
[[nodiscard]] bool writeSecretFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// The same for an ordinary file (mode 0666 less the umask). Every file the client replaces goes
// through here. QSaveFile is no substitute: when the disk fills while it flushes its buffer, its
// commit still succeeds and the target is left cut short.
[[nodiscard]] bool writeFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace platform
