#pragma once
// The Git area's context over a plain data folder, for the tests of the Git commands, the clone and
// the completions of their scripts without a main window: the repository model, the script runner
// and the completions are the real ones; the Work page, the watcher, the engagement check and the
// add-commit-push window are played here and recorded.
#include "git/BatchCompletion.h"
#include "git/BatchRunner.h"
#include "git/CommitHistoryLoader.h"
#include "git/GitContext.h"
#include "platform/Paths.h"
#include "tests/support/GitFixture.h"
#include "tests/support/LogicPeers.h"
#include "tests/support/TestAreaContext.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <optional>

class TestGitContext final : public TestAreaContext<GitContext> {
public:
    // The runs are logged here as the window logs them: the date and time, then the output as it comes.
    TestGitContext()
    {
        runner.setLog([this](QString entry) { logLarge(std::move(entry)); });
    }

    // The repository model: the window's own kind, over this context's session and log.
    RepoModel repoModel{sessionValues, [this](const QString& line) { log(line); },
                        [this](const QString& code) { rememberOrgName(code); }};
    RepoLocation findRepoOfPath(const QString& path) override { return repoModel.findRepoOfPath(path); }
    bool checkPrePushHook(bool tell) override { return repoModel.checkPrePushHook(tell); }
    void rememberOrgName(const QString& code) override { rememberedOrgNames.append(code); }
    void setCurrentFolderCaption(const QString& folder) override
    {
        caption = (sessionValues.isRepoModified(folder) ? QStringLiteral("*") : QString()) + folder;
    }

    // The Work page: the folder selected is the nearest existing one.
    QString selectedFolder() const override { return tree; }
    void selectTreeFolder(const QString& folder) override
    {
        QString existing = QDir::cleanPath(folder);
        while (!QFileInfo(existing).isDir() && existing != QLatin1String("/"))
            existing = QFileInfo(existing).path();
        tree = platform::withTrailingSlash(existing);
    }
    void refreshTreeAndList() override { ++refreshes; }
    void gotoWatch() override { selectTreeFolder(settingsValues.workFolderRoot); }
    void reselectTreeFolder() override { ++reselections; }
    void rootTreeAtDrive() override { ++rootedAtDrive; }
    void startDirectoryWatcher() override { watcherStopped = false; }

    bool checkReposEngagement(const QString& repoName) override
    {
        engagementChecks.append(repoName);
        return !engagedRepos.contains(repoName);
    }

    // The script runner as the main window uses it: the watcher stops while a script runs.
    bool refuseWhileBatchRuns() override
    {
        if (!runner.running())
            return false;
        log(QStringLiteral("A Git script is still running: ") + runner.currentScriptFile());
        return true;
    }
    void runBatch(const QString& script, const QString& argument, const QString& repoName, BatchEnd end) override
    {
        BatchRun run;
        run.script = script;
        run.argument = argument;
        run.repoName = repoName;
        run.folder = selectedFolder();
        watcherStopped = true;
        const bool started = runner.start(run, [this, end](BatchRun& finished) {
            runs.append(finished);
            if (end == BatchEnd::Clone)
                BatchCompletion(*this).clone(finished);
            else
                BatchCompletion(*this).everyday(finished);
        });
        if (!started)
            watcherStopped = false;
    }
    // Waits until the running script's end was handled; false when it did not come in time.
    [[nodiscard]] bool waitIdle(int timeoutMs = 30000)
    {
        if (!runner.running())
            return true;
        QSignalSpy ended(&runner, &BatchRunner::ended);
        return ended.wait(timeoutMs);
    }

    // The add-commit-push window: offered descriptions are recorded, `answerCommitTexts` answers
    // (nothing: the window was closed).
    std::optional<CommitTexts> askCommitTexts(const QString& offeredDescription) override
    {
        offeredDescriptions.append(offeredDescription);
        return answerCommitTexts ? answerCommitTexts(offeredDescription) : std::nullopt;
    }
    void pushShortly(const QString& title, const QString& description) override
    {
        shortlyPushed.append(title + QLatin1Char('|') + description);
    }

    // The file list shows the tree's folder unless `listed` says otherwise; the item pointed at is
    // `pointedFile`, else the first selected one.
    QString listFolder() const override { return listed.isEmpty() ? tree : listed; }
    QStringList selectedFileNames() const override { return selectedFiles; }
    QString selectedItem() const override
    {
        return !pointedFile.isEmpty() ? pointedFile : selectedFiles.value(0);
    }

    // The Log page: its lines are those logged; the history's pieces are split into them.
    CommitHistoryLoader& historyLoader() override { return loader; }
    void logHistoryLines(QString lines) override
    {
        ++historyPieces;
        largestHistoryPiece = qMax(largestHistoryPiece, lines.size());
        logLines.append(lines.split(QLatin1Char('\n')));
    }
    // Waits until every history asked for is in the log; false when it did not come in time.
    [[nodiscard]] bool waitForHistories(int timeoutMs = 30000)
    {
        return QTest::qWaitFor([this] { return !loader.loading(); }, timeoutMs);
    }
    void showLogPage() override { ++logPageShown; }
    QString logText() const override { return logLines.join(QLatin1Char('\n')); }
    void setLogText(const QString& text) override
    {
        logLines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }
    QString logSelection() const override { return logSelected; }
    void clearLogSelection() override { logSelected.clear(); }
    void showRevertVersion(bool shown) override { revertVersionShown = shown; }
    void showCheckSignature(bool shown) override { checkSignatureShown = shown; }

    BatchRunner runner;
    CommitHistoryLoader loader{*this};
    int historyPieces = 0;               // pieces of commit histories logged
    qsizetype largestHistoryPiece = 0;   // in characters
    QList<BatchRun> runs;          // the runs whose end was handled, in order
    QString tree;                  // the folder selected in the tree
    QString caption;               // the current-folder label
    bool watcherStopped = false;
    int refreshes = 0;
    int reselections = 0;
    int rootedAtDrive = 0;
    QStringList rememberedOrgNames;
    QStringList engagementChecks;  // the repositories asked about
    QStringList engagedRepos;      // where another member is engaged
    std::function<std::optional<CommitTexts>(const QString& offered)> answerCommitTexts;
    QStringList offeredDescriptions;
    QStringList shortlyPushed;     // "title|description"
    QString listed;                // the folder the file list shows when not the tree's
    QStringList selectedFiles;     // the names selected in the file list, in list order
    QString pointedFile;           // the file list's current item
    QString logSelected;           // the text selected in the log, line breaks as "\n"
    int logPageShown = 0;
    bool revertVersionShown = false;
    bool checkSignatureShown = false;
};

// What the tests of the Git area's logic share: a Git world (GitFixture), the fake service, the
// shipped English texts, scripted dialogs, a recording desktop, and the Git context over the
// world's data folder, signed in as "ann" (full name Ann Lee) of "acme" with the token "tok-1".
// A test class derives from this beside QObject.
class GitLogicTest : public LogicPeers {
protected:
    [[nodiscard]] bool makeWorld()
    {
        TempInstallOptions options;
        options.languages = QStringList{QStringLiteral("en")};
        git_ = std::make_unique<GitFixture>(options);
        const bool peers = makePeers();
        context_ = std::make_unique<TestGitContext>();
        context_->signIn(api_->baseUrl(), QStringLiteral("acme"), QStringLiteral("ann"), QStringLiteral("tok-1"));
        context_->settingsValues.workFolderRoot = git_->dataDir();
        context_->settingsValues.helpSite = QStringLiteral("https://help.example.com/");
        context_->settingsValues.gitSys = QStringLiteral("Gitlab"); // config.txt spells it "gitlab"
        context_->sessionValues.fullName = GitFixture::memberFullName();
        context_->sessionValues.userMagic = QStringLiteral("M4g1c");
        context_->selectTreeFolder(git_->dataDir());
        return git_->isValid() && peers;
    }
    void dropWorld()
    {
        context_.reset();
        dropPeers();
        git_.reset();
    }

    std::unique_ptr<GitFixture> git_;
    std::unique_ptr<TestGitContext> context_;
};
