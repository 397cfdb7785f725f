#pragma once
#include "admin/ProjectData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the Git-host scripts print, read the way the client relies on it, and the names the Manage
// page builds from its values. Every test is a case-sensitive substring test of the whole output.

struct RepoListing {
    QList<ListedRepo> repos;     // in the order listed
    QStringList skippedLines;    // lines of five fields whose project id is no whole number
};

// "listRepos.bat": every double quote removed, then one repository per line of exactly five comma
// fields: name, id, clone URL, (unused), namespace. Other lines are passed over.
[[nodiscard]] RepoListing parseRepoListing(const QString& output);

// "create_repos.bat": the whole output split at commas, quotes kept.
struct CreationRecord {
    enum class Outcome { Ok, NotFiveParts, IdNotANumber };
    Outcome outcome = Outcome::NotFiveParts;
    QString path;      // the project path
    QString idText;    // the id as printed, trimmed
    TProjectData data;
};
[[nodiscard]] CreationRecord parseCreationRecord(const QString& output);

// The creation failed: the script printed the failure record, in which every comma field (trimmed)
// is "null". Judged by its fields, not by a search of the text, so that a repository whose name is
// or holds a part of that word ("l", "nu", "null", "nullable") is told apart.
[[nodiscard]] bool creationFailed(const QString& output);

// The project as "add_webhook.bat" names it: on GitLab the id, elsewhere the path, with the
// namespace in front when the path has no "/". Empty when the record gives nothing to name it by.
[[nodiscard]] QString projectReference(const QString& gitSys, const CreationRecord& record);

// The project path of the deploy-key scripts: owner, "%2F" on GitLab ("/" elsewhere), repository.
[[nodiscard]] QString projectPath(const QString& owner, const QString& gitSys, const QString& repo);

// A member name as key files and scripts take it: trimmed, every blank made "_".
[[nodiscard]] QString memberWord(const QString& name);
// The key pair's name: repository, "_", member.
[[nodiscard]] QString keyName(const QString& repo, const QString& member);
// A name that would leave the members folder when made a file name: "/", "\" or "..".
[[nodiscard]] bool leavesMembersFolder(const QString& name);

// The judges of the scripts' output.
[[nodiscard]] inline bool reportsError(const QString& output) { return output.contains(QLatin1String("rror:")); }
[[nodiscard]] inline bool deployKeyCreated(const QString& output) { return output.contains(QLatin1String("\"id\":")); }
[[nodiscard]] inline bool deployKeyDeletionFailed(const QString& output)
{
    return reportsError(output) || output.contains(QLatin1String("jq: error"));
}
[[nodiscard]] inline bool deployKeyDeleted(const QString& output) { return output.contains(QLatin1String("Done.")); }
