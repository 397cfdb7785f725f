#pragma once
#include "core/OrgCodeList.h"
#include "core/RepoLists.h"
#include "core/SortedStringList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

// What the running client knows beyond its settings: the values of the login and what the member
// has done since the start. The main window holds the one value; the areas reach it through their
// contexts, so no area keeps a copy of its own.
struct Session {
    // ---- taken at start
    QString tzoneMinutes; // UTC minus local time in whole minutes, as the requests carry it
    QString versionText;  // the file version, "1.0.0.1"

    // ---- the login; empty before one
    QString orgName;      // the organisation code in use, the first of `orgCodes`
    OrgCodeList orgCodes; // the codes the member has used ("orgname.txt")
    QString sessionId;
    QString ipAddress;
    QString fullName;
    QString userMagic;
    QString pbToken;      // as received, blanks included

    // ---- where the web application last said the member is
    QString latitude;
    QString longitude;

    // ---- the member's work in this run
    QString currentFolder;          // the folder the member last chose in the file list
    std::array<QString, 8> folderHistory; // the folders left, slots 1 to 7; slot 0 unused
    int folderHistoryIndex = 0;
    int folderHistoryCount = 0;
    SortedStringList modifiedRepos; // repository folders with changes not pushed yet
    PulledRepos pulledRepos;
    QString lastHookOrg;            // the organisation a pre-push hook confirmed last
    QStringList ignoreLines;        // the lines of the ignore file read last
    QSet<QString> reportedIgnorePatterns; // "file\nline" of refused ignore patterns already logged
    QString lastCloneUrl;
    QString lastRepoText;           // the clone URL the Manage page handed over last
    bool firstRepo = false;         // the clone running makes the data folder's first repository
    bool cloneTargetExisted = false; // the folder the running clone makes was there before it started
    QString selectedCommitId;
    QString clearedLog;             // what the log held before it was cleared
    QString managerName;

    // ---- help
    QString helpTopic;         // the topic F1 opens
    QString reportedHelpPages; // ",page" of each help page reported in this run

    // The modified repositories; an empty folder is never one.
    void addModifiedRepo(const QString& folder)
    {
        if (!folder.isEmpty())
            modifiedRepos.add(folder);
    }
    void removeModifiedRepo(const QString& folder)
    {
        if (!folder.isEmpty())
            modifiedRepos.remove(folder);
    }
    [[nodiscard]] bool isRepoModified(const QString& folder) const
    {
        return !folder.isEmpty() && modifiedRepos.contains(folder);
    }
};
