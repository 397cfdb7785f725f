/*
 * Passes each request of the Git area and of the add-commit-push window on to the part of the main
 * window that holds what it needs: the repository model, the work page's folder tree and file
 * list, the Git script runner, the Log page and the add-commit-push window. Most methods are a
 * single call. The log readers and writers first let out the lines the window held back, so that
 * text read or replaced includes them. The constructor lets them out once a commit history has
 * finished loading.
 */
#include "git/window/FormGitContext.h"

#include "git/window/GitRuns.h"
#include "git/window/LogAppend.h"
#include "git/window/LogPage.h"
#include "git/window/TForm2.h"
#include "workfolder/EngagementChecks.h"
#include "workfolder/window/WorkPage.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTreeView>

RepoLocation FormGitContext::findRepoOfPath(const QString& path)
{
    return form_.repoModel().findRepoOfPath(path);
}

bool FormGitContext::checkPrePushHook(bool tell)
{
    return form_.repoModel().checkPrePushHook(tell);
}

void FormGitContext::rememberOrgName(const QString& code)
{
    form_.saveOrgNames(code);
}

void FormGitContext::setCurrentFolderCaption(const QString& folder)
{
    form_.workPage().setCurrentFolderCaption(folder);
}

QString FormGitContext::selectedFolder() const
{
    return form_.gitRuns().selectedFolder();
}

void FormGitContext::selectTreeFolder(const QString& folder)
{
    form_.workPage().selectTreeFolder(folder);
}

void FormGitContext::refreshTreeAndList()
{
    form_.workPage().refreshTreeAndList();
}

void FormGitContext::gotoWatch()
{
    form_.workPage().gotoWatchExecute();
}

// Repaints the folder tree at once, then runs the work page's handling of the application becoming
// active.
void FormGitContext::reselectTreeFolder()
{
    form_.workPage().ShellTreeView1->repaint();
    form_.workPage().onAppActivate();
}

void FormGitContext::rootTreeAtDrive()
{
    form_.gitRuns().rootTreeAtDrive();
}

void FormGitContext::startDirectoryWatcher()
{
    form_.workPage().startDirectoryWatcher();
}

// Each call builds a fresh EngagementChecks over the window's work context, so nothing is kept
// from one check to the next.
bool FormGitContext::checkReposEngagement(const QString& repoName)
{
    return EngagementChecks(form_.workContext()).repositoryFree(repoName);
}

bool FormGitContext::refuseWhileBatchRuns()
{
    return form_.gitRuns().refuseWhileBatchRuns();
}

void FormGitContext::runBatch(const QString& script, const QString& argument, const QString& repoName, BatchEnd end)
{
    form_.gitRuns().RunExeBatch(script, argument, repoName, end);
}

// The add-commit-push window is owned by the main window and made with this host on first use; the
// asking is left to it.
std::optional<CommitTexts> FormGitContext::askCommitTexts(const QString& offeredDescription)
{
    return addCommitPushWindow(*this, &form_).ask(offeredDescription);
}

void FormGitContext::pushShortly(const QString& title, const QString& description)
{
    // The texts go into the window first, because the push that the timer starts later runs
    // add-commit-push on what the window already holds. This call returns before that push runs.
    addCommitPushWindow(*this, &form_).preset(title, description);
    form_.gitRuns().doPushImmediately();
}

QString FormGitContext::listFolder() const
{
    return form_.workPage().listFolder();
}

QStringList FormGitContext::selectedFileNames() const
{
    return form_.workPage().selectedFileNames();
}

QString FormGitContext::selectedItem() const
{
    return form_.workPage().selectedItem();
}

FormGitContext::FormGitContext(TForm1& form) : FormAreaContext(form)
{
    // What was logged while a history went in follows it.
    QObject::connect(&historyLoader_, &CommitHistoryLoader::loaded, &historyLoader_, [this] { form_.flushHeldLog(); });
}

void FormGitContext::logHistoryLines(QString lines)
{
    QPlainTextEdit* log = form_.logPage().MemoLog;
    // Nothing is added when there are no lines or the Log page has no memo.
    if (lines.isEmpty() || !log)
        return;
    // Grouped as a large entry whatever its size: a history has many short lines.
    const qsizetype pieceSize = qMin(lines.size(), logPieceChars);
    appendLogEntry(*log, std::move(lines), pieceSize);
}

void FormGitContext::showLogPage()
{
    form_.PageControl1->setCurrentWidget(&form_.logPage());
}

QString FormGitContext::logText() const
{
    form_.flushHeldLog();
    return form_.logPage().text();
}

void FormGitContext::setLogText(const QString& text)
{
    // If the lines were not flushed first, they would be appended after the new text instead of
    // being replaced with the old.
    form_.flushHeldLog(); // lines logged before the text is replaced go with it
    form_.logPage().setText(text);
}

QString FormGitContext::logSelection() const
{
    return form_.logPage().selection();
}

void FormGitContext::clearLogSelection()
{
    form_.logPage().clearSelection();
}

void FormGitContext::showRevertVersion(bool shown)
{
    form_.logPage().showRevertVersion(shown);
}

void FormGitContext::showCheckSignature(bool shown)
{
    form_.logPage().showCheckSignature(shown);
}

void FormGitContext::repaintMainWindow()
{
    form_.repaint();
    // User input is left out, so the repaint shows during a long step without clicks or keys being
    // handled in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
