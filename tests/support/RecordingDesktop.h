#pragma once
#include "platform/Desktop.h"

#include <QStringList>

// Records what the client asked the desktop to open; answers with `succeed`. Installs itself for
// its lifetime and puts the one before back.
class RecordingDesktop final : public platform::Desktop {
public:
    RecordingDesktop() : previous_(platform::installDesktop(this)) {}
    ~RecordingDesktop() override { platform::installDesktop(previous_); }
    RecordingDesktop(const RecordingDesktop&) = delete;
    RecordingDesktop& operator=(const RecordingDesktop&) = delete;

    bool openUrl(const QUrl& url) override { return record(QStringLiteral("url ") + url.toString()); }
    bool openFile(const QString& path) override { return record(QStringLiteral("file ") + path); }
    bool openWithChooser(const QString& path) override { return record(QStringLiteral("chooser ") + path); }
    bool openTerminal(const QString& folder) override { return record(QStringLiteral("terminal ") + folder); }
    bool hasProgramFor(const QString& path) override { return !withoutProgram.contains(path); }

    QStringList opened; // "url <url>", "file <path>", "chooser <path>", "terminal <folder>"
    bool succeed = true;
    QStringList withoutProgram; // files whose type has no program on this desktop

private:
    platform::Desktop* previous_;
    bool record(const QString& entry)
    {
        opened.append(entry);
        return succeed;
    }
};
