#pragma once
#include <QStringList>

#include <algorithm>

// A list kept in sorted order without duplicates. Entries are ordered without regard to case (ties
// in case-sensitive order) and compared exactly, since paths differ by case on this system.
class SortedStringList {
public:
    // False when the entry was already there.
    bool add(const QString& entry)
    {
        if (items_.contains(entry))
            return false;
        auto pos = std::lower_bound(items_.begin(), items_.end(), entry, less);
        items_.insert(pos, entry);
        return true;
    }
    bool remove(const QString& entry) { return items_.removeOne(entry); }
    [[nodiscard]] bool contains(const QString& entry) const { return items_.contains(entry); }
    [[nodiscard]] qsizetype count() const { return items_.size(); }
    [[nodiscard]] bool isEmpty() const { return items_.isEmpty(); }
    [[nodiscard]] const QStringList& entries() const { return items_; }
    void clear() { items_.clear(); }

private:
    static bool less(const QString& a, const QString& b)
    {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    }
    QStringList items_;
};
