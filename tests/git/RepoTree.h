#pragma once
// A small fixture of the Git area's tests: a temporary folder tree.
#include "tests/support/OwnTranslations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// A temporary folder in which the tests lay out repositories.
class RepoTree {
public:
    [[nodiscard]] bool isValid() const { return dir_.isValid(); }
    // The temporary folder, ending with "/".
    [[nodiscard]] QString base() const { return dir_.path() + QLatin1Char('/'); }
    [[nodiscard]] QString path(const QString& relative) const { return base() + relative; }

    [[nodiscard]] bool mkdir(const QString& relative) const { return QDir().mkpath(path(relative)); }

    // Writes a file, making its folders.
    [[nodiscard]] bool write(const QString& relative, const QByteArray& content) const
    {
        const QString target = path(relative);
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }

    // Makes each entry: a folder, or a file when it begins with "file:".
    [[nodiscard]] bool make(const QStringList& entries) const
    {
        for (const QString& entry : entries) {
            const bool ok = entry.startsWith(QLatin1String("file:")) ? write(entry.mid(5), "x") : mkdir(entry);
            if (!ok)
                return false;
        }
        return true;
    }

private:
    QTemporaryDir dir_;
};
