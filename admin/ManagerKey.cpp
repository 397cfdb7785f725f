/*
 * Wraps a Git-host token in a manager key and opens it again, and picks the token a command works
 * with: the token field first, else a pasted key opened under the login full name. Each copy of
 * the token made along the way is wiped as soon as it is no longer needed, and GitHostToken wipes
 * its own copy when it goes.
 */
#include "admin/ManagerKey.h"

#include "admin/AdminContext.h"
#include "core/Dialogs.h"
#include "core/SecretCipher.h"
#include "core/Translations.h"


QString makeManagerKey(const QString& token, const QString& managerName)
{
    return kManagerKeyLabel + encryptSecretString(token, cipherPassPhrase(managerName));
}

QString openManagerKey(const QString& pasted, const QString& userName)
{
    QString cipher = pasted;
    // Every occurrence of the label is removed, wherever it stands in the pasted text, before the
    // rest is decrypted.
    cipher.remove(kManagerKeyLabel, Qt::CaseSensitive);
    QString token = decryptSecretString(cipher, cipherPassPhrase(userName));
    wipeSecret(cipher);
    return token;
}

GitHostToken::~GitHostToken()
{
    wipeSecret(token);
}

GitHostToken resolveGitHostToken(AdminContext& context, const QString& caption, const QString& promptKey)
{
    GitHostToken result;
    QString typed = context.tokenText();
    result.token = typed.trimmed();
    wipeSecret(typed);
    if (!result.token.isEmpty())
        return result;
    std::optional<QString> answer = dialogs().inputQuery(caption, ::tr(promptKey), QString());
    if (!answer) {
        result.cancelled = true;
        return result;
    }
    if (answer->trimmed().isEmpty()) {
        result.blank = true;
        return result;
    }
    QString opened = openManagerKey(*answer, context.session().fullName);
    wipeSecret(*answer);
    result.token = opened.trimmed();
    wipeSecret(opened);
    // Set only when the key opened to a non-empty token, so an empty token with this flag false
    // means a key that did not open.
    result.fromManagerKey = !result.token.isEmpty();
    return result;
}
