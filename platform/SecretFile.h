#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Replaces `path` with a new file holding `bytes`, readable and writable by the owner only (0600).
// An existing file or symlink at `path` is removed first and the new file is created without
// following a link, so a link planted there never redirects the write. False on failure, with the
// reason in `error`.
[[nodiscard]] bool writeSecretFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

} // namespace platform
