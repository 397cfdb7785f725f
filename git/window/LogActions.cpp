// The main window's log: the Log page it writes to, the Git area's context the page's commands
// reach the window through, and the lines held back while a burst of file events is drawn or a
// commit history goes in.
#include "core/window/TForm1.h"

#include "git/CommitHistoryLoader.h"
#include "git/window/FormGitContext.h"
#include "git/window/LogAppend.h"
#include "git/window/LogPage.h"
#include "workfolder/window/PaintPacer.h"
#include "workfolder/window/WorkPage.h"

#include <QTabWidget>

void TForm1::makeLogPage()
{
    gitContext_ = std::make_unique<FormGitContext>(*this);
    logPage_ = new LogPage(*gitContext_, *events_);
    PageControl1->addTab(logPage_, QStringLiteral("Log"));
}

void TForm1::logLine(const QString& line)
{
    if ((workPage_ && workPage_->eventPaints && workPage_->eventPaints->holding()) || historyLoading()) {
        heldLogLines_.append(line);
        return;
    }
    logLarge(line);
}

void TForm1::logLarge(QString text)
{
    if (historyLoading()) {
        heldLogLines_.append(std::move(text));
        return;
    }
    flushHeldLog();
    if (logPage_)
        logPage_->append(std::move(text));
}

void TForm1::logOutput(QString lines)
{
    if (historyLoading()) {
        heldLogLines_.append(std::move(lines));
        return;
    }
    flushHeldLog();
    // What arrived while the log took the entry before comes as one: a fast script's output in
    // entries of megabytes, whose lines the log groups as it groups a large entry's.
    if (logPage_)
        logPage_->append(std::move(lines), streamedPieceChars);
}

bool TForm1::historyLoading() const
{
    return gitContext_ && gitContext_->historyLoader().loading();
}

void TForm1::flushHeldLog()
{
    if (heldLogLines_.isEmpty() || historyLoading())
        return;
    // One entry of many lines reads in the log as the lines one after another.
    QString lines = heldLogLines_.join(QLatin1Char('\n'));
    heldLogLines_.clear();
    if (logPage_)
        logPage_->append(std::move(lines));
}
