#pragma once
#include <QString>

#include <optional>

// The whole text of a file, decoded as UTF-8 with a leading byte-order mark dropped (an editor that
// writes one would otherwise hide the first line's key or section). nullopt when the file cannot
// be read; `error` then says why.
[[nodiscard]] std::optional<QString> readTextFile(const QString& path, QString* error = nullptr);
