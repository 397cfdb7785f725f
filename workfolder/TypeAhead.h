#pragma once
#include <QChar>
#include <QModelIndex>
#include <QString>

class QAbstractItemModel;

// Type-ahead search of the folder tree: keys typed in quick succession are collected into a
// prefix, and the tree selects the first loaded folder whose name begins with it.

// The character a key adds to the prefix: the capital letter or digit of the keys A-Z and 0-9 of
// the main keyboard; a null character for every other key, the number pad's digits included.
[[nodiscard]] QChar typeAheadChar(int key, Qt::KeyboardModifiers modifiers);

// The node after `index` in depth-first order over the loaded nodes of column 0 (a node, its
// children, its next sibling, then the parent's next sibling), wrapping from the last node to the
// first; an invalid index when the model holds no node.
[[nodiscard]] QModelIndex nextDepthFirst(const QAbstractItemModel& model, const QModelIndex& index);

// The first node, from `start` (tested first) onwards in depth-first order with wrapping, whose
// display text begins with `prefix` regardless of case. An invalid `start` means the first node.
// Invalid when no node matches or the prefix is empty.
[[nodiscard]] QModelIndex findTypeAhead(const QAbstractItemModel& model, const QModelIndex& start,
                                        const QString& prefix);
