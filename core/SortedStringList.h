#pragma once
#include <QStringList>

#include <algorithm>

// A list kept in sorted order without duplicates. Entries are ordered and compared without regard
// to case: adding "/data/Repo/" when "/data/repo/" is listed adds nothing, and removing either
// spelling removes the listed one.
class SortedStringList {
public:
    // False when the entry was already there.
    bool add(const QString& entry)
    {
        const auto pos = lowerBound(entry);
        if (pos != items_.end() && equal(*pos, entry))
            return false;
        items_.insert(pos, entry);
        return true;
    }
    bool remove(const QString& entry)
    {
        const auto pos = lowerBound(entry);
        if (pos == items_.end() || !equal(*pos, entry))
            return false;
        items_.erase(pos);
        return true;
    }
    [[nodiscard]] bool contains(const QString& entry) const
    {
        const auto pos = std::lower_bound(items_.cbegin(), items_.cend(), entry, less);
        return pos != items_.cend() && equal(*pos, entry);
    }
    [[nodiscard]] qsizetype count() const { return items_.size(); }
    [[nodiscard]] bool isEmpty() const { return items_.isEmpty(); }
    [[nodiscard]] const QStringList& entries() const { return items_; }
    void clear() { items_.clear(); }

private:
    QStringList::iterator lowerBound(const QString& entry)
    {
        return std::lower_bound(items_.begin(), items_.end(), entry, less);
    }
    static bool less(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }
    static bool equal(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
    QStringList items_;
};
