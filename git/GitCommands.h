#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The texts the everyday Git commands hand to their scripts, and the checks on what the member typed.

// The local wall-clock time with its milliseconds dropped, counted in seconds since 1970-01-01 as if
// it were UTC: the time zone's offset is deliberately not applied, so the digest can be checked
// against the digits alone.
[[nodiscard]] qint64 localSecondsAsUtc(const QDateTime& localNow);

// The prefix that ties a commit text to its member: "{signer:md5:seconds} ", where md5 is the
// lower-case hex MD5 of the UTF-8 bytes of signer + userMagic + seconds.
[[nodiscard]] QString commitSignature(const QString& signer, const QString& userMagic, const QDateTime& localNow);

// A commit message for "Git Commit...": not empty once trimmed, and at most 50 bytes in UTF-8.
[[nodiscard]] bool commitMessageFits(const QString& trimmedMessage);

// The description typed in the add-commit-push window as one line: every line feed becomes a blank,
// carriage returns are dropped, the ends are trimmed.
[[nodiscard]] QString joinedDescription(const QString& memoText);

// What a commit text that passed the checks stands for: each \" (the only way the checks let a
// double quote in) becomes the double quote it escapes; every other backslash stays as typed.
[[nodiscard]] QString unescapedCommitText(const QString& checkedText);

// The argument text of the commit script: the signed message as one word.
[[nodiscard]] QString commitArgument(const QString& signedMessage);

// The argument text of the add-commit-push script: what to add, the title and the signed
// description as three words, separated by one blank. Each reaches the script exactly as given,
// double quotes and backslashes (also last ones) included.
[[nodiscard]] QString addCommitPushArgument(const QString& addWhat, const QString& title, const QString& signedDescription);

// One word of an argument text as the scripts split it (platform::splitBatchArguments), whatever it
// holds: see platform::quoteBatchWord.
[[nodiscard]] QString quotedScriptWord(const QString& text);

// A file's path as the file revert passes it: below the repository folder (ending with "/") when the
// path begins with it (case-sensitive), otherwise the full path.
[[nodiscard]] QString revertPath(const QString& fullPath, const QString& repoFolder);

// Which of `paths` the output of "git diff --name-only -z" names, in the order of `paths`. An
// output that names anything else is git telling of a failure, which leaves every path in doubt:
// then all of them.
[[nodiscard]] QStringList pathsGitNamed(const QString& output, const QStringList& paths);

// The argument text of the file revert: the commit id, one blank, and each path as a quoted word
// after one blank.
[[nodiscard]] QString revertFilesArgument(const QString& commitId, const QStringList& paths);

// The argument text of an extra command: the selected folder and the file name (empty when none is
// selected), each a quoted word, separated by one blank.
[[nodiscard]] QString extraArgument(const QString& folder, const QString& file);
