#pragma once
#include <QString>

#include <functional>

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
