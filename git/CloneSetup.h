#pragma once
#include <QByteArray>
#include <QString>

// Preparing a freshly cloned repository: its pre-push hook and its default ".gitignore" and
// ".gitattributes".

// The address the hook reports pushes to: systemApiUrl + "handlePrePush/" + org + "/" + repo + "/" + identity.
[[nodiscard]] QString prePushHookUrl(const QString& systemApiUrl, const QString& orgName, const QString& repoName,
                                     const QString& identity);

// The hook's text from its template: every "<THEURL>" replaced by `url`, every line ended by a line
// feed alone (a hook with carriage returns cannot be run, and git push then waits for ever).
[[nodiscard]] QByteArray prePushHookText(const QString& templateText, const QString& url);

// Writes the hook for the repository folder `repoFolder` (ending with "/") from the template file,
// replacing any hook there, executable for everyone (git silently skips a hook that is not).
// Returns what went wrong, or an empty text when the hook is in place. A repository folder without
// ".git" (the clone failed) is an error.
[[nodiscard]] QString writePrePushHook(const QString& templatePath, const QString& repoFolder, const QString& url);

// When `target` does not exist, copies `source` there and returns true: the default counts as added
// even when the copy failed (a missing source leaves the repository without the file).
bool addDefaultFile(const QString& source, const QString& target);
