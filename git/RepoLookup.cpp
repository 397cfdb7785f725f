#include "core/TForm1.h"

#include "git/IgnoreList.h"
#include "git/RepoModel.h"

bool TForm1::findRepoOfPath(const QString& path, QString& name, QString& below, QString& folder)
{
    name.clear();
    below.clear();
    const RepoLocation hit = locateRepo(path);
    if (!hit.found())
        return false;
    name = hit.name;
    checkRepoFolderRenamed(hit.root + QStringLiteral("/.git"), hit.name);
    lastRepoRoot = hit.root;
    below = hit.below;
    folder = hit.folder;
    return true;
}

void TForm1::checkRepoFolderRenamed(const QString& gitFolder, const QString& name)
{
    if (repoFolderLooksRenamed(gitFolder, name))
        logLine(QStringLiteral("WARNING: The Repository working folder was renamed. This can cause errors!"));
}

bool TForm1::checkPrePushHook(bool tell)
{
    return checkPrePushHookAt(lastRepoRoot, orgName, lastHookOrg, tell, [this] { rememberHookOrg(); });
}

void TForm1::rememberHookOrg()
{
    saveOrgNames(orgName);
}

bool TForm1::matchesIgnoreFile(const QString& name, const QString& ignoreFile)
{
    std::optional<QStringList> lines = readIgnoreFile(ignoreFile);
    if (!lines)
        return false;
    ignoreLines = std::move(*lines);
    return matchesIgnoreLines(name, ignoreLines, [&](const QString& line, const QString& reason) {
        const QString key = ignoreFile + QLatin1Char('\n') + line;
        if (reportedIgnorePatterns.contains(key))
            return;
        reportedIgnorePatterns.insert(key);
        logLine(QStringLiteral("The ignore file %1 has a line that is not a usable pattern and is passed over: %2 (%3)")
                    .arg(ignoreFile, line, reason));
    });
}
