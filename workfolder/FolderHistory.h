#pragma once
#include <QString>

#include <array>
#include <optional>

// The ring of the last seven folders the tree left, stepped back through with the right mouse button
// on the data-folder button. It works on storage owned elsewhere (the main window's fields), so the
// window's state and this logic never drift apart.
class FolderHistory {
public:
    static constexpr int capacity = 7;
    using Slots = std::array<QString, capacity + 1>; // slots 1 to 7; slot 0 unused

    FolderHistory(Slots& entries, int& index, int& count) : slots_(entries), index_(index), count_(count) {}

    // Records a folder (which may be empty) unless it is already the current entry.
    void push(const QString& folder);
    // Steps back to the entry before the current one; nullopt when there is none (empty ring, a
    // ring never filled that is at slot 1, or an empty entry).
    [[nodiscard]] std::optional<QString> pop();
    // Empties all slots and sets index and count to 0.
    void clear();

private:
    Slots& slots_;
    int& index_;
    int& count_;
};
