/*
 * Sends lock and unlock requests for files or a whole repository to the coordination service, and
 * runs the Work page commands that ask for them. Both commands first call lookUpSelectedFolder to
 * find the tree folder's repository and check its hook. They then pass a "|"-joined path list, or
 * "*", to addRemoveFileLocks, and on success log a time-stamped event through logEvent. All state
 * is reached through context_.
 */
#include "workfolder/LockCommands.h"

#include "core/Dialogs.h"
#include "core/JsonBody.h"
#include "core/Translations.h"
#include "platform/Clock.h"
#include "workfolder/CommaText.h"
#include "workfolder/EventStamp.h"
#include "workfolder/WorkContext.h"

#include <QStringList>

bool LockCommands::addRemoveFileLocks(const QString& repoName, const QString& paths, bool remove, bool show)
{
    // An empty name reaches here when no file of the request could be placed in a repository.
    if (repoName.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg059")));
        return false;
    }
    const Session& session = context_.session();
    const QString reply = context_.post(context_.apiUrl(QStringLiteral("addRemoveFileLocks")),
                                        JsonBody()
                                            .str(QStringLiteral("reposname"), repoName)
                                            .str(QStringLiteral("orgname"), session.orgName)
                                            .str(QStringLiteral("filepaths"), paths)
                                            .bare(QStringLiteral("isadmin"), QStringLiteral("false"))
                                            .bare(QStringLiteral("remove"),
                                                  remove ? QStringLiteral("true") : QStringLiteral("false")),
                                        session.pbToken);
    // Matching "rror:" catches "Error:" and "error:" alike; only such replies reach the log, while
    // `show` displays any reply.
    if (reply.contains(QLatin1String("rror:")))
        context_.log(translateServerMsg(reply));
    if (show)
        showMsg(translateServerMsg(reply));
    // True means the request was sent, not that the server granted it, so callers log the event
    // even after an error reply.
    return true;
}

bool LockCommands::lookUpSelectedFolder(QString& repoName)
{
    // findRepoOfPath takes a file path, so a placeholder file name is appended to the tree folder.
    const RepoLocation repo = context_.findRepoOfPath(context_.treeFolder() + QStringLiteral("dummy.txt"));
    repoName = repo.name;
    // A folder in no repository has no hook to check: the request itself says that nothing can be locked.
    return !repo.found() || context_.checkPrePushHook(true);
}

void LockCommands::lockSelectedFiles(bool remove)
{
    QString repoName;
    if (!lookUpSelectedFolder(repoName))
        return;
    const QString listed = context_.listFolder();
    QStringList paths;
    for (const QString& name : context_.selectedFileNames()) {
        // "|" separates the paths of a request: such a name would lock other files than this one.
        if (name.contains(QLatin1Char('|'))) {
            context_.log(QStringLiteral("Not sent to the server, since \"|\" separates the paths there: ") + listed
                         + name);
            continue;
        }
        // `below` is the file's path inside its repository, which is the form the server's path
        // list takes.
        const RepoLocation repo = context_.findRepoOfPath(listed + name);
        paths.append(repo.below);
        repoName = repo.name; // all files of the list lie in one folder, hence in one repository
    }
    // Nothing is sent when nothing was selected or every selected name held "|".
    if (paths.isEmpty())
        return;
    // For example, the paths "src/a.cpp" and "b.txt" go out as "src/a.cpp|b.txt".
    if (!addRemoveFileLocks(repoName, paths.join(QLatin1Char('|')), remove, true))
        return;
    logEvent((remove ? QStringLiteral("Unlocked: ") : QStringLiteral("Locked: ")) + commaText(paths));
}

void LockCommands::lockSelectedRepository(bool remove)
{
    QString repoName;
    if (!lookUpSelectedFolder(repoName))
        return;
    // Unlocking asks Yes/No, locking asks Yes/Cancel; any answer but Yes, closing the box
    // included, stops the command.
    const DlgButton answer =
        remove ? dialogs().messageBox(DlgIcon::Question, QStringLiteral("Confirm"), ::tr(QStringLiteral("msg005")),
                                      {DlgButton::Yes, DlgButton::No})
               : dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg004")),
                                      ::tr(QStringLiteral("msg004a")), {DlgButton::Yes, DlgButton::Cancel});
    if (answer != DlgButton::Yes)
        return;
    if (!addRemoveFileLocks(repoName, QStringLiteral("*"), remove, true))
        return;
    logEvent((remove ? QStringLiteral("Unlocked folder: ") : QStringLiteral("Locked folder: ")) + context_.treeFolder());
}

void LockCommands::logEvent(const QString& line)
{
    // Each event takes two log lines, the time stamp first and then the text.
    context_.log(eventStampLine(platform::clock().now()));
    context_.log(line);
}
