/*
 * Handles the Manage page's manager commands. makeKey turns the owner's token into a manager key
 * for a registered user, toggleTokenMask shows or hides the token, and designate names a
 * repository's manager from a key on the clipboard. If the owner agrees, makeKey ends by setting
 * the session's manager name and calling designate, where that name becomes the prompt's default.
 * Text read from the token field or the clipboard is wiped by scope guards on every return path.
 */
#include "admin/ManagerCommands.h"

#include "admin/AdminContext.h"
#include "admin/GitHostOutput.h"
#include "admin/ManagerKey.h"
#include "admin/ProjectData.h"
#include "core/Credits.h"
#include "core/Dialogs.h"
#include "core/SecretCipher.h"
#include "core/SecretClipboard.h"
#include "core/Translations.h"
#include "git/NameChecks.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScopeGuard>

void ManagerCommands::makeKey()
{
    QString typed = context_.tokenText();
    // The guard wipes the typed token on each return below, the early ones included.
    const auto wipeTyped = qScopeGuard([&typed] { wipeSecret(typed); });
    if (typed.trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg156")));
        return;
    }
    const std::optional<QString> answer =
        dialogs().inputQuery(::tr(QStringLiteral("msg078")), ::tr(QStringLiteral("msg078a")), QString());
    // A cancelled prompt and a blank answer both end the command silently.
    const QString name = answer ? answer->trimmed() : QString();
    if (name.isEmpty())
        return;
    Session& session = context_.session();
    // The comparison is exact, so it is case-sensitive and blank-sensitive after trimming.
    if (name == session.fullName) {
        showMsg(::tr(QStringLiteral("msg078b")));
        return;
    }
    // The name is sent as memberWord, so "Ann Lee" is checked as "Ann_Lee". Only an exact "OK"
    // passes.
    const QString reply = context_.get(context_.apiUrl(QStringLiteral("checkIfRegisteredUser"), {memberWord(name)}),
                                       session.pbToken);
    if (reply != QLatin1String("OK")) {
        showMsg(trFmt(QStringLiteral("msg078c"), {name}));
        return;
    }
    // The token as typed: a manager's client trims it where it uses it.
    QString key = makeManagerKey(typed, name);
    // The key goes to the clipboard as secret clipboard data, and the local copy is wiped right
    // after.
    QGuiApplication::clipboard()->setMimeData(secretClipboardData(key));
    wipeSecret(key);
    const DlgButton offer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg091a")),
                                                 trFmt(QStringLiteral("msg091"), {name, name}),
                                                 {DlgButton::Yes, DlgButton::Cancel});
    if (offer != DlgButton::Yes)
        return;
    session.managerName = name;
    designate();
}

void ManagerCommands::toggleTokenMask()
{
    context_.toggleTokenMask();
}

void ManagerCommands::designate()
{
    Session& session = context_.session();
    if (session.orgName.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    const QString credits = context_.get(context_.apiUrl(QStringLiteral("checkCredits/createRepo")), session.pbToken);
    // Only the exact reply "ok" passes. Any other reply is appended to the message after two line
    // breaks.
    if (credits != QLatin1String("ok")) {
        offerCreditCheckout(::tr(QStringLiteral("msg501")), QStringLiteral("\n\n") + credits);
        return;
    }
    QString clipboard = QGuiApplication::clipboard()->text();
    const auto wipeClipboardText = qScopeGuard([&clipboard] { wipeSecret(clipboard); });
    // Without the key label the focus moves to the token field, after the running command ends if
    // the page is busy.
    if (!clipboard.startsWith(kManagerKeyLabel)) {
        showMsg(::tr(QStringLiteral("msg149a")));
        context_.focusTokenField();
        return;
    }
    QString repo;
    // A selected repository is used without asking. Otherwise its name is asked for, and a
    // cancelled prompt gives an empty name.
    if (const std::optional<ListedRepo> entry = context_.selectedRepo()) {
        repo = entry->name;
    } else {
        const std::optional<QString> answer =
            dialogs().inputQuery(trFmt(QStringLiteral("msg149"), {QString()}), ::tr(QStringLiteral("msg149b")), QString());
        repo = answer.value_or(QString());
    }
    if (repo.isEmpty())
        return;
    // Both the listed and the typed names must pass this check.
    if (!isLowerIdentifier(repo)) {
        showMsg(::tr(QStringLiteral("msg122")));
        return;
    }
    // The prompt's key is the one the translation files carry for this query.
    const std::optional<QString> answer =
        dialogs().inputQuery(trFmt(QStringLiteral("msg048"), {repo}), ::tr(QStringLiteral("msg148a")), session.managerName);
    const QString manager = answer ? answer->trimmed() : QString();
    if (manager.isEmpty())
        return;
    // The token only proves that the key was made for this manager; it is used for nothing else.
    QString proof = openManagerKey(clipboard, manager);
    const bool madeForManager = !proof.isEmpty();
    wipeSecret(proof);
    // The manager name is cleared, so the next designation prompt does not offer the name that
    // failed.
    if (!madeForManager) {
        session.managerName.clear();
        showMsg(::tr(QStringLiteral("msg149c")));
        return;
    }
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("setunsetmanager")),
                                        JsonBody()
                                            .str(QStringLiteral("manager"), manager)
                                            .str(QStringLiteral("reposname"), repo)
                                            .str(QStringLiteral("orgname"), session.orgName),
                                        session.pbToken);
    // The server's reply is shown translated, whatever it says.
    showMsg(translateServerMsg(reply));
}
