#include "workfolder/CopyPasteRename.h"

#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "workfolder/ClipboardFiles.h"
#include "workfolder/EngagementChecks.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileNotes.h"
#include "workfolder/NewEntryNames.h"
#include "workfolder/NewFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Something is at the path: a file, a folder, or a link, even one that leads nowhere (writing
// through it would create a file wherever it points).
bool taken(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString destinationExists()
{
    return QCoreApplication::translate("QFile", "Destination file exists");
}

// Renames a file unless something has the new name already; the system's text when it failed.
QString renameWithoutReplacing(const QString& from, const QString& to)
{
    if (taken(to))
        return destinationExists();
    QFile file(from);
    return file.rename(to) ? QString() : file.errorString();
}

} // namespace

// ---- copy and paste ---------------------------------------------------------------------------------

void CopyPasteRename::copyFiles()
{
    const QString folder = context_.listFolder();
    QString text;
    for (const QString& name : context_.selectedFileNames())
        text += folder + name + QLatin1Char('\n');
    context_.setClipboardText(text);
}

void CopyPasteRename::pasteFiles()
{
    const QString folder = context_.treeFolder();
    const std::optional<QStringList> sources = pasteSources(context_.clipboardData());
    if (!sources) {
        showMsg(::tr(QStringLiteral("msg087")));
        context_.refreshAfterFileCommand(folder);
        return;
    }
    const QString into = context_.listFolder();
    // Without a folder shown the copies would land in the program's working folder.
    if (into.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg053")));
        return;
    }
    if (sources->size() > 4) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg158a")),
                                                      trFmt(QStringLiteral("msg158"), {QString::number(sources->size())}),
                                                      {DlgButton::Yes, DlgButton::No});
        if (answer != DlgButton::Yes)
            return;
    }
    // The files are counted in a window whose Cancel stops the paste after the file in hand. What
    // the watcher and the timers start meanwhile waits until the paste has ended, as it waits
    // during each check with the service: the window only paints and takes the Cancel.
    std::unique_ptr<ProgressWindow> progress = dialogs().progress(::tr(QStringLiteral("msg158a")), int(sources->size()));
    int done = 0;
    int pasted = 0;
    {
        const MainThreadGate::Wait wait;
        for (const QString& source : *sources) {
            if (progress->cancelled())
                break;
            if (pasteFile(source, into))
                ++pasted;
            progress->setDone(++done);
        }
    }
    progress.reset();
    context_.refreshTreeAndList();
    context_.refreshAfterFileCommand(folder);
    if (done < sources->size())
        showMsg(trFmt(QStringLiteral("msg743"), {QString::number(pasted), QString::number(sources->size())}));
}

bool CopyPasteRename::pasteFile(const QString& source, const QString& into)
{
    const QString name = pastedName(source);
    if (name.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg085"), {source}));
        return false;
    }
    const QString target = into + name;
    if (EngagementChecks(context_).file(target) != Engagement::Free)
        return false;
    if (taken(target)) {
        showMsg(trFmt(QStringLiteral("msg086"), {target}));
        return false;
    }
    if (!QFileInfo(source).isFile()) {
        showMsg(trFmt(QStringLiteral("msg085"), {source}));
        return false;
    }
    // QFile::copy refuses a target that appeared meanwhile, so nothing is overwritten.
    if (!QFile::copy(source, target)) {
        showMsg(trFmt(QStringLiteral("msg084"), {source}));
        return false;
    }
    const WriteResult stamped = stampModified(target, platform::clock().now());
    if (!stamped.ok)
        context_.log(QStringLiteral("The copy %1 keeps the time of %2: %3").arg(target, source, stamped.error));
    return true;
}

// ---- renaming ---------------------------------------------------------------------------------------

void CopyPasteRename::renameFile()
{
    const QString folder = context_.treeFolder();
    const QString name = context_.selectedItem();
    QString renamed;
    if (!name.isEmpty()) {
        const std::optional<QString> entered = dialogs().inputQuery(trFmt(QStringLiteral("msg031"), {name}),
                                                                    ::tr(QStringLiteral("msg031a")), name);
        if (entered)
            renamed = renameListedFile(name, *entered);
    }
    context_.refreshAfterFileCommand(folder);
    if (!renamed.isEmpty() && platform::withTrailingSlash(QFileInfo(renamed).path()) == context_.listFolder())
        context_.selectListedFile(QFileInfo(renamed).fileName());
}

QString CopyPasteRename::renameListedFile(const QString& name, const QString& entered)
{
    // A name of blanks only, or none, would give a file nobody can tell or type: asked for again.
    if (QFileInfo(withFolderSeparators(entered)).fileName().trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg062")));
        return {};
    }
    const QString folder = context_.listFolder();
    const QString oldPath = folder + name;
    const QString newPath = folder + withFolderSeparators(entered);
    if (EngagementChecks(context_).file(oldPath) != Engagement::Free)
        return {};
    // The name offered unchanged: also a name holding "\" stays where it is.
    if (entered == name || newPath == oldPath)
        return {};
    const QString error = renameWithoutReplacing(oldPath, newPath);
    if (!error.isEmpty()) {
        showMsg(trFmt(QStringLiteral("msg028"), {error}));
        return {};
    }
    FileNotes notes(context_);
    notes.followRename(oldPath, newPath);
    notes.renameReposFile(oldPath, newPath);
    return newPath;
}

bool CopyPasteRename::holdsFolder(const QString& outer, const QString& inner)
{
    const auto within = [](const QString& above, const QString& below) {
        return platform::withTrailingSlash(QDir::cleanPath(below))
            .startsWith(platform::withTrailingSlash(QDir::cleanPath(above)));
    };
    if (within(outer, inner))
        return true;
    const QString realOuter = QFileInfo(outer).canonicalFilePath();
    const QString realInner = QFileInfo(inner).canonicalFilePath();
    return !realOuter.isEmpty() && !realInner.isEmpty() && within(realOuter, realInner);
}

QString CopyPasteRename::folderTarget(const QString& folder, const QString& typed)
{
    if (QDir::isAbsolutePath(typed))
        return QDir::cleanPath(typed);
    const QString parent = QFileInfo(QDir::cleanPath(folder)).path();
    return QDir::cleanPath(QDir(parent).absoluteFilePath(typed));
}

void CopyPasteRename::renameFolder()
{
    const QString folder = context_.treeFolder();
    if (folder.isEmpty()) {
        context_.refreshAfterFileCommand(QString());
        return;
    }
    if (taken(folder + QStringLiteral(".git"))) {
        showMsg(::tr(QStringLiteral("msg026")));
        return;
    }
    const QString dataFolder = context_.settings().workFolderRoot;
    if (holdsFolder(folder, dataFolder)) {
        context_.log(QStringLiteral("Not renamed: the folder %1 is the data folder %2 or holds it, and the client "
                                    "watches the data folder.")
                         .arg(folder, dataFolder));
        showMsg(::tr(QStringLiteral("msg660")));
        return;
    }
    const std::optional<QString> typed =
        dialogs().inputQuery(::tr(QStringLiteral("msg031b")), ::tr(QStringLiteral("msg031c")), folder);
    if (typed) {
        const QString from = QDir::cleanPath(folder);
        const QString to = folderTarget(folder, *typed);
        if (to != from) {
            // QDir::rename would replace an empty folder of that name.
            if (!taken(to) && QDir().rename(from, to))
                context_.selectTreeFolder(dataFolder);
            else
                showMsg(::tr(QStringLiteral("msg027")));
        }
    }
    context_.refreshAfterFileCommand(QString());
}
