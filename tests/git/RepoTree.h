#pragma once
// Small fixtures of the Git area's tests: a temporary folder tree and a translation table of the
// test's own.
#include "core/Translations.h"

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

// A translation table installed while the object lives.
class OwnTranslations {
public:
    explicit OwnTranslations(const QByteArray& lines)
    {
        QFile file(dir_.filePath(QStringLiteral("test.translations.txt")));
        loaded_ = file.open(QIODevice::WriteOnly) && file.write(lines) == lines.size();
        file.close();
        loaded_ = loaded_ && table_.loadFile(file.fileName());
        Translations::install(&table_);
    }
    ~OwnTranslations() { Translations::install(nullptr); }
    OwnTranslations(const OwnTranslations&) = delete;
    OwnTranslations& operator=(const OwnTranslations&) = delete;
    [[nodiscard]] bool loaded() const { return loaded_; }

private:
    QTemporaryDir dir_;
    Translations table_;
    bool loaded_ = false;
};
