#pragma once
#include "core/AreaContext.h"
#include "git/RepoModel.h"

#include <QString>
#include <QStringList>

// What the change handler, the engagement checks and the lock commands need of the main window
// beyond every area's part: the repository model, the shared lists and the Work page. The main
// window implements it over its own members; tests and the benchmark implement it over a plain
// data folder.
class WorkContext : public AreaContext {
public:
    // The repository model. `findRepoOfPath` also makes the repository the one whose hook
    // `checkPrePushHook` checks; a path in no repository leaves that one as it was.
    virtual RepoLocation findRepoOfPath(const QString& path) = 0;
    // The hook of the repository looked up last names the current organisation; `tell` explains a
    // mismatch to the member.
    [[nodiscard]] virtual bool checkPrePushHook(bool tell) = 0;
    [[nodiscard]] virtual bool matchesIgnoreFile(const QString& fileName, const QString& ignoreFile) = 0;
    virtual void addModifiedRepo(const QString& folder) = 0;
    // The current-folder label: the folder, marked when its repository is modified.
    virtual void setCurrentFolderCaption(const QString& folder) = 0;
    // The current-folder label: the text as it is.
    virtual void setCurrentFolderText(const QString& text) = 0;
    virtual void appendRepoEvent(const QString& repoName, const QString& line) = 0;

    // The Work page. Folders end with "/".
    // Selects the folder in the tree, or the nearest existing folder above it when it is gone.
    virtual void selectTreeFolder(const QString& folder) = 0;
    [[nodiscard]] virtual QString treeFolder() const = 0;
    virtual void setListRoot(const QString& folder) = 0;
    [[nodiscard]] virtual QString listFolder() const = 0;
    [[nodiscard]] virtual QStringList selectedFileNames() const = 0;
    // The tree and the list drawn again, the list read again from the disk.
    virtual void refreshTreeAndList() = 0;
    // One file of the folder the list shows read again: its row follows the file. A list that does
    // not watch the disk by itself otherwise reads the whole folder.
    virtual void updateListedFile(const QString& fileName) { (void)fileName; setListRoot(listFolder()); }

    // True from a stop of the directory watcher until its next start.
    [[nodiscard]] virtual bool watcherStopped() const = 0;
};
