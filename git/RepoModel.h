#pragma once
#include <QString>

#include <functional>
#include <utility>

struct Session;

// Where a path lies among the repositories of the data folder. A repository is a folder holding
// ".git", or ".stfolder" (a folder another synchronisation tool keeps; callers recognise and skip it).
struct RepoLocation {
    QString name;   // the repository folder's own name; empty when no folder on the path qualifies
    QString below;  // the rest of the path below the repository folder ("docs/dummy.txt")
    QString folder; // the repository folder, ending with "/"
    QString root;   // the repository folder without the final "/"
    [[nodiscard]] bool found() const { return !name.isEmpty(); }
};

// Walks the path from the first name below "/" to its last name (a file name is tested like a
// folder too) and stops at the first folder holding ".git" or ".stfolder": an outer repository wins
// over one nested in its working folder. Only "/" separates names; empty names are dropped.
[[nodiscard]] RepoLocation locateRepo(const QString& path);

// True when the repository's configuration ("config" in the given ".git" folder) exists and names
// neither "<name>.git" nor a remote URL ending in "/<name>": the working folder was probably renamed.
// Throws AppError when the configuration exists but cannot be read.
[[nodiscard]] bool repoFolderLooksRenamed(const QString& gitFolder, const QString& name);

// The pre-push hook check of the repository folder `repoRoot` (without final "/"): true when it
// has no ".git/hooks/pre-push" or the hook names `orgName` ("handlePrePush/<org>/"). A hook that
// names another organisation gives false and, when `tell` is set, explains it with "msg018b".
// When the hook names `orgName` and `lastHookOrg` differs, `saveOrgNames` runs and then
// `lastHookOrg` becomes `orgName`. Throws AppError when the hook exists but cannot be read.
[[nodiscard]] bool checkPrePushHookAt(const QString& repoRoot, const QString& orgName, QString& lastHookOrg,
                                      bool tell, const std::function<void()>& saveOrgNames);

// Which repository of the data folder a path lies in, and the repository looked up last, whose
// pre-push hook the check after a lookup reads: a caller looks the repository up and checks its
// hook right after, with no other lookup in between. Also the ignore file read last. The main window holds one; the tests' area
// contexts hold their own, so the window and the tests share one lookup.
class RepoModel {
public:
    using Log = std::function<void(const QString& line)>;
    using RememberOrgName = std::function<void(const QString& code)>;
    // The check reads the session's orgName and records in its lastHookOrg. `log` takes the
    // warning of a working folder that looks renamed; `rememberOrgName` puts a code a hook
    // confirmed first in the list of the codes used and writes the list.
    RepoModel(Session& session, Log log, RememberOrgName rememberOrgName = {})
        : session_(session), log_(std::move(log)), rememberOrgName_(std::move(rememberOrgName))
    {
    }

    // The repository of the path, which also becomes lastRepoRoot; logs a warning when its working
    // folder looks renamed. Without a repository: an empty location, and lastRepoRoot stays.
    // Throws AppError when the repository's configuration cannot be read.
    RepoLocation findRepoOfPath(const QString& path);
    // The pre-push hook of lastRepoRoot names orgName (see checkPrePushHookAt); `tell` explains a
    // mismatch with "msg018b".
    [[nodiscard]] bool checkPrePushHook(bool tell);
    // The file name matches a pattern line of the ignore file, whose lines become the session's
    // ignoreLines; a line that is no usable pattern is logged once per file and line.
    [[nodiscard]] bool matchesIgnoreFile(const QString& name, const QString& ignoreFile);
    // The repository folder looked up last, without the final "/"; empty before the first.
    [[nodiscard]] const QString& lastRepoRoot() const { return lastRepoRoot_; }

private:
    Session& session_;
    Log log_;
    RememberOrgName rememberOrgName_;
    QString lastRepoRoot_;
};

// The first capture of `prefix` + "([^/]+)/" searched anywhere in the text; empty without a match.
// The prefix is regular-expression text.
[[nodiscard]] QString regexCapture(const QString& text, const QString& prefix);

// The text after the last "/" with every ".git" removed; empty when the URL has no "/".
[[nodiscard]] QString getRepoNameFromUrl(const QString& url);

// The host part (user and port included) of an "http://" or "https://" URL; empty for anything else.
[[nodiscard]] QString getHostFromUrl(const QString& url);

// True when the host occurs in the member's ".ssh/known_hosts" (profile folder), compared without
// regard to the case of A to Z. Hosts stored hashed are asked of "ssh-keygen -F". An empty host, a
// missing or unreadable file give false.
[[nodiscard]] bool isHostInKnownHosts(const QString& host);

// The number of direct sub-folders whose names do not begin with "."; 0 for a missing folder.
[[nodiscard]] int countSubfolders(const QString& folder);

// True when the folder or one of the folders above it, "/" included, holds a ".git" folder.
[[nodiscard]] bool isInsideGitWorkingFolder(const QString& folder);

// True when the text begins with the prefix, compared without regard to case; "" always matches.
[[nodiscard]] bool startsWithIgnoreCase(const QString& prefix, const QString& text);

// Tells the views showing the folder that its contents changed. The folder tree and the file list
// watch the file system themselves here, so nothing needs to be told; nor is there a point in
// pausing for them, as their updates arrive through the event loop a pause would only hold up.
void refreshShellFolder(const QString& folder);

// Lower-cases A to Z only.
[[nodiscard]] QString asciiLower(const QString& text);
