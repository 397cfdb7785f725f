#include "core/TForm1.h"

#include "admin/FormAdminContext.h"
#include "admin/FormReportsContext.h"
#include "core/AppBrowserLauncher.h"
#include "core/AppException.h"
#include "core/ContextHelp.h"
#include "core/MainThreadGate.h"
#include "core/NamedComponent.h"
#include "core/StayOnTop.h"
#include "git/BatchRunner.h"
#include "git/FormGitContext.h"
#include "git/LogAppend.h"
#include "tools/FormToolsContext.h"
#include "tools/TForm6.h"
#include "tools/ThtmlViewHelper.h"
#include "workfolder/FileContext.h"
#include "workfolder/PaintPacer.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QToolButton>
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

    // Each area builds its own components: the window's frame here, the pages in their folders.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    setCentralWidget(central);
    column->addLayout(buildTopRow(central));
    PageControl1 = makeNamed<QTabWidget>("PageControl1", central);
    column->addWidget(PageControl1, 1);
    buildWorkPage(PageControl1);
    buildManagePage(PageControl1);
    buildLogPage(PageControl1);
    buildInfoPage(PageControl1, this);
    buildBottomBar(central, buildToolButtons(), this);
    column->addWidget(Panel1);
    buildActions(this);
    buildMenus(this);
    buildTimers(this);
    setUnsetMan->setDefaultAction(setunsetmanager);

    // Each area connects its own handlers; actions left without one are hidden at start.
    wireSessionHandlers();
    wireLocalServer();
    wireWorkPage();
    wireGitActions();
    wireLogPage();
    wireLocksAndEngagements();
    wireFileOperations();
    wireManagePage();
    wireFileNotes();
    wireCopyPasteRename();
    wireTools();
    wireReports();
    wireStartPage();
    wireHelpTopics();
    wireTerminationSignals();
    connect(onTop, &QCheckBox::toggled, this, [this] { guarded([this] { onTopChange(); }); });
}

TForm1::~TForm1()
{
    FormDestroy();
    stopBatchRun(); // also when the start-up never ran: no script may outlive its window
    // The children outlive this object's members: their destruction must not reach the handler table.
    for (auto it = eventHandlers_.cbegin(); it != eventHandlers_.cend(); ++it)
        disconnect(it.key(), &QObject::destroyed, this, nullptr);
    eventHandlers_.clear();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::bindAction(QAction* action, void (TForm1::*handler)())
{
    boundActions_.append(action);
    connect(action, &QAction::triggered, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
}

void TForm1::onTopChange()
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop->isChecked());
    if (visible)
        show(); // changing the flags hides the window
}

void TForm1::onEvent(QObject* watched, QEvent::Type type, std::function<bool(QEvent*)> handler)
{
    if (!eventHandlers_.contains(watched)) {
        // The window filters the whole application (tool tips too); a filter on the object as well
        // would hand each event that goes on to the object to its handler a second time.
        QCoreApplication::instance()->installEventFilter(this);
        connect(watched, &QObject::destroyed, this, [this, watched] { eventHandlers_.remove(watched); });
    }
    eventHandlers_[watched].insert(static_cast<int>(type), std::move(handler));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    const auto forObject = eventHandlers_.constFind(watched);
    if (forObject != eventHandlers_.constEnd()) {
        const auto handler = forObject->constFind(static_cast<int>(event->type()));
        if (handler != forObject->constEnd()) {
            bool consumed = false;
            const auto call = *handler; // the handler may replace itself while it runs
            guarded([&] { consumed = call(event); });
            if (consumed)
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::logLine(const QString& line)
{
    if ((eventPaints && eventPaints->holding()) || historyLoading()) {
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
    if (MemoLog)
        appendLogEntry(*MemoLog, std::move(text));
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
    if (MemoLog)
        appendLogEntry(*MemoLog, std::move(lines));
}

bool TForm1::loggedIn() const
{
    return usernameEdit->isReadOnly();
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
