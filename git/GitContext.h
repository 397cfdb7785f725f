#pragma once
#include "core/AreaContext.h"
#include "git/AddCommitPush.h"
#include "git/RepoModel.h"

#include <QString>
#include <QStringList>

#include <optional>

class CommitHistoryLoader;

// How a Git script's end is handled on the main thread.
enum class BatchEnd {
    Everyday, // log, judge, mark pulled, refresh, watch again
    Clone,    // the same, then prepare the new repository and offer its default files for a push
};

// What the Git commands, the clone, the reverts, the Log page and the completions of their scripts
// need of the main window beyond every area's part: the repository model, the Work page, the
// directory watcher, the engagement check, the script runner, the add-commit-push window and the
// log with its buttons. The main window implements it (FormGitContext); tests implement it over a
// plain data folder.
class GitContext : public AreaContext {
public:
    // The repository model (see WorkContext): the lookup also makes the repository the one whose
    // hook `checkPrePushHook` checks.
    virtual RepoLocation findRepoOfPath(const QString& path) = 0;
    [[nodiscard]] virtual bool checkPrePushHook(bool tell) = 0;
    // Puts the organisation code first in the list of codes the member used and writes the list.
    virtual void rememberOrgName(const QString& code) = 0;
    // The current-folder label: the folder, marked when its repository is modified.
    virtual void setCurrentFolderCaption(const QString& folder) = 0;

    // The Work page. Folders end with "/".
    [[nodiscard]] virtual QString selectedFolder() const = 0;
    // Selects the folder, or the nearest existing one above it when it is gone.
    virtual void selectTreeFolder(const QString& folder) = 0;
    virtual void refreshTreeAndList() = 0;
    // The data folder in the tree and the Work page in front.
    virtual void gotoWatch() = 0;
    // The tree redrawn and its folder selected again, as when the application is activated.
    virtual void reselectTreeFolder() = 0;
    // Before a first clone: the tree shows the whole file system with the selected folder still
    // selected, so that the new repository can be selected in it afterwards.
    virtual void rootTreeAtDrive() = 0;
    virtual void startDirectoryWatcher() = 0;

    // True when no other member is engaged in the repository (the hook checked is that of the
    // repository looked up last); otherwise the member was told.
    [[nodiscard]] virtual bool checkReposEngagement(const QString& repoName) = 0;

    // While a Git script runs, says so and returns true: commands call it first and stop.
    [[nodiscard]] virtual bool refuseWhileBatchRuns() = 0;
    // Starts the script on the selected folder with the words of `argument`; the run records the
    // repository it works on, which its end then judges.
    virtual void runBatch(const QString& script, const QString& argument, const QString& repoName, BatchEnd end) = 0;

    // The add-commit-push window, its texts as left from the last use and `offeredDescription` in
    // an empty memo; nullopt when the member closed it.
    virtual std::optional<CommitTexts> askCommitTexts(const QString& offeredDescription) = 0;
    // Fills the add-commit-push window with the texts and runs the command a moment later, once
    // the running script's end has returned.
    virtual void pushShortly(const QString& title, const QString& description) = 0;

    // The file list of the Work page: the folder it shows (ending with "/"), the names of its
    // selected files in list order, and the one the member points at (empty when none is selected).
    [[nodiscard]] virtual QString listFolder() const = 0;
    [[nodiscard]] virtual QStringList selectedFileNames() const = 0;
    [[nodiscard]] virtual QString selectedItem() const = 0;

    // Brings commit histories into the log, one after another.
    [[nodiscard]] virtual CommitHistoryLoader& historyLoader() = 0;
    // Lines of a commit history, many at once, joined by "\n": they go into the log as one entry
    // (taken, so that the log can free them as they go in).
    virtual void logHistoryLines(QString lines) = 0;

    // The Log page: its whole text (lines joined by "\n"), the text selected in it (line breaks as
    // "\n"), and its two buttons that a selection shows.
    virtual void showLogPage() = 0;
    [[nodiscard]] virtual QString logText() const = 0;
    virtual void setLogText(const QString& text) = 0;
    [[nodiscard]] virtual QString logSelection() const = 0;
    virtual void clearLogSelection() = 0;
    virtual void showRevertVersion(bool shown) = 0;
    virtual void showCheckSignature(bool shown) = 0;
};
