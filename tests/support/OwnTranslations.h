#pragma once
#include "core/Translations.h"

#include <QFile>
#include <QTemporaryDir>

// A translation table of the test's own lines ("key=text"), installed while the object lives.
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
    [[nodiscard]] Translations& table() { return table_; }

private:
    QTemporaryDir dir_;
    Translations table_;
    bool loaded_ = false;
};
