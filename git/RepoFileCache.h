#pragma once
#include "platform/FileIdentity.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

// Files of a repository that every file event reads again (its configuration, its pre-push hook,
// its ignore file): the text is kept with the file's identity and read again only when that moved,
// so a burst of events costs one look at each file instead of one read per event.
class RepoFileCache {
public:
    // How long after its last change a file's text may be kept. File times advance in coarse steps:
    // a second write within the step of the first, of the same size, would leave them as they were.
    static constexpr std::int64_t settleNs = 2'000'000'000;
    static constexpr qsizetype capacity = 64;

    using Identify = std::function<std::optional<platform::FileIdentity>(const QString& path)>;
    using Now = std::function<std::int64_t()>; // the clock file times are taken from, in ns
    RepoFileCache(Identify identify = platform::fileIdentity, Now now = platform::fileClockNowNs)
        : identify_(std::move(identify)), now_(std::move(now))
    {
    }

    // The file's text as readRepoFile gives it; nullopt when there is no file of that name. Throws
    // AppError naming the file when it is there but cannot be read.
    [[nodiscard]] std::optional<QString> read(const QString& path);

private:
    struct Entry {
        platform::FileIdentity identity;
        QString text;
    };
    Identify identify_;
    Now now_;
    std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

// The cache the repository model reads through.
[[nodiscard]] RepoFileCache& repoFileCache();

// The whole text of a file the repository model reads (hooks, configuration, ignore files), decoded
// as UTF-8 with a leading byte-order mark dropped. Throws AppError naming the file when it cannot be read.
[[nodiscard]] QString readRepoFile(const QString& path);
