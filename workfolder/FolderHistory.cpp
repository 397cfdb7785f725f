#include "workfolder/FolderHistory.h"

#include <algorithm>

void FolderHistory::push(const QString& folder)
{
    if (count_ > 0 && slots_[index_] == folder)
        return;
    index_ = index_ % capacity + 1;
    slots_[index_] = folder;
    count_ = std::min(count_ + 1, capacity);
}

std::optional<QString> FolderHistory::pop()
{
    if (count_ == 0)
        return std::nullopt;
    int previous = index_ - 1;
    if (previous < 1)
        previous = capacity;
    // Before slot 1 lies the end of the ring only once the ring has gone round.
    if (count_ < capacity && previous > index_)
        return std::nullopt;
    if (slots_[previous].isEmpty())
        return std::nullopt;
    index_ = previous;
    return slots_[previous];
}

void FolderHistory::clear()
{
    slots_.fill(QString());
    index_ = 0;
    count_ = 0;
}
