#pragma once
#include <QString>

// The decisions of the Git guards and of the clone command that need no window.

// GitHub's API host and the web host that stands for it in "config.txt".
inline const QString gitHubApiUrl = QStringLiteral("https://api.github.com");
inline const QString gitHubWebUrl = QStringLiteral("https://github.com");

// True when the data folder occurs anywhere in the selected folder, comparing A to Z without regard
// to case (a plain substring test, not only at the start).
[[nodiscard]] bool folderLiesInDataFolder(const QString& selected, const QString& dataFolder);

// The value of `name` among the name=value lines of a text, names compared without regard to case,
// both sides trimmed of blanks and control characters; the first line with the name wins; lines
// that begin with "#" are notes. Empty when no line has the name (or the name is empty).
[[nodiscard]] QString configValue(const QString& text, const QString& name);

// The Git host's URL from its configured value: a value beginning with GitHub's API host stands for
// GitHub's web host; any other is used as it is.
[[nodiscard]] QString gitHostUrl(const QString& configured);

// The URL a clone offers first: the clipboard text when it begins with "git@" (whole and untrimmed),
// otherwise the last clone URL the Manage page handed over.
[[nodiscard]] QString defaultCloneUrl(const QString& clipboardText, const QString& lastRepoText);

// The member's key name: repository, "_", and the full name with each blank made "_" ("shop_Ann_Lee").
[[nodiscard]] QString memberKeyName(const QString& repoName, const QString& fullName);

// The member's private key file beside the executable: exeDir + "members/" + key name + ".priv".
[[nodiscard]] QString memberKeyPath(const QString& exeDir, const QString& repoName, const QString& fullName);

// The e-mail address written into a repository for the member's commits when Git knows none on this
// machine (Git refuses to commit without one, and the service tells members by their identity, not
// their address): the identity at the organisation under the reserved top-level domain ".invalid",
// which no mail can reach ("ann@acme.invalid"). Characters an address cannot hold become "_" in the
// identity and "-" in the organisation.
[[nodiscard]] QString placeholderCommitEmail(const QString& identity, const QString& orgName);
