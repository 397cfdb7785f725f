/*
 * Links the Git commands to the main window. Most methods pass straight on to TForm1's own methods
 * or widgets. The rest work the log editor: commit-history pieces from historyLoader_ are appended
 * as large entries, and lines the form holds back are flushed before the log is read or replaced,
 * and after each history finishes loading.
 */
#include "git/FormGitContext.h"

#include "git/LogAppend.h"
#include "git/TForm2.h"
#include "workfolder/EngagementChecks.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeView>

RepoLocation FormGitContext::findRepoOfPath(const QString& path)
{
    return form_.findRepoOfPath(path);
}

bool FormGitContext::checkPrePushHook(bool tell)
{
    return form_.checkPrePushHook(tell);
}

void FormGitContext::rememberOrgName(const QString& code)
{
    // The organisation code is stored through the form's list of organisation names.
    form_.saveOrgNames(code);
}

void FormGitContext::setCurrentFolderCaption(const QString& folder)
{
    form_.setCurrentFolderCaption(folder);
}

QString FormGitContext::selectedFolder() const
{
    return form_.selectedFolder();
}

void FormGitContext::selectTreeFolder(const QString& folder)
{
    form_.selectTreeFolder(folder);
}

void FormGitContext::refreshTreeAndList()
{
    form_.refreshTreeAndList();
}

void FormGitContext::gotoWatch()
{
    form_.gotoWatchExecute();
}

void FormGitContext::reselectTreeFolder()
{
    // The tree is repainted at once, then the form runs the same handling as when the application
    // is activated again.
    form_.ShellTreeView1->repaint();
    form_.onAppActivate();
}

void FormGitContext::rootTreeAtDrive()
{
    form_.rootTreeAtDrive();
}

void FormGitContext::startDirectoryWatcher()
{
    form_.startDirectoryWatcher();
}

bool FormGitContext::checkReposEngagement(const QString& repoName)
{
    // A new check is built for each call from the form's current work context.
    return EngagementChecks(form_.workContext()).repositoryFree(repoName);
}

bool FormGitContext::refuseWhileBatchRuns()
{
    return form_.refuseWhileBatchRuns();
}

void FormGitContext::runBatch(const QString& script, const QString& argument, const QString& repoName, BatchEnd end)
{
    form_.RunExeBatch(script, argument, repoName, end);
}

std::optional<CommitTexts> FormGitContext::askCommitTexts(const QString& offeredDescription)
{
    // A new window is made for each question, and its answer is passed back unchanged.
    return addCommitPushWindow(*this, &form_).ask(offeredDescription);
}

void FormGitContext::pushShortly(const QString& title, const QString& description)
{
    // The texts go into the window first, so that they are in place when the push starts.
    addCommitPushWindow(*this, &form_).preset(title, description);
    form_.doPushImmediately();
}

QString FormGitContext::listFolder() const
{
    return form_.listFolder();
}

QStringList FormGitContext::selectedFileNames() const
{
    return form_.selectedFileNames();
}

QString FormGitContext::selectedItem() const
{
    return form_.selectedItem();
}

FormGitContext::FormGitContext(TForm1& form) : FormAreaContext(form)
{
    // What was logged while a history went in follows it.
    QObject::connect(&historyLoader_, &CommitHistoryLoader::loaded, &historyLoader_, [this] { form_.flushHeldLog(); });
}

void FormGitContext::logHistoryLines(QString lines)
{
    // Without a log editor the lines are dropped.
    if (lines.isEmpty() || !form_.MemoLog)
        return;
    // Grouped as a large entry whatever its size: a history has many short lines.
    const qsizetype pieceSize = qMin(lines.size(), logPieceChars);
    appendLogEntry(*form_.MemoLog, std::move(lines), pieceSize);
}

void FormGitContext::showLogPage()
{
    form_.PageControl1->setCurrentWidget(form_.tsLog);
}

QString FormGitContext::logText() const
{
    // Held lines are flushed first, so the text returned includes them.
    form_.flushHeldLog();
    return form_.MemoLog->toPlainText();
}

void FormGitContext::setLogText(const QString& text)
{
    form_.flushHeldLog(); // lines logged before the text is replaced go with it
    form_.MemoLog->setPlainText(text);
}

QString FormGitContext::logSelection() const
{
    // The editor gives the line breaks inside a selection as paragraph separators.
    QString text = form_.MemoLog->textCursor().selectedText();
    // Without this, pickFromLog's test for '\n' would never see a multi-line selection and would
    // accept it as one line.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void FormGitContext::clearLogSelection()
{
    QTextCursor cursor = form_.MemoLog->textCursor();
    // textCursor returns a copy, so the cleared cursor must be set back for the change to take
    // effect.
    cursor.clearSelection();
    form_.MemoLog->setTextCursor(cursor);
}

void FormGitContext::showRevertVersion(bool shown)
{
    form_.revertVersion->setVisible(shown);
}

void FormGitContext::showCheckSignature(bool shown)
{
    form_.chkId->setVisible(shown);
}

void FormGitContext::repaintMainWindow()
{
    form_.repaint();
    // Pending paint events are handled while user input stays queued, so clicks cannot start
    // anything in the middle of the current work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
