#pragma once
#include "core/SecretClipboard.h"

#include <QString>

class AdminContext;

// The encrypted manager key: kManagerKeyLabel followed directly by the cipher of the Git-host token
// under the manager's pass phrase. It is as good as the token itself: never log it.

// The key an owner hands to the manager named `managerName` (as typed, trimmed).
[[nodiscard]] QString makeManagerKey(const QString& token, const QString& managerName);
// The token in a pasted key (every label removed) for the user named; empty when it was not made
// for that name or is damaged.
[[nodiscard]] QString openManagerKey(const QString& pasted, const QString& userName);

// The Git-host token a command works with: the token field's text, trimmed, or else the token in an
// encrypted manager key the member pastes, opened under the login full name and trimmed.
struct GitHostToken {
    QString token;               // empty when there is none: a key that did not open
    bool fromManagerKey = false; // the token came out of a pasted key
    bool cancelled = false;      // the member cancelled the query
    bool blank = false;          // the member answered with nothing

    GitHostToken() = default;
    GitHostToken(GitHostToken&&) = default;
    GitHostToken(const GitHostToken&) = delete;
    GitHostToken& operator=(const GitHostToken&) = delete;
    ~GitHostToken(); // wipes the token
};
// Asks with `caption` and the translation of `promptKey` when the field is empty.
[[nodiscard]] GitHostToken resolveGitHostToken(AdminContext& context, const QString& caption, const QString& promptKey);
