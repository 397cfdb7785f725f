/*
 * Serves type-ahead in the folder tree: it maps keys to prefix characters, walks the loaded nodes
 * depth-first with wrapping, and returns the first node whose text starts with the prefix.
 */
#include "workfolder/TypeAhead.h"

#include "git/RepoModel.h"

#include <QAbstractItemModel>

QChar typeAheadChar(int key, Qt::KeyboardModifiers modifiers)
{
    // Number-pad digits share their key codes with the main row, so the keypad modifier is what
    // excludes them.
    if (modifiers & Qt::KeypadModifier)
        return {};
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QChar(key); // Qt's key codes of these keys are their capital characters
    return {};
}

namespace {

QModelIndex firstNode(const QAbstractItemModel& model)
{
    return model.rowCount() > 0 ? model.index(0, 0) : QModelIndex();
}

} // namespace

QModelIndex nextDepthFirst(const QAbstractItemModel& model, const QModelIndex& index)
{
    if (!index.isValid())
        return firstNode(model);
    // Children hang off column 0, so a cell of any other column is first moved there.
    const QModelIndex node = index.siblingAtColumn(0);
    if (model.rowCount(node) > 0)
        return model.index(0, 0, node);
    // It climbs from the node until some ancestor has a next sibling; past the last top-level
    // branch the loop ends and the walk wraps to the first node.
    for (QModelIndex at = node; at.isValid(); at = at.parent()) {
        const QModelIndex parent = at.parent();
        if (at.row() + 1 < model.rowCount(parent))
            return model.index(at.row() + 1, 0, parent);
    }
    return firstNode(model);
}

QModelIndex findTypeAhead(const QAbstractItemModel& model, const QModelIndex& start, const QString& prefix)
{
    if (prefix.isEmpty())
        return {};
    // Starting at `start` itself lets the current node match again when the prefix grows.
    const QModelIndex first = start.isValid() ? start.siblingAtColumn(0) : firstNode(model);
    QModelIndex node = first;
    while (node.isValid()) {
        if (startsWithIgnoreCase(prefix, node.data(Qt::DisplayRole).toString()))
            return node;
        node = nextDepthFirst(model, node);
        // The search stops after one full cycle, so when no node matches, the wrapping walk does
        // not loop forever.
        if (node == first)
            break;
    }
    return {};
}
