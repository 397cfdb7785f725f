#include "git/LogPageUi.h"

#include "core/NamedComponent.h"
#include "git/LogAppend.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

void LogPageUi::buildLogPage(QTabWidget* pages)
{
    tsLog = makeNamed<QWidget>("tsLog");
    tsLog->setToolTip(QStringLiteral("This page logs output (errors/etc) due to the work you do"));
    auto* layout = new QVBoxLayout(tsLog);
    layout->setContentsMargins(0, 0, 0, 0);

    Panel3 = makeNamed<QFrame>("Panel3", tsLog);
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

    MemoLog = makeNamed<QPlainTextEdit>("MemoLog", tsLog);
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

    pages->addTab(tsLog, QStringLiteral("Log"));
}
