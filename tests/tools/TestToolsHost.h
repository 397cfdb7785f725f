#pragma once
// The main window as the tools' logic and the companion windows see it, for tests without it: the
// status texts, help topics and Work page moves are recorded; the Work page's folder, the
// repositories and the file list are plain values the test sets.
#include "tests/support/RecordedHelp.h"
#include "tests/support/TestAreaContext.h"
#include "tools/CaptureHost.h"
#include "tools/LauncherHost.h"
#include "tools/SearchHost.h"
#include "tools/ToolsContext.h"

#include <QStringList>

class TestToolsHost final : public TestAreaContext<ToolsContext>,
                            public CaptureHost,
                            public LauncherHost,
                            public SearchHost {
public:
    void setStatusText(const QString& text) override { statusTexts.append(text); }
    [[nodiscard]] QString treeFolder() const override { return folder; }
    // The part below `repoRoot` when the path lies there.
    [[nodiscard]] QString pathBelowRepo(const QString& path) override
    {
        lookedUp.append(path);
        return !repoRoot.isEmpty() && path.startsWith(repoRoot) ? path.mid(repoRoot.size()) : QString();
    }
    void showWorkFolder(const QString& shown) override { moves.append(QStringLiteral("folder ") + shown); }
    bool selectListFile(const QString& name) override
    {
        moves.append(QStringLiteral("select ") + name);
        return listed.contains(name, Qt::CaseInsensitive);
    }
    ToolsContext& tools() override { return *this; }
    int mainWindowHeight() const override { return height; }
    QRect mainWindowFrame() const override { return frame; }

    QStringList statusTexts;
    RecordedHelp help;
    QStringList& helpTopics = help.opened;
    int height = 600;
    QRect frame{100, 100, 800, 600};
    QString folder;      // the tree's folder
    QString repoRoot;    // the one repository, ending with "/"; empty: none
    QStringList listed;  // the files the list holds
    QStringList lookedUp; // paths whose repository was looked up
    QStringList moves;   // "folder <folder>", "select <name>", in order
};
