/*
 * Presents the main window as the GitContext that the Git commands use, through FormAreaContext,
 * and as the AddCommitPushHost that the add-commit-push window uses. It owns the loader of commit
 * histories, which is made with this context and reaches the window through it.
 */
#pragma once
#include "core/window/FormAreaContext.h"
#include "git/CommitHistoryLoader.h"
#include "git/AddCommitPush.h"
#include "git/GitContext.h"

// The main window as the Git area's logic and the add-commit-push window see it.
class FormGitContext final : public FormAreaContext<GitContext>, public AddCommitPushHost {
public:
    explicit FormGitContext(TForm1& form);

    RepoLocation findRepoOfPath(const QString& path) override;
    [[nodiscard]] bool checkPrePushHook(bool tell) override;
    void rememberOrgName(const QString& code) override;
    void setCurrentFolderCaption(const QString& folder) override;

    [[nodiscard]] QString selectedFolder() const override;
    void selectTreeFolder(const QString& folder) override;
    void refreshTreeAndList() override;
    void gotoWatch() override;
    void reselectTreeFolder() override;
    void rootTreeAtDrive() override;
    void startDirectoryWatcher() override;

    [[nodiscard]] bool checkReposEngagement(const QString& repoName) override;

    [[nodiscard]] bool refuseWhileBatchRuns() override;
    void runBatch(const QString& script, const QString& argument, const QString& repoName, BatchEnd end) override;

    std::optional<CommitTexts> askCommitTexts(const QString& offeredDescription) override;
    // Sets the window's texts and schedules a push that runs shortly afterwards, not during this
    // call.
    void pushShortly(const QString& title, const QString& description) override;

    [[nodiscard]] QString listFolder() const override;
    [[nodiscard]] QStringList selectedFileNames() const override;
    [[nodiscard]] QString selectedItem() const override;

    // Every caller gets this same loader, so its loading state is the one TForm1 checks when
    // deciding to hold back log lines.
    [[nodiscard]] CommitHistoryLoader& historyLoader() override { return historyLoader_; }
    void logHistoryLines(QString lines) override;
    void showLogPage() override;
    [[nodiscard]] QString logText() const override;
    void setLogText(const QString& text) override;
    [[nodiscard]] QString logSelection() const override;
    void clearLogSelection() override;
    void showRevertVersion(bool shown) override;
    void showCheckSignature(bool shown) override;

    // AddCommitPushHost
    void repaintMainWindow() override;

private:
    // This is made after the bases are built and is given this object; the constructor body
    // connects to it once it exists.
    CommitHistoryLoader historyLoader_{*this};
};
