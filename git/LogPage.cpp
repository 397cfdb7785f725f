// The Log page's handlers: the commit history, what a selection in the log picks, the signature
// check, saving, clearing and restoring the log, and the revert of the whole repository. The logic
// lives in LogPageCommands and RevertCommands, which reach the window through its Git context.
#include "core/TForm1.h"

#include "core/AppException.h"
#include "git/FormGitContext.h"
#include "git/LogPageCommands.h"
#include "git/RevertCommands.h"

#include <QAction>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolButton>

void TForm1::wireLogPage()
{
    bindAction(gitCommitHistory, &TForm1::gitCommitHistoryExecute);
    const auto click = [this](QToolButton* button, void (TForm1::*method)()) {
        connect(button, &QToolButton::clicked, this, [this, method] { guarded([&] { (this->*method)(); }); });
    };
    click(chkId, &TForm1::chkIdClick);
    click(revertVersion, &TForm1::revertVersionClick);
    click(saveLogBtn, &TForm1::saveLogBtnClick);
    click(clrLogBtn, &TForm1::clrLogBtnClick);
    // A tool button reports no right-button click, so the release itself is watched.
    onEvent(clrLogBtn, QEvent::MouseButtonRelease, [this](QEvent* event) {
        clrLogBtnMouseUp(static_cast<QMouseEvent*>(event));
        return false;
    });
    // The editor takes its mouse events on its viewport.
    onEvent(MemoLog->viewport(), QEvent::MouseButtonRelease, [this](QEvent*) {
        MemoLogMouseUp();
        return false;
    });
}

void TForm1::gitCommitHistoryExecute() { LogPageCommands(*gitContext_).showCommitHistory(); }
void TForm1::MemoLogMouseUp() { LogPageCommands(*gitContext_).selectionReleased(); }
void TForm1::chkIdClick() { LogPageCommands(*gitContext_).checkSignature(); }
void TForm1::revertVersionClick() { RevertCommands(*gitContext_).revertVersion(); }
void TForm1::saveLogBtnClick() { LogPageCommands(*gitContext_).saveLog(); }
void TForm1::clrLogBtnClick() { LogPageCommands(*gitContext_).clearLog(); }

void TForm1::clrLogBtnMouseUp(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        LogPageCommands(*gitContext_).restoreLog();
}
