// The file commands of the Work page's menus: new folders and files, opening, opening with a
// chosen program, deleting to the trash, and the folder helpers.
#include "core/TForm1.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/Translations.h"
#include "git/GitGuards.h"
#include "git/ShellOpeners.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "workfolder/FileTrash.h"
#include "workfolder/NewEntryNames.h"
#include "workfolder/NewFileWriter.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>

namespace {

// The path of a file below its repository folder ("docs/a.txt"); the file's own path when it does
// not lie below that folder.
QString pathBelowRepo(const QString& file, const QString& repoFolder)
{
    if (!repoFolder.isEmpty() && file.startsWith(repoFolder))
        return file.mid(repoFolder.size());
    return file;
}

} // namespace

void TForm1::wireFileOperations()
{
    bindAction(createFolder, &TForm1::createFolderExecute);
    bindAction(newFile, &TForm1::newFileExecute);
    bindAction(openFile, &TForm1::openFileExecute);
    bindAction(openWith, &TForm1::openWithExecute);
    bindAction(actDeleteFile, &TForm1::actDeleteFileExecute);
    bindAction(actGotoShell, &TForm1::actGotoShellExecute);
    bindAction(openInExplorer, &TForm1::openInExplorerExecute);
    bindAction(actOpenTemplates, &TForm1::actOpenTemplatesExecute);
}

RepoLocation TForm1::findTreeFolderRepo()
{
    return findRepoOfPath(treeFolder() + QStringLiteral("dummy.txt"));
}

void TForm1::refreshAfterFileCommand(const QString& folder)
{
    ShellTreeView1->setFocus();
    if (!folder.isEmpty())
        selectTreeFolder(folder);
    ShellListView1->viewport()->update();
    refreshTreeAndList();
    if (!folder.isEmpty())
        reloadFileListAt(folder);
}

// ---- new folders and files ------------------------------------------------------------------------

void TForm1::createFolderExecute()
{
    const QString folder = treeFolder();
    // Without a selected folder the name would be made relative to the program's working folder.
    if (folder.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    if (!GitGuards(gitContext()).checkIfNotInWatchFolder())
        return;
    (void)findTreeFolderRepo(); // warns when the repository folder looks renamed
    const std::optional<QString> typed
        = dialogs().inputQuery(::tr(QStringLiteral("msg049")), ::tr(QStringLiteral("msg049a")), QString());
    if (!typed)
        return;
    const QString name = typed->trimmed();
    if (!isAcceptableFolderName(name)) {
        showMsg(::tr(QStringLiteral("msg056")));
        return;
    }
    const QString target = QDir::cleanPath(folder + withFolderSeparators(name));
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isDir()) {
        showMsg(trFmt(QStringLiteral("msg057"), {name}));
        return;
    }
    if (!QDir().mkpath(target)) {
        showMsg(trFmt(QStringLiteral("msg058"), {name}));
        return;
    }
    // The tree's model reads a folder it is asked for at once, a new one too.
    selectTreeFolder(target);
}

void TForm1::newFileExecute()
{
    const QString folder = treeFolder();
    const QString into = listFolder();
    if (folder.isEmpty() || into.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    if (!GitGuards(gitContext()).checkIfNotInWatchFolder())
        return;
    (void)findTreeFolderRepo(); // warns when the repository folder looks renamed
    const std::optional<QString> typed
        = dialogs().inputQuery(::tr(QStringLiteral("msg050")), ::tr(QStringLiteral("msg050a")), QString());
    if (!typed)
        return;
    if (typed->trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg062")));
        return;
    }
    // Blanks around the name stay: the member typed them.
    const QString name = *typed;
    const QString target = into + withFolderSeparators(name);
    if (QFileInfo(target).isFile()) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, appTitle(),
                                                      trFmt(QStringLiteral("msg007"), {name}),
                                                      {DlgButton::Yes, DlgButton::No});
        if (answer != DlgButton::Yes)
            return;
    }
    const QString templateFile = templateFileFor(templatesFolder(platform::Paths::exeDir()), name);
    if (QFileInfo(templateFile).isFile()) {
        const WriteResult copied = copyFileOver(templateFile, target);
        if (!copied.ok) {
            showMsg(trFmt(QStringLiteral("msg063"), {copied.error}));
            return;
        }
        const WriteResult stamped = stampModified(target, platform::clock().now());
        if (!stamped.ok) {
            showMsg(trFmt(QStringLiteral("msg065"), {stamped.error}));
            return;
        }
        showMsg(trFmt(QStringLiteral("msg064"), {target}));
    } else {
        const WriteResult created = createEmptyFile(target);
        if (!created.ok) {
            showMsg(trFmt(QStringLiteral("msg067"), {created.error}));
            return;
        }
        showMsg(trFmt(QStringLiteral("msg066"), {name}));
    }
    refreshAfterFileCommand(folder);
}

// ---- opening ------------------------------------------------------------------------------------

void TForm1::openFileExecute()
{
    // Its shortcut reaches it from every page.
    if (PageControl1->currentWidget() != tsData)
        return;
    const QStringList names = selectedFileNames();
    if (names.isEmpty())
        return;
    if (!GitGuards(gitContext()).checkIfNotInWatchFolder())
        return;
    const RepoLocation repo = findTreeFolderRepo();
    if (!checkPrePushHook(true))
        return;
    if (!askPullIfNotPulled(repo.name))
        return;
    const QString folder = treeFolder();
    QString opened;
    for (const QString& name : names) {
        const QString path = folder + name;
        if (!checkFileEngagement(path))
            continue;
        if (settings_.lockOnLaunch)
            addRemoveFileLocks(repo.name, pathBelowRepo(path, repo.folder), false, false);
        openInDefaultApp(path);
        opened += QLatin1Char('\n') + name;
    }
    // Nothing opened is nothing to report: the engaged files were told about one by one.
    if (settings_.lockOnLaunch && !opened.isEmpty())
        showMsg(trFmt(QStringLiteral("msg071"), {opened}));
    refreshTreeAndList();
}

void TForm1::openWithExecute()
{
    const QString name = selectedItem();
    if (name.isEmpty())
        return;
    if (!GitGuards(gitContext()).checkIfNotInWatchFolder())
        return;
    const QString path = treeFolder() + name;
    const RepoLocation repo = findRepoOfPath(path);
    if (!checkPrePushHook(true))
        return;
    if (!checkFileEngagement(path)) {
        refreshTreeAndList();
        return;
    }
    // The lock follows the pull question, so that cancelling it leaves no lock behind.
    if (!askPullIfNotPulled(repo.name))
        return;
    if (settings_.lockOnLaunch)
        addRemoveFileLocks(repo.name, repo.below, false, false);
    openWithDialog(path);
    if (settings_.lockOnLaunch)
        showMsg(trFmt(QStringLiteral("msg072"), {name}));
    refreshTreeAndList();
}

// ---- deleting -----------------------------------------------------------------------------------

void TForm1::actDeleteFileExecute()
{
    const QStringList names = selectedFileNames();
    if (names.isEmpty())
        return;
    const QString folder = treeFolder();
    if (!checkReposEngagement(findTreeFolderRepo().name))
        return;
    QStringList files;
    const QString listed = listFolder();
    for (const QString& name : names)
        files.append(listed + name);
    deleteSelectedFiles(files);
    refreshAfterFileCommand(folder);
}

void TForm1::deleteSelectedFiles(const QStringList& files)
{
    const auto refresh = qScopeGuard([this] { refreshTreeAndList(); });
    QStringList free;
    for (const QString& file : files)
        if (checkFileEngagement(file))
            free.append(file);
    if (free.isEmpty())
        return;
    if (free.size() >= 2) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg157a")),
                                                      trFmt(QStringLiteral("msg157"), {QString::number(free.size())}),
                                                      {DlgButton::Yes, DlgButton::No});
        if (answer != DlgButton::Yes)
            return;
    }
    const TrashOutcome outcome = moveFilesToTrash(free);
    for (const TrashOutcome::Refusal& refusal : outcome.refused)
        logLine(QStringLiteral("Not moved to the trash, the file is kept: %1 (%2)").arg(refusal.path, refusal.reason));
    if (!outcome.refused.isEmpty())
        showMsg(::tr(QStringLiteral("msg073")));
    if (!outcome.moved.isEmpty()) {
        const QString folder = treeFolder();
        session_.addModifiedRepo(folder);
        setCurrentFolderCaption(folder);
        showMsg(::tr(QStringLiteral("msg074")));
    }
}

// ---- folder helpers -----------------------------------------------------------------------------

void TForm1::actGotoShellExecute()
{
    const QString folder = treeFolder();
    if (folder.isEmpty())
        showMsg(::tr(QStringLiteral("msg051")));
    else if (QFileInfo(folder).isDir())
        openCmdWindow(folder);
    else
        showMsg(::tr(QStringLiteral("msg052")));
}

void TForm1::openInExplorerExecute()
{
    const QString folder = treeFolder();
    if (folder.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    // The file manager reports its own trouble; there is nothing to add here.
    (void)platform::desktop().openUrl(QUrl::fromLocalFile(folder));
}

void TForm1::actOpenTemplatesExecute()
{
    const QString templates = templatesFolder(platform::Paths::exeDir());
    if (!QFileInfo(templates).isDir())
        throw AppError(QStringLiteral("The templates folder %1 was not found.").arg(templates));
    {
        settingTreePath = true;
        const auto done = qScopeGuard([this] { settingTreePath = false; });
        selectTreeFolder(templates);
    }
    currFolder->setText(templates);
    PageControl1->setCurrentWidget(tsData);
}
