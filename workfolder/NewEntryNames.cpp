/*
 * Normalises names typed for new folders and files, and picks the template that fills a new file.
 */
#include "workfolder/NewEntryNames.h"

QString withFolderSeparators(const QString& typed)
{
    QString name = typed;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

bool isAcceptableFolderName(const QString& trimmed)
{
    if (trimmed.isEmpty())
        return false;
    if (trimmed.startsWith(QLatin1Char('/')) || trimmed.startsWith(QLatin1Char('\\')))
        return false;
    return !trimmed.contains(QLatin1Char(':'));
}

QString newFileExtension(const QString& name)
{
    const QString separated = withFolderSeparators(name);
    // Without a "/", lastIndexOf gives -1, so the whole name is taken.
    const QString last = separated.mid(separated.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 is no extension: ".gitignore" gives empty, "a.b.txt" gives ".txt".
    return dot > 0 ? last.mid(dot) : QString();
}

QString templatesFolder(const QString& exeDir)
{
    return exeDir + QStringLiteral("templates/");
}

QString templateFileFor(const QString& templates, const QString& name)
{
    return templates + QStringLiteral("template") + newFileExtension(name);
}
