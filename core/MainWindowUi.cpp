#include "core/MainWindowUi.h"

#include "core/NamedComponent.h"
#include "core/TimerIntervals.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QHBoxLayout* MainWindowUi::buildTopRow(QWidget* parent)
{
    auto* row = new QHBoxLayout;
    currFolder = makeNamed<QLabel>("currFolder", parent);
    currFolder->setCursor(Qt::PointingHandCursor);
    currFolder->setTextFormat(Qt::PlainText);
    FileDateTime = makeNamed<QLabel>("FileDateTime", parent);
    FileDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FileDateTime->setTextFormat(Qt::PlainText);
    FileDateTime->setToolTip(QStringLiteral("Date and time of selected file"));
    row->addWidget(currFolder, 1);
    row->addWidget(FileDateTime);
    return row;
}

void MainWindowUi::buildBottomBar(QWidget* parent, QWidget* toolButtons, QWidget* owner)
{
    Panel1 = makeNamed<QFrame>("Panel1", parent);
    Panel1->setFrameShape(QFrame::NoFrame);
    // The status bar has a row of its own below the controls: beside them it would squeeze the
    // identity and password fields and cut the hints off.
    auto* rows = new QVBoxLayout(Panel1);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(row);

    org = makeNamed<QLabel>("org", Panel1);
    org->setTextFormat(Qt::PlainText);
    StatusBar1 = makeNamed<QStatusBar>("StatusBar1", Panel1);
    StatusBar1->setSizeGripEnabled(false);
    onTop = makeNamed<QCheckBox>("onTop", QStringLiteral("Up"), Panel1);
    onTop->hide();
    dataFolderBtn = makeNamed<QToolButton>("dataFolderBtn", Panel1);
    dataFolderBtn->setText(QStringLiteral("Data"));
    dataFolderBtn->setToolTip(QStringLiteral("Go to the data folder root (acts are watched from here)"));
    usernameEdit = makeNamed<QLineEdit>("usernameEdit", Panel1);
    usernameEdit->setPlaceholderText(QStringLiteral("Identity"));
    usernameEdit->setToolTip(QStringLiteral("Once session starts, this identity becomes hidden and readonly"));
    passwordEdit = makeNamed<QLineEdit>("passwordEdit", Panel1);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setPlaceholderText(QStringLiteral("Password"));
    passwordEdit->setToolTip(
        QStringLiteral("Once session starts, password becomes readonly. Right click to reset password"));
    ButtonStartStop = makeNamed<QToolButton>("ButtonStartStop", Panel1);
    ButtonStartStop->setText(QStringLiteral("Login"));
    creditsval = makeNamed<QLabel>("creditsval", QStringLiteral("0000"), Panel1);
    creditsval->setStyleSheet(QStringLiteral("color: red;"));
    creditsval->setCursor(Qt::PointingHandCursor);
    creditsval->setToolTip(QStringLiteral("Available credits. Click to refresh."));
    creditsval->hide();
    emptyPopUp = makeNamed<QMenu>("emptyPopUp", owner);

    row->addWidget(org);
    row->addWidget(onTop);
    toolButtons->setParent(Panel1);
    row->addWidget(toolButtons);
    row->addWidget(dataFolderBtn);
    row->addWidget(usernameEdit);
    row->addWidget(passwordEdit);
    row->addWidget(ButtonStartStop);
    row->addWidget(creditsval);
    rows->addWidget(StatusBar1);
}

void MainWindowUi::buildTimers(QObject* owner)
{
    helpTimer = makeNamed<QTimer>("helpTimer", owner);
    helpTimer->setInterval(timerIntervals().helpPollMs);
}
