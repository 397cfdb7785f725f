#pragma once
#include <QString>

// The app-mode browser's own profile ("browserinstance" beside the executable). The dashboard's
// address carries the member's password in its fragment, and a Chromium-based browser keeps the
// addresses it shows in its history database and in the session files it writes for restoring its
// windows. The profile the client starts keeps neither.

// Makes the profile folder the member's alone (0700) and lays down, before the browser starts, the
// preference that stops it saving history ("history.saving_disabled" in "Default/Preferences"),
// merged into the preferences there without losing the others; an unreadable preferences file is
// kept beside as "Preferences.bad", as the browser itself would. The history of earlier runs without
// the preference, and session files of earlier runs, are removed. False, with `error` saying why,
// when any of it fails; `folderMade` then tells whether the folder itself was there.
[[nodiscard]] bool prepareBrowserProfile(const QString& folder, QString* error, bool* folderMade = nullptr);

// Removes the session files from the profile, once the browser that wrote them has ended. False,
// with `error` saying why, when one stays.
[[nodiscard]] bool forgetBrowserSessions(const QString& folder, QString* error = nullptr);
