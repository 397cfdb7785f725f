#include "workfolder/FileEventHandler.h"

#include "core/Dialogs.h"
#include "core/JsonBody.h"
#include "core/TextTrim.h"
#include "core/Translations.h"
#include "platform/Clock.h"
#include "workfolder/EngagementChecks.h"
#include "workfolder/EventStamp.h"
#include "workfolder/WorkContext.h"

#include <QFileInfo>

QString eventWord(TDirectoryEventType type)
{
    switch (type) {
    case detAdded:
        return QStringLiteral("ADDED");
    case detRemoved:
        return QStringLiteral("REMOVED");
    case detModified:
        break;
    }
    return QStringLiteral("MODIFIED");
}

void FileEventHandler::handle(const QString& path, TDirectoryEventType type)
{
    // Paths are used as delivered: on this system a file name may begin or end with a blank.
    if (path.contains(QLatin1String(".git/")))
        return;
    if (context_.watcherStopped())
        return;
    const QString word = eventWord(type);

    // The repository and its hook are looked up once per event (each lookup reads the repository's
    // files): the answers stand for the whole event, also when a message or a service call let
    // other work look up another repository meanwhile. A repository of another organisation is
    // neither asked about nor reported; the member is told.
    const RepoLocation repo = context_.findRepoOfPath(path);
    const bool ours = repo.found() && context_.checkPrePushHook(true);
    // The warning does not stop the report: the member has changed the file already.
    if ((ours || !repo.found()) && EngagementChecks(context_).fileIn(repo) == Engagement::Engaged)
        showMsg(::tr(QStringLiteral("msg025")));
    showFolderOf(path);

    // Nothing below applies to a file in no repository.
    if (!ours)
        return;
    // The repository's own ignore file, also for a repository deeper below the data folder.
    const QString ignoreFile = repo.folder + QStringLiteral(".gitignore");
    if (QFileInfo(ignoreFile).isFile()
        && context_.matchesIgnoreFile(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1), ignoreFile))
        return;
    // ".gitignore", ".gitattributes", ".github/..." at the top of the repository.
    if (repo.below.startsWith(QLatin1String(".git")))
        return;
    if (QFileInfo(repo.folder + QStringLiteral(".stfolder")).isDir())
        return;

    if (QFileInfo(repo.folder + QStringLiteral(".git")).isDir())
        context_.addModifiedRepo(repo.folder);
    // The label is set once, to what it shows after the event: a text that changes twice per event
    // lays the whole window out twice, and repaints it, while the report waits for the service.
    // A file in a sub-folder leaves the label on that folder, unmarked.
    const QString listed = context_.listFolder();
    if (repo.folder != listed)
        context_.setCurrentFolderText(listed);
    else
        context_.setCurrentFolderCaption(repo.folder);
    context_.log(eventStampLine(platform::clock().now()));

    const QString engagement = word + QLatin1Char(' ') + repo.below;
    const Session& session = context_.session();
    // The reply says nothing the client acts on; a failure is logged by the service client.
    (void)context_.post(context_.apiUrl(QStringLiteral("setUserEngagement")),
                        JsonBody()
                            .str(QStringLiteral("orgname"), session.orgName)
                            .str(QStringLiteral("reposname"), repo.name)
                            .str(QStringLiteral("username"), context_.identity())
                            .str(QStringLiteral("filepath"), repo.below)
                            .str(QStringLiteral("engagement_type"), engagement)
                            .str(QStringLiteral("sessionid"), session.sessionId)
                            .str(QStringLiteral("lat"), session.latitude)
                            .str(QStringLiteral("long"), session.longitude)
                            .str(QStringLiteral("version"), trimCtl(session.versionText)),
                        session.pbToken);
    context_.log(QStringLiteral("In Repos: ") + repo.name + QLatin1Char(' ') + engagement);
    context_.appendRepoEvent(repo.name, engagement);
    // Nothing is drawn again here: the list has followed this file already (showFolderOf), and the
    // tree and the list repaint what their models change. A whole repaint of both for each of a
    // burst of events would draw the same picture hundreds of times a second.
}

void FileEventHandler::showFolderOf(const QString& path)
{
    // A folder removed with the file is not there to select: the tree takes the nearest one above.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash + 1);
    context_.selectTreeFolder(folder);
    const QString selected = context_.treeFolder();
    if (selected.isEmpty())
        return;
    // A folder the list shows already is not read again for each of a burst of changes in it: the
    // changed file's row is enough. A folder new to the list is read once, by the tree's selection.
    if (selected == folder && context_.listFolder() == folder)
        context_.updateListedFile(path.mid(slash + 1));
    else
        context_.setListRoot(selected);
}
