#pragma once
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// What tells one state of a file from another without reading it: which file the name leads to
// (links followed), its size, and when its contents and its entry last changed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0; // nanoseconds since 1970, UTC
    std::int64_t changedNs = 0;  // the entry: also a rename over it, a change of owner or rights

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names now; nullopt when there is none (or it cannot be asked).
[[nodiscard]] std::optional<FileIdentity> fileIdentity(const QString& path);
// The same for a path already in the system's own encoding.
[[nodiscard]] std::optional<FileIdentity> nativeFileIdentity(const QByteArray& path);

// The system's clock in nanoseconds since 1970, UTC: the clock file times are taken from.
[[nodiscard]] std::int64_t fileClockNowNs();

} // namespace platform
