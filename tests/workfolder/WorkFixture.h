#pragma once
// A data folder of repositories and the Work page's context over it, for the tests of the change
// handler, the engagement checks and the locks without a main window.
#include "core/ServiceClient.h"
#include "git/IgnoreList.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TestClock.h"
#include "git/RepoModel.h"
#include "platform/Paths.h"
#include "tests/support/TestAreaContext.h"
#include "workfolder/WorkContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QTemporaryDir>

#include <memory>

// A temporary data folder.
class DataFolder {
public:
    [[nodiscard]] bool isValid() const { return dir_.isValid(); }
    // The folder, ending with "/".
    [[nodiscard]] QString root() const { return dir_.path() + QLatin1Char('/'); }
    [[nodiscard]] QString path(const QString& relative) const { return root() + relative; }

    [[nodiscard]] bool write(const QString& relative, const QByteArray& content = "x") const
    {
        const QString target = path(relative);
        if (!QDir().mkpath(QFileInfo(target).path()))
            return false;
        QFile file(target);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    }
    [[nodiscard]] bool mkdir(const QString& relative) const { return QDir().mkpath(path(relative)); }

    // A repository folder: ".git" with a pre-push hook naming the organisation and the
    // configuration naming the repository, and an ignore file when one is given.
    [[nodiscard]] bool makeRepo(const QString& relative, const QString& org, const QByteArray& gitignore = {}) const
    {
        const QString name = relative.section(QLatin1Char('/'), -1);
        bool ok = write(relative + QStringLiteral("/.git/hooks/pre-push"),
                        "#!/bin/sh\ncurl https://api.example.com/handlePrePush/" + org.toUtf8() + "/" + name.toUtf8()
                            + "/u/\n");
        ok = ok && write(relative + QStringLiteral("/.git/config"),
                         "[remote \"origin\"]\n\turl = git@host:acme/" + name.toUtf8() + ".git\n");
        if (!gitignore.isEmpty())
            ok = ok && write(relative + QStringLiteral("/.gitignore"), gitignore);
        return ok;
    }

private:
    QTemporaryDir dir_;
};

// The main window's part, played over a plain data folder: the repository model is the real one,
// the Work page and the shared lists are recorded. `Area` is the Work page's context or one built
// on it.
template <class Area>
class TestWorkContextOf : public TestAreaContext<Area> {
public:
    bool stopped = false;

    QStringList modifiedRepos;
    QList<QPair<QString, QString>> repoEvents; // (repository, line)
    QStringList selectRequests;                // folders asked to be selected in the tree
    QString tree;                              // the folder selected in the tree
    QString list;                              // the folder the list shows
    QString caption;                           // the current-folder label
    int captionSets = 0;                       // how often the label was set
    QStringList selection;                     // the files selected in the list
    int refreshes = 0;
    // The window's own kind, over this context's session and log; a code a hook confirms is not kept.
    RepoModel repoModel{this->sessionValues, [this](const QString& line) { this->log(line); }};
    int repoLookups = 0; // each reads the repository's files
    int hookChecks = 0;

    RepoLocation findRepoOfPath(const QString& path) override
    {
        ++repoLookups;
        return repoModel.findRepoOfPath(path);
    }
    bool checkPrePushHook(bool tell) override
    {
        ++hookChecks;
        return repoModel.checkPrePushHook(tell);
    }
    bool matchesIgnoreFile(const QString& fileName, const QString& ignoreFile) override
    {
        const std::optional<QStringList> lines = readIgnoreFile(ignoreFile);
        return lines && matchesIgnoreLines(fileName, *lines);
    }
    void addModifiedRepo(const QString& folder) override
    {
        if (!modifiedRepos.contains(folder))
            modifiedRepos.append(folder);
    }
    void setCurrentFolderCaption(const QString& folder) override
    {
        caption = (modifiedRepos.contains(folder) ? QStringLiteral("*") : QString()) + folder;
        ++captionSets;
    }
    void setCurrentFolderText(const QString& text) override
    {
        caption = text;
        ++captionSets;
    }
    void appendRepoEvent(const QString& repoName, const QString& line) override { repoEvents.append({repoName, line}); }

    void selectTreeFolder(const QString& folder) override
    {
        selectRequests.append(folder);
        QString existing = QDir::cleanPath(folder);
        while (!QFileInfo(existing).isDir() && existing != QLatin1String("/"))
            existing = QFileInfo(existing).path();
        tree = platform::withTrailingSlash(existing);
    }
    QString treeFolder() const override { return tree; }
    void setListRoot(const QString& folder) override { list = folder; }
    QString listFolder() const override { return list; }
    QStringList selectedFileNames() const override { return selection; }
    void refreshTreeAndList() override { ++refreshes; }
    bool watcherStopped() const override { return stopped; }
};
using TestWorkContext = TestWorkContextOf<WorkContext>;

// What the tests of the change handler, the engagement checks and the locks share: a clock at
// 2024-05-06 09:15:07, the C locale, the fake service, the Work page's context signed in to it as
// "u" of "acme" with the token "t1", the shipped English texts and scripted dialogs.
class WorkFixture {
public:
    // Set-up failures show in the result: false when the service or the texts are missing.
    [[nodiscard]] bool setUp()
    {
        QLocale::setDefault(QLocale::c());
        clock.current = QDateTime(QDate(2024, 5, 6), QTime(9, 15, 7));
        platform::installClock(&clock);
        service = std::make_unique<FakeService>();
        context = std::make_unique<TestWorkContext>();
        signIn(*context);
        english = std::make_unique<ShippedEnglish>();
        dialogs = std::make_unique<InstalledDialogs>();
        return service->isListening() && english->loaded();
    }
    // Signs a context in to the fake service as "u" of "acme" with the token "t1".
    template <class Context>
    void signIn(Context& other) const
    {
        other.signIn(service->baseUrl(), QStringLiteral("acme"), QStringLiteral("u"), QStringLiteral("t1"));
    }
    void tearDown()
    {
        dialogs.reset();
        english.reset();
        context.reset();
        service.reset();
        platform::installClock(nullptr);
        QLocale::setDefault(QLocale::system());
    }

    TestClock clock;
    std::unique_ptr<FakeService> service;
    std::unique_ptr<TestWorkContext> context;
    std::unique_ptr<ShippedEnglish> english;
    std::unique_ptr<InstalledDialogs> dialogs;
};
