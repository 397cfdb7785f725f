/*
 * The cache lock is held only around its map: the identity is compared under it, the file is read
 * outside it, and the result is stored under it again, so lookups of other paths are not held up
 * by a slow read.
 */
#include "git/RepoFileCache.h"

#include "core/AppErrors.h"
#include "core/TextFile.h"

#include <algorithm>

std::optional<QString> RepoFileCache::read(const QString& path)
{
    const std::optional<platform::FileIdentity> identity = identify_(path);
    {
        std::lock_guard guard(mutex_);
        // A file that is gone loses its entry, so a new file at that path is read fresh.
        if (!identity) {
            entries_.remove(path);
            return std::nullopt;
        }
        const auto kept = entries_.constFind(path);
        if (kept != entries_.cend() && kept->identity == *identity)
            return kept->text;
    }
    // Read after the look: a change in between shows as another identity the next time.
    QString text = readRepoFile(path);
    const std::int64_t lastChange = std::max(identity->modifiedNs, identity->changedNs);
    std::lock_guard guard(mutex_);
    // A file changed 1.5 s before now gives 1.5e9 < 2e9: its text is returned but not kept, and
    // the next call reads it again.
    if (now_() - lastChange < settleNs) {
        entries_.remove(path);
        return text;
    }
    // At 64 entries a new path empties the whole cache instead of choosing one to evict; replacing
    // a path already kept never clears.
    if (entries_.size() >= capacity && !entries_.contains(path))
        entries_.clear();
    entries_.insert(path, Entry{*identity, text});
    return text;
}

RepoFileCache& repoFileCache()
{
    static RepoFileCache cache;
    return cache;
}

QString readRepoFile(const QString& path)
{
    QString error;
    const std::optional<QString> text = readTextFile(path, &error);
    if (!text)
        throw AppError(QStringLiteral("Cannot read %1: %2").arg(path, error));
    return *text;
}
