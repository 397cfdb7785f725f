/*
 * Turns the desktop folders' shortcut files into launcher rows. Each file is resolved by the
 * platform layer, rows are kept unique by target key, and the shown caption is the desktop name
 * with link and program suffixes stripped.
 */
#include "tools/ShortcutList.h"

#include <QFileInfo>
#include <QSet>

QString shortcutCaption(const QString& name)
{
    QString caption = name;
    // "Editor.exe - Shortcut.LNK" loses ".LNK" here, then ".exe" and "- Shortcut" below, leaving
    // "Editor ".
    if (caption.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
        caption.chop(4);
    caption.remove(QStringLiteral(".exe"), Qt::CaseSensitive);
    caption.remove(QStringLiteral("- Shortcut"), Qt::CaseSensitive);
    return caption;
}

QString shortcutName(const platform::DesktopShortcut& shortcut)
{
    if (!shortcut.name.isEmpty())
        return shortcut.name;
    QString name = QFileInfo(shortcut.file).fileName();
    if (name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        name.chop(8);
    return name;
}

QList<ShortcutRow> listShortcuts(const QStringList& folders, bool onlyPrograms)
{
    QList<ShortcutRow> rows;
    QSet<QString> seenTargets;
    for (const QString& folder : folders) {
        for (const QString& file : platform::shortcutFiles(folder)) {
            const std::optional<platform::DesktopShortcut> shortcut = platform::resolveShortcut(file, onlyPrograms);
            // A file that resolves to nothing is skipped, as is any later shortcut whose key was
            // already listed.
            if (!shortcut || seenTargets.contains(shortcut->key))
                continue;
            seenTargets.insert(shortcut->key);
            rows.append({shortcutCaption(shortcutName(*shortcut)), *shortcut});
        }
    }
    return rows;
}
