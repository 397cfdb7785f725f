/*
 * Builds the bar's controls in two rows, then hooks their mouse events through the shared
 * EventHooks. The build comes first because the wiring needs the pointers it creates. The password
 * field flips its echo on a double click and asks for a reset email on a right-button release. The
 * credits label refreshes on a left click. A double click on the status bar hides it, and one on
 * the bar shows it again.
 */
#include "core/window/BottomBar.h"

#include "core/Credits.h"
#include "core/window/EventHooks.h"
#include "core/LoginLogic.h"
#include "widgets/NamedComponent.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

BottomBar::BottomBar(const SettingsValues& settings, EventHooks& events, QWidget* parent)
    : QFrame(parent), settings_(settings)
{
    // The help topic that follows the mouse over the bar goes by this name.
    setObjectName(QStringLiteral("Panel1"));
    setFrameShape(QFrame::NoFrame);
    build();
    wire(events);
}

void BottomBar::build()
{
    // The status bar has a row of its own below the controls: beside them it would squeeze the
    // identity and password fields and cut the hints off.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    rows->addLayout(row);

    org = makeNamed<QLabel>("org", this);
    // Plain text, so a code holding angle brackets shows as written and not as markup.
    org->setTextFormat(Qt::PlainText);
    StatusBar1 = makeNamed<QStatusBar>("StatusBar1", this);
    StatusBar1->setSizeGripEnabled(false);
    batchStatus = makeNamed<QLabel>("batchStatus", this);
    batchStatus->setTextFormat(Qt::PlainText);
    batchStatus->hide();
    onTop = makeNamed<QCheckBox>("onTop", QStringLiteral("Up"), this);
    onTop->hide();
    dataFolderBtn = makeNamed<QToolButton>("dataFolderBtn", this);
    dataFolderBtn->setText(QStringLiteral("Data"));
    dataFolderBtn->setToolTip(QStringLiteral("Go to the data folder root (acts are watched from here)"));
    usernameEdit = makeNamed<QLineEdit>("usernameEdit", this);
    usernameEdit->setPlaceholderText(QStringLiteral("Identity"));
    usernameEdit->setToolTip(QStringLiteral("Once session starts, this identity becomes hidden and readonly"));
    passwordEdit = makeNamed<QLineEdit>("passwordEdit", this);
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordEdit->setPlaceholderText(QStringLiteral("Password"));
    passwordEdit->setToolTip(
        QStringLiteral("Once session starts, password becomes readonly. Right click to reset password"));
    ButtonStartStop = makeNamed<QToolButton>("ButtonStartStop", this);
    ButtonStartStop->setText(QStringLiteral("Login"));
    // "0000" stays until a refresh fills in the balance; the label is hidden until then.
    creditsval = makeNamed<QLabel>("creditsval", QStringLiteral("0000"), this);
    creditsval->setStyleSheet(QStringLiteral("color: red;"));
    creditsval->setCursor(Qt::PointingHandCursor);
    creditsval->setToolTip(QStringLiteral("Available credits. Click to refresh."));
    creditsval->hide();
    search = makeNamed<QPushButton>("search", QStringLiteral("Search"), this);
    emptyPopUp = makeNamed<QMenu>("emptyPopUp", this);

    row->addWidget(org);
    row->addWidget(onTop);
    row->addWidget(search);
    row->addWidget(dataFolderBtn);
    row->addWidget(usernameEdit);
    row->addWidget(passwordEdit);
    row->addWidget(ButtonStartStop);
    row->addWidget(creditsval);
    // The running script's line stays beside the hints, also while the member has them hidden.
    auto* statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    // A stretch of 1 gives the status bar all the spare width, while the script label keeps only
    // its own size.
    statusRow->addWidget(StatusBar1, 1);
    statusRow->addWidget(batchStatus);
    rows->addLayout(statusRow);
}

void BottomBar::wire(EventHooks& events)
{
    // Returning false lets the field still handle the double click in its usual way after the echo
    // flips.
    events.on(passwordEdit, QEvent::MouseButtonDblClick, [this](QEvent*) {
        passwordEditDblClick();
        return false;
    });
    // Only the right button's release asks for a reset. Every release still reaches the field,
    // because the handler returns false.
    events.on(passwordEdit, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            passwordEditMouseUp();
        return false;
    });
    // A right click asks for a password reset; no edit menu opens there.
    passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Only a left release is consumed; releases of other buttons pass on to the label untouched.
    events.on(creditsval, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        creditsvalClick();
        return true;
    });
    // The double click is consumed so it does not travel on to the bar itself, whose own
    // double-click handler would show the status bar again at once.
    events.on(StatusBar1, QEvent::MouseButtonDblClick, [this](QEvent*) {
        StatusBar1DblClick();
        return true;
    });
    events.on(this, QEvent::MouseButtonDblClick, [this](QEvent*) {
        Panel1DblClick();
        return true;
    });
}

void BottomBar::passwordEditDblClick()
{
    // While the field is read-only during a session, a double click only hides the password again.
    // Otherwise it flips between dots and clear text.
    if (passwordEdit->isReadOnly())
        passwordEdit->setEchoMode(QLineEdit::Password);
    else
        passwordEdit->setEchoMode(passwordEdit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                   : QLineEdit::Password);
}

void BottomBar::passwordEditMouseUp()
{
    requestPasswordResetEmail(settings_.systemApiUrl, QStringLiteral("Get a reset password email"),
                              QStringLiteral("Registered email address:"));
    // Sets the same policy again as wire does, so a right click here still never opens an edit
    // menu after the reset request.
    passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
}

void BottomBar::creditsvalClick()
{
    refreshCreditBalance();
}

void BottomBar::StatusBar1DblClick()
{
    StatusBar1->hide();
}

void BottomBar::Panel1DblClick()
{
    StatusBar1->show();
}
