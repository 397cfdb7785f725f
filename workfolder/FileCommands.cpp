/*
 * Carries out the Work page's folder and file commands: new folders and files, opening with the
 * default program or a chosen one, deleting to the trash, and opening a shell, the file manager or
 * the templates folder. Each command reads the selected folder and items from the shared
 * FileContext, and most end by refreshing the tree and list through it. Before a file is opened,
 * the data-folder check, the repository's pre-push hook and the engagement question must all pass.
 * A pull may be offered and a lock taken before the program starts.
 */
#include "workfolder/FileCommands.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"
#include "git/GitGuards.h"
#include "git/ShellOpeners.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "workfolder/EngagementChecks.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileTrash.h"
#include "workfolder/LockCommands.h"
#include "workfolder/NewEntryNames.h"
#include "workfolder/NewFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrl>

namespace {

// The path of a file below its repository folder ("docs/a.txt"); the file's own path when it does
// not lie below that folder.
QString pathBelowRepo(const QString& file, const QString& repoFolder)
{
    // A plain prefix test. With repoFolder "C:/r/" and file "C:/r/docs/a.txt" the result is
    // "docs/a.txt". A folder given without its trailing separator leaves one at the start of the
    // result.
    if (!repoFolder.isEmpty() && file.startsWith(repoFolder))
        return file.mid(repoFolder.size());
    return file;
}

} // namespace

bool FileCommands::goOnOutsideDataFolder()
{
    return checkIfNotInWatchFolder(context_.settings(), platform::withTrailingSlash(context_.treeFolder()));
}

// ---- new folders and files ------------------------------------------------------------------------

std::optional<QString> FileCommands::askNewName(const QString& folder, const QString& captionKey, const QString& promptKey)
{
    // A refusal outside the data folder returns nullopt, the same result as a cancelled question,
    // so callers treat both alike.
    if (!goOnOutsideDataFolder())
        return std::nullopt;
    (void)context_.findRepoOfPath(folder + QStringLiteral("dummy.txt")); // warns when it looks renamed
    return dialogs().inputQuery(::tr(captionKey), ::tr(promptKey), QString());
}

void FileCommands::createFolder()
{
    const QString folder = context_.treeFolder();
    // Without a selected folder the name would be made relative to the program's working folder.
    if (folder.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    const std::optional<QString> typed = askNewName(folder, QStringLiteral("msg049"), QStringLiteral("msg049a"));
    if (!typed)
        return;
    // Blanks around a folder name are dropped, whereas newFile keeps them.
    const QString name = typed->trimmed();
    if (!isAcceptableFolderName(name)) {
        showMsg(::tr(QStringLiteral("msg056")));
        return;
    }
    // cleanPath folds "." and ".." segments and doubled separators, so a typed "x/../y" ends up as
    // folder plus "y".
    const QString target = QDir::cleanPath(folder + withFolderSeparators(name));
    const QFileInfo existing(target);
    // An existing folder is not an error: mkpath succeeds on it and the tree simply selects it.
    // Only a file of that name is refused.
    if (existing.exists() && !existing.isDir()) {
        showMsg(trFmt(QStringLiteral("msg057"), {name}));
        return;
    }
    if (!QDir().mkpath(target)) {
        showMsg(trFmt(QStringLiteral("msg058"), {name}));
        return;
    }
    // The tree's model reads a folder it is asked for at once, a new one too.
    context_.selectTreeFolder(target);
}

void FileCommands::newFile()
{
    const QString folder = context_.treeFolder();
    const QString into = context_.listFolder();
    // Both folders are needed: the tree's folder for the refresh, and the list's folder as the
    // place where the new file goes.
    if (folder.isEmpty() || into.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    const std::optional<QString> typed = askNewName(folder, QStringLiteral("msg050"), QStringLiteral("msg050a"));
    if (!typed)
        return;
    if (typed->trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg062")));
        return;
    }
    // Blanks around the name stay: the member typed them.
    const QString name = *typed;
    const QString target = into + withFolderSeparators(name);
    // Only an existing regular file brings up the question, and only Yes goes on to writeNewFile
    // with the same target.
    if (QFileInfo(target).isFile()) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, appTitle(),
                                                      trFmt(QStringLiteral("msg007"), {name}),
                                                      {DlgButton::Yes, DlgButton::No});
        if (answer != DlgButton::Yes)
            return;
    }
    if (writeNewFile(target, name))
        context_.refreshAfterFileCommand(folder);
}

bool FileCommands::writeNewFile(const QString& target, const QString& name)
{
    // The template is picked from the templates folder next to the program, according to the typed
    // name. When there is none, an empty file is created instead.
    const QString templateFile = templateFileFor(templatesFolder(platform::Paths::exeDir()), name);
    if (!QFileInfo(templateFile).isFile()) {
        const WriteResult created = createEmptyFile(target);
        if (!created.ok) {
            showMsg(trFmt(QStringLiteral("msg067"), {created.error}));
            return false;
        }
        showMsg(trFmt(QStringLiteral("msg066"), {name}));
        return true;
    }
    const WriteResult copied = copyFileOver(templateFile, target);
    if (!copied.ok) {
        showMsg(trFmt(QStringLiteral("msg063"), {copied.error}));
        return false;
    }
    // The new file gets the current time from the platform clock. If that fails, msg065 is shown
    // and false is returned, so no refresh follows.
    const WriteResult stamped = stampModified(target, platform::clock().now());
    if (!stamped.ok) {
        showMsg(trFmt(QStringLiteral("msg065"), {stamped.error}));
        return false;
    }
    showMsg(trFmt(QStringLiteral("msg064"), {target}));
    return true;
}

// ---- opening ------------------------------------------------------------------------------------

void FileCommands::openFiles()
{
    // Its shortcut reaches it from every page.
    if (!context_.workPageShown())
        return;
    const QStringList names = context_.selectedFileNames();
    if (names.isEmpty())
        return;
    if (!goOnOutsideDataFolder())
        return;
    const QString folder = context_.treeFolder();
    // One lookup through a made-up file in the tree folder covers every selected file, so there is
    // a single hook check and a single pull question.
    const RepoLocation repo = context_.findRepoOfPath(folder + QStringLiteral("dummy.txt"));
    if (!repositoryReady(repo))
        return;
    const bool lock = context_.settings().lockOnLaunch && repo.found();
    QString openedAndLocked;
    for (const QString& name : names) {
        const QString path = folder + name;
        if (EngagementChecks(context_).file(path) != Engagement::Free)
            continue;
        // A file no program can show is neither locked nor reported as opened.
        if (!checkDefaultApp(path))
            continue;
        // The lock comes before the launch. pathBelowRepo turns the full path into the one
        // relative to the repository.
        const bool locked =
            lock && LockCommands(context_).addRemoveFileLocks(repo.name, pathBelowRepo(path, repo.folder), false, false);
        // A file is listed only when both its lock and its launch succeeded.
        if (startDefaultApp(path) && locked)
            openedAndLocked += QLatin1Char('\n') + name;
    }
    // Nothing opened is nothing to report: the engaged files were told about one by one.
    if (!openedAndLocked.isEmpty())
        showMsg(trFmt(QStringLiteral("msg071"), {openedAndLocked}));
    context_.refreshTreeAndList();
}

bool FileCommands::repositoryReady(const RepoLocation& repo)
{
    // A path in no repository has no hook and nothing to pull; the repository looked up before
    // says nothing about it.
    if (!repo.found())
        return true;
    // The hook is checked first, and when it fails the pull question is never asked. A cancelled
    // pull question also stops the command.
    return context_.checkPrePushHook(true) && context_.askPullIfNotPulled(repo.name);
}

void FileCommands::openWith()
{
    const QString name = context_.selectedItem();
    if (name.isEmpty())
        return;
    if (!goOnOutsideDataFolder())
        return;
    // Unlike openFiles, the repository is looked up for the file itself, so repo.below already
    // holds its path below the repository.
    const QString path = context_.treeFolder() + name;
    const RepoLocation repo = context_.findRepoOfPath(path);
    if (repo.found() && !context_.checkPrePushHook(true))
        return;
    if (EngagementChecks(context_).file(path) != Engagement::Free) {
        context_.refreshTreeAndList();
        return;
    }
    // The lock follows the pull question, so that cancelling it leaves no lock behind.
    if (repo.found() && !context_.askPullIfNotPulled(repo.name))
        return;
    const bool locked = context_.settings().lockOnLaunch && repo.found()
        && LockCommands(context_).addRemoveFileLocks(repo.name, repo.below, false, false);
    // msg072 appears only when both the lock and the dialog succeeded.
    if (openWithDialog(path) && locked)
        showMsg(trFmt(QStringLiteral("msg072"), {name}));
    context_.refreshTreeAndList();
}

// ---- deleting -----------------------------------------------------------------------------------

void FileCommands::deleteFiles()
{
    const QStringList names = context_.selectedFileNames();
    if (names.isEmpty())
        return;
    const QString folder = context_.treeFolder();
    // The lookup right before repositoryFree gives it the same repository, which its hook check
    // requires.
    if (!EngagementChecks(context_).repositoryFree(context_.findRepoOfPath(folder + QStringLiteral("dummy.txt")).name))
        return;
    QStringList files;
    const QString listed = context_.listFolder();
    for (const QString& name : names)
        files.append(listed + name);
    deleteSelectedFiles(files);
    context_.refreshAfterFileCommand(folder);
}

void FileCommands::deleteSelectedFiles(const QStringList& files)
{
    // The scope guard refreshes the tree and the list on every return, early returns and
    // exceptions included.
    const auto refresh = qScopeGuard([this] { context_.refreshTreeAndList(); });
    const QString caption = ::tr(QStringLiteral("msg157a"));
    // Both rounds count their files in a window whose Cancel stops after the file in hand. What
    // the watcher and the timers start meanwhile waits until the round has ended, as it waits
    // during each check with the service.
    QStringList free;
    qsizetype checked = 0;
    {
        const std::unique_ptr<ProgressWindow> progress = dialogs().progress(caption, int(files.size()));
        const MainThreadGate::Wait wait;
        for (const QString& file : files) {
            if (progress->cancelled())
                break;
            if (EngagementChecks(context_).file(file) == Engagement::Free)
                free.append(file);
            progress->setDone(int(++checked));
        }
    }
    // A cancelled check round deletes nothing and reports 0 of all the selected files.
    if (checked < files.size()) {
        showMsg(trFmt(QStringLiteral("msg741"), {QStringLiteral("0"), QString::number(files.size())}));
        return;
    }
    if (free.isEmpty())
        return;
    // A single free file is moved without a question; two or more need Yes.
    if (free.size() >= 2) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, caption,
                                                      trFmt(QStringLiteral("msg157"), {QString::number(free.size())}),
                                                      {DlgButton::Yes, DlgButton::No});
        if (answer != DlgButton::Yes)
            return;
    }
    TrashOutcome outcome;
    qsizetype handled = 0;
    {
        const std::unique_ptr<ProgressWindow> progress = dialogs().progress(caption, int(free.size()));
        const MainThreadGate::Wait wait;
        for (const QString& file : std::as_const(free)) {
            if (progress->cancelled())
                break;
            // Each file is moved in its own call so that Cancel can stop between files; the
            // results are gathered into one outcome.
            TrashOutcome one = moveFilesToTrash({file});
            outcome.moved += one.moved;
            outcome.refused += one.refused;
            progress->setDone(int(++handled));
        }
    }
    // Each refusal is logged on its own, but the member sees a single message for all of them.
    for (const TrashOutcome::Refusal& refusal : outcome.refused)
        context_.log(QStringLiteral("Not moved to the trash, the file is kept: %1 (%2)").arg(refusal.path, refusal.reason));
    if (!outcome.refused.isEmpty())
        showMsg(::tr(QStringLiteral("msg073")));
    if (!outcome.moved.isEmpty()) {
        const QString folder = context_.treeFolder();
        context_.addModifiedRepo(folder);
        context_.setCurrentFolderCaption(folder);
    }
    // After a cancel, the count of moved files out of the free ones is reported. A full round with
    // moves reports success, and one with no moves says nothing more.
    if (handled < free.size())
        showMsg(trFmt(QStringLiteral("msg741"), {QString::number(outcome.moved.size()), QString::number(free.size())}));
    else if (!outcome.moved.isEmpty())
        showMsg(::tr(QStringLiteral("msg074")));
}

// ---- folder helpers -----------------------------------------------------------------------------

void FileCommands::gotoShell()
{
    // Three cases: no folder gives msg051, a path that is not a directory gives msg052, and
    // otherwise a command window opens there.
    const QString folder = context_.treeFolder();
    if (folder.isEmpty())
        showMsg(::tr(QStringLiteral("msg051")));
    else if (QFileInfo(folder).isDir())
        openCmdWindow(folder);
    else
        showMsg(::tr(QStringLiteral("msg052")));
}

void FileCommands::openInExplorer()
{
    const QString folder = context_.treeFolder();
    if (folder.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    // The file manager reports its own trouble; there is nothing to add here.
    (void)platform::desktop().openUrl(QUrl::fromLocalFile(folder));
}

void FileCommands::openTemplates()
{
    const QString templates = templatesFolder(platform::Paths::exeDir());
    // A missing templates folder is raised as an AppError rather than shown as a message.
    if (!QFileInfo(templates).isDir())
        throw AppError(QStringLiteral("The templates folder %1 was not found.").arg(templates));
    // Moves the tree to the templates folder and shows the Work page, even when another page was
    // on view.
    context_.moveTreeTo(templates);
    context_.setCurrentFolderText(templates);
    context_.showWorkPage();
}
