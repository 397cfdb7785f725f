#include "git/window/LogPage.h"

#include "core/AppException.h"
#include "core/window/EventHooks.h"
#include "widgets/NamedComponent.h"
#include "git/window/LogAppend.h"
#include "git/LogPageCommands.h"
#include "git/RevertCommands.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

LogPage::LogPage(GitContext& context, EventHooks& events, QWidget* parent) : QWidget(parent), context_(context)
{
    setObjectName(QStringLiteral("tsLog"));
    setToolTip(QStringLiteral("This page logs output (errors/etc) due to the work you do"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel3 = makeNamed<QFrame>("Panel3", this);
    Panel3->setFrameShape(QFrame::NoFrame);
    auto* buttons = new QHBoxLayout(Panel3);
    buttons->setContentsMargins(2, 2, 2, 2);
    clrLogBtn = makeNamed<QToolButton>("clrLogBtn", Panel3);
    clrLogBtn->setText(QStringLiteral("Clear"));
    clrLogBtn->setToolTip(QStringLiteral("Clear the log. Right-mouse button click will restore the cleared log"));
    chkId = makeNamed<QToolButton>("chkId", Panel3);
    chkId->setText(QStringLiteral("Check ID"));
    chkId->setToolTip(QStringLiteral("Check the signature of the user who pushed a commit"));
    chkId->hide();
    revertVersion = makeNamed<QToolButton>("revertVersion", Panel3);
    revertVersion->setText(QStringLiteral("Revert to selected version"));
    revertVersion->setToolTip(QStringLiteral("Revert the repository to the version indicated by this ID"));
    revertVersion->hide();
    saveLogBtn = makeNamed<QToolButton>("saveLogBtn", Panel3);
    saveLogBtn->setText(QStringLiteral("Save"));
    saveLogBtn->setToolTip(QStringLiteral("Save the log to a text file"));
    buttons->addWidget(clrLogBtn);
    buttons->addWidget(chkId);
    buttons->addWidget(revertVersion);
    buttons->addStretch(1);
    buttons->addWidget(saveLogBtn);

    MemoLog = makeNamed<QPlainTextEdit>("MemoLog", this);
    MemoLog->setReadOnly(true);
    // Nobody undoes the log, and an undo record of every line of a large script output costs
    // more than the text itself.
    MemoLog->setUndoRedoEnabled(false);
    // A scroll bar that appears when the log fills narrows the text, and a text width that changes
    // lays out every line of the log again.
    MemoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The selection that picks a commit id stays visible while the member presses a button.
    QPalette palette = MemoLog->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    MemoLog->setPalette(palette);
    MemoLog->setToolTip(QStringLiteral("This is readonly. You can use the buttons above to clear and save the log"));
    deferLayoutWhileHidden(*MemoLog);
    layout->addWidget(Panel3);
    layout->addWidget(MemoLog, 1);

    wire(events);
}

void LogPage::wire(EventHooks& events)
{
    const auto click = [this](QToolButton* button, void (LogPage::*method)()) {
        connect(button, &QToolButton::clicked, this, [this, method] { guarded([&] { (this->*method)(); }); });
    };
    click(chkId, &LogPage::chkIdClick);
    click(revertVersion, &LogPage::revertVersionClick);
    click(saveLogBtn, &LogPage::saveLogBtnClick);
    click(clrLogBtn, &LogPage::clrLogBtnClick);
    // A tool button reports no right-button click, so the release itself is watched.
    events.on(clrLogBtn, QEvent::MouseButtonRelease, [this](QEvent* event) {
        clrLogBtnMouseUp(static_cast<QMouseEvent*>(event));
        return false;
    });
    // The editor takes its mouse events on its viewport.
    events.on(MemoLog->viewport(), QEvent::MouseButtonRelease, [this](QEvent*) {
        MemoLogMouseUp();
        return false;
    });
}

void LogPage::append(QString entry, qsizetype pieceSize)
{
    appendLogEntry(*MemoLog, std::move(entry), pieceSize);
}

QString LogPage::text() const
{
    return MemoLog->toPlainText();
}

void LogPage::setText(const QString& text)
{
    MemoLog->setPlainText(text);
}

QString LogPage::selection() const
{
    // The editor gives the line breaks inside a selection as paragraph separators.
    QString text = MemoLog->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void LogPage::clearSelection()
{
    QTextCursor cursor = MemoLog->textCursor();
    cursor.clearSelection();
    MemoLog->setTextCursor(cursor);
}

void LogPage::showRevertVersion(bool shown)
{
    revertVersion->setVisible(shown);
}

void LogPage::showCheckSignature(bool shown)
{
    chkId->setVisible(shown);
}

void LogPage::MemoLogMouseUp() { LogPageCommands(context_).selectionReleased(); }
void LogPage::chkIdClick() { LogPageCommands(context_).checkSignature(); }
void LogPage::revertVersionClick() { RevertCommands(context_).revertVersion(); }
void LogPage::saveLogBtnClick() { LogPageCommands(context_).saveLog(); }
void LogPage::clrLogBtnClick() { LogPageCommands(context_).clearLog(); }

void LogPage::clrLogBtnMouseUp(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        LogPageCommands(context_).restoreLog();
}
