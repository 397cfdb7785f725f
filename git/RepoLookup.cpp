// The repository model as the main window holds it, and the lines of the ignore file read last.
#include "core/TForm1.h"

#include "git/IgnoreList.h"
#include "git/RepoModel.h"

RepoLocation TForm1::findRepoOfPath(const QString& path)
{
    // The model also remembers the repository found, for the hook check that follows.
    return repoModel_.findRepoOfPath(path);
}

bool TForm1::checkPrePushHook(bool tell)
{
    return repoModel_.checkPrePushHook(tell);
}

bool TForm1::matchesIgnoreFile(const QString& name, const QString& ignoreFile)
{
    // An ignore file that cannot be read matches nothing.
    std::optional<QStringList> lines = readIgnoreFile(ignoreFile);
    if (!lines)
        return false;
    // The lines stay in the session as the ignore file read last.
    session_.ignoreLines = std::move(*lines);
    return matchesIgnoreLines(name, session_.ignoreLines, [&](const QString& line, const QString& reason) {
        // The key pairs the file with the line, so each unusable line is logged once per ignore
        // file for the session, not once per file event.
        const QString key = ignoreFile + QLatin1Char('\n') + line;
        if (session_.reportedIgnorePatterns.contains(key))
            return;
        session_.reportedIgnorePatterns.insert(key);
        logLine(QStringLiteral("The ignore file %1 has a line that is not a usable pattern and is passed over: %2 (%3)")
                    .arg(ignoreFile, line, reason));
    });
}
