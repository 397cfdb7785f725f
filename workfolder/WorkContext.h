#pragma once
#include "core/JsonBody.h"

#include <QString>
#include <QStringList>

// The session values the requests of the Work page carry.
struct WorkSession {
    QString orgName;
    QString identity;  // the identity field's text as it stands
    QString sessionId;
    QString token;     // the login token; empty before a login
    QString latitude;
    QString longitude;
    QString versionText;
};

// The repository a path lies in: empty name when it lies in none.
struct FoundRepo {
    QString name;
    QString below;  // the path below the repository folder ("docs/plan.txt")
    QString folder; // the repository folder, ending with "/"
    [[nodiscard]] bool found() const { return !name.isEmpty(); }
};

// What the change handler, the engagement checks and the lock commands need of the main window:
// the session, the repository model, the shared lists, the Work page and the service. The main
// window implements it over its own members; tests and the benchmark implement it over a plain
// data folder.
class WorkContext {
public:
    virtual ~WorkContext() = default;

    [[nodiscard]] virtual WorkSession session() const = 0;
    // The API base URL + endpoint.
    [[nodiscard]] virtual QString apiUrl(const QString& endpoint) const = 0;
    // A synchronous POST; the reply text, empty when the request failed (the failure is logged).
    virtual QString post(const QString& url, const JsonBody& body, const QString& token) = 0;
    virtual void log(const QString& line) = 0;

    // The repository model. `findRepoOfPath` also makes the repository the one whose hook
    // `checkPrePushHook` checks; a path in no repository leaves that one as it was.
    virtual FoundRepo findRepoOfPath(const QString& path) = 0;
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
    virtual void refreshTreeAndList() = 0;

    // True from a stop of the directory watcher until its next start.
    [[nodiscard]] virtual bool watcherStopped() const = 0;
};
