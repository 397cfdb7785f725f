#pragma once
#include "platform/DesktopShortcuts.h"

#include <QList>
#include <QString>
#include <QStringList>

// A row of the shortcut launcher: the caption it shows and the shortcut it starts.
struct ShortcutRow {
    QString caption;
    platform::DesktopShortcut shortcut;
};

// The caption of a shortcut named `name`: a final ".lnk" (any case) cut off, then every ".exe" and
// every "- Shortcut" removed as written (the blank before "- Shortcut" stays).
[[nodiscard]] QString shortcutCaption(const QString& name);

// The name the desktop shows for the shortcut, before the caption rule: a desktop entry's name,
// else its file name without ".desktop"; a link's file name.
[[nodiscard]] QString shortcutName(const platform::DesktopShortcut& shortcut);

// The shortcuts of the folders, folder by folder in the order given, each folder's files in the
// order the file system lists them. A shortcut to what is listed already (the same key) is left out,
// so the first folder's caption wins.
[[nodiscard]] QList<ShortcutRow> listShortcuts(const QStringList& folders, bool onlyPrograms);
