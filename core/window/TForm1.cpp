#include "core/window/TForm1.h"

#include "admin/AdminContext.h"
#include "admin/OrgCodeHost.h"
#include "admin/ReportsContext.h"
#include "core/AppBrowserLauncher.h"
#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/window/EventHooks.h"
#include "core/window/InfoPage.h"
#include "core/window/MainActions.h"
#include "core/MainThreadGate.h"
#include "widgets/NamedComponent.h"
#include "core/window/StayOnTop.h"
#include "git/GitContext.h"
#include "workfolder/FileContext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

TForm1* Form1 = nullptr;

void restoreHelpTopic()
{
    if (Form1 && !savedHelpTopic.isEmpty())
        Form1->editableSession().helpTopic = savedHelpTopic;
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    resize(1000, 700);
    events_ = new EventHooks(this);
    actions_ = std::make_unique<MainActions>(this);

    // Each area builds its own components: the window's frame here, the pages in their folders.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    setCentralWidget(central);
    auto* topRow = new QHBoxLayout;
    currFolder = makeNamed<QLabel>("currFolder", central);
    currFolder->setCursor(Qt::PointingHandCursor);
    currFolder->setTextFormat(Qt::PlainText);
    FileDateTime = makeNamed<QLabel>("FileDateTime", central);
    FileDateTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FileDateTime->setTextFormat(Qt::PlainText);
    FileDateTime->setToolTip(QStringLiteral("Date and time of selected file"));
    topRow->addWidget(currFolder, 1);
    topRow->addWidget(FileDateTime);
    column->addLayout(topRow);
    PageControl1 = makeNamed<QTabWidget>("PageControl1", central);
    column->addWidget(PageControl1, 1);
    makeWorkPage();
    makeManagePage();
    makeLogPage();
    infoPage_ = new InfoPage(*events_, [this](const QString& line) { logLine(line); });
    PageControl1->addTab(infoPage_, QStringLiteral("Info"));
    bottomBar_ = new BottomBar(settings_, *events_, central);
    column->addWidget(bottomBar_);

    // Each area connects its own handlers; actions left without one are hidden at start.
    wireSessionHandlers();
    wireLocalServer();
    wireWorkPage();
    wireGitActions();
    wireManagePage();
    wireTools();
    wireHelpTopics();
    wireTerminationSignals();
    connect(bottomBar_->onTop, &QCheckBox::toggled, this, [this] { guarded([this] { onTopChange(); }); });
}

TForm1::~TForm1()
{
    FormDestroy();
    stopBatchRun(); // also when the start-up never ran: no script may outlive its window
    // The children outlive this object's members: their destruction must not reach the handlers.
    events_->clear();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::bindAction(QAction* action, void (TForm1::*handler)())
{
    actions_->bind(action, [this, handler] { (this->*handler)(); });
}

void TForm1::onTopChange()
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, bottomBar_->onTop->isChecked());
    if (visible)
        show(); // changing the flags hides the window
}

void TForm1::onEvent(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler)
{
    events_->on(watched, type, std::move(handler));
}

bool TForm1::loggedIn() const
{
    return bottomBar_->usernameEdit->isReadOnly();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A shutdown without questions (a signal from the system) has ended the session already and
    // asked the loop to end; the application's quit then closes every window, this one too. Asking
    // now would put a question to nobody and, refused, keep a logged-out process alive.
    if (destroyed_) {
        event->accept();
        return;
    }
    if (MainThreadGate::busy()) {
        // A service call is waiting: the close is asked again once it has returned.
        event->ignore();
        MainThreadGate::run([self = QPointer<TForm1>(this)] {
            if (self)
                self->close();
        });
        return;
    }
    bool granted = false;
    guarded([&] { granted = FormCloseQuery(); });
    if (!granted) {
        event->ignore();
        return;
    }
    event->accept();
    guarded([&] { FormClose(); });
    emit closeGranted();
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded([&] { FormActivate(); });
    QMainWindow::changeEvent(event);
}
