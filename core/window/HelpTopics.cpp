// Context help: the topic that follows the mouse and the hints, F1 in the program's windows, and the
// help viewer that shows the pages.
#include "core/window/HelpTopics.h"

#include "admin/window/ManagePage.h"
#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/ContextHelp.h"
#include "core/HelpTopicRules.h"
#include "core/window/InfoPage.h"
#include "core/window/MainActions.h"
#include "core/window/StayOnTop.h"
#include "core/window/TForm1.h"
#include "widgets/TranslateControls.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "git/window/LogPage.h"
#include "platform/Desktop.h"
#include "tools/HelpAddresses.h"
#include "tools/HtmlView.h"
#include "tools/TForm6.h"
#include "widgets/WindowHelp.h"
#include "workfolder/window/WorkPage.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

namespace {

// The designed name of the control an object belongs to: its own, or its nearest named parent's
// (a list's viewport, a combo box's line edit).
QString controlName(const QObject* object)
{
    for (; object; object = object->parent()) {
        const QString name = object->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return QString();
}

class FormContextHelp final : public ContextHelp {
public:
    FormContextHelp(HelpTopics& help, Session& session) : help_(help), session_(session) { installContextHelp(this); }
    ~FormContextHelp() override { uninstallContextHelp(this); }

    QString helpTopic() const override { return session_.helpTopic; }
    void setHelpTopic(const QString& topic) override { session_.helpTopic = topic; }
    void showHelpTopic(const QObject* window) override { help_.helpAskedIn(window); }

private:
    HelpTopics& help_;
    Session& session_;
};

class FormHelpViewerHost final : public HelpViewerHost {
public:
    explicit FormHelpViewerHost(TForm1& form) : form_(form) {}
    QString helpSite() const override { return form_.settings().helpSite; }
    QString saasHelpSite() const override { return form_.settings().saasHelpSite; }
    QString trLanguage() const override { return form_.settings().trLanguage; }
    void repaintMainWindow() override { form_.repaint(); }

private:
    TForm1& form_;
};

// The hints, for every window of the program. A hint is taken where it arises, on the control under
// the mouse, before it travels up to the window.
class HintFilter final : public QObject {
public:
    explicit HintFilter(HelpTopics& help) : QObject(&help), help_(help) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::StatusTip)
            return false;
        guarded([&] { help_.AppHint(watched, static_cast<QStatusTipEvent*>(event)->tip()); });
        return true;
    }

private:
    HelpTopics& help_;
};

} // namespace

void TForm1::wireHelpTopics()
{
    helpTopics_ = new HelpTopics(*this, session_);
    installWindowHelp(this);
    qApp->installEventFilter(new HintFilter(*helpTopics_));
    // Every way a page comes to the front (a click, the keys, the wheel over the tabs, the program
    // itself) is a page change: the topic, the token field and the Info page follow the page shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([this] { PageControl1Change(); }); });

    // The controls whose topic is their own (or their page's) while the mouse is over them.
    const BottomBar& bar = *bottomBar_;
    for (QWidget* control : std::initializer_list<QWidget*>{currFolder, FileDateTime, bar.dataFolderBtn, bar.creditsval})
        helpTopics_->followOver(control);
    helpTopics_->followOver(infoPage_->start->viewport(), QStringLiteral("start"));
    for (QWidget* control : std::initializer_list<QWidget*>{bar.StatusBar1, bottomBar_, PageControl1, managePage_->Panel10,
                                                             managePage_->Panel11, managePage_->Panel12,
                                                             managePage_->Panel13, logPage_->Panel3})
        helpTopics_->followOver(control);
}

void TForm1::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (!page)
        return;
    bottomBar_->StatusBar1->showMessage(page->statusTip());
    session_.helpTopic = page->objectName();
    managePage_->gitlabApiToken1->setEchoMode(QLineEdit::Password);
    if (page == infoPage_)
        infoPage_->loadStartPage(settings_.infoHtml);
    FileDateTime->setVisible(page == workPage_);
}

HelpTopics::HelpTopics(TForm1& form, Session& session)
    : QObject(&form),
      form_(form),
      session_(session),
      contextHelp_(std::make_unique<FormContextHelp>(*this, session)),
      viewerHost_(std::make_unique<FormHelpViewerHost>(form))
{
}

HelpTopics::~HelpTopics() = default;

void HelpTopics::followOver(QWidget* control, const QString& name)
{
    const QString controlName = name.isEmpty() ? control->objectName() : name;
    const auto follow = [this, controlName](QEvent*) {
        const bool loggedIn = form_.bottomBar().ButtonStartStop->text() == QLatin1String("Re-login");
        if (const std::optional<QString> topic = topicOverControl(controlName, loggedIn))
            session_.helpTopic = *topic;
        return false;
    };
    form_.onEvent(control, QEvent::Enter, follow);
    form_.onEvent(control, QEvent::MouseMove, follow);
}

void HelpTopics::AppHint(QObject* control, const QString& hint)
{
    const QString name = controlName(control);
    if (!hint.isEmpty() && !name.isEmpty())
        session_.helpTopic = name;
    form_.bottomBar().StatusBar1->showMessage(hint);
    helpTopicFromActionHint();
}

void HelpTopics::helpTopicFromActionHint()
{
    QList<ActionHint> hints;
    for (const QAction* action : std::as_const(form_.actions().ActionList1))
        hints.append({action->objectName(), action->statusTip()});
    if (const std::optional<QString> action = actionForHint(form_.bottomBar().StatusBar1->currentMessage(), hints))
        session_.helpTopic = *action;
}

void HelpTopics::helpAskedIn(const QObject* window)
{
    savedHelpTopic = session_.helpTopic;
    showHelpTopic(stayOnTop && window == stayOnTop);
}

void HelpTopics::showHelpTopic(bool fromMessage)
{
    const SettingsValues& settings = form_.settings();
    if (session_.helpTopic.isEmpty() || settings.helpSite.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (fromMessage) {
        // Over a message, help means the message's own page, when one is listed for its key.
        const QString key = Translations::current().lastTranslatedKey;
        if (stayOnTop && stayOnTop->hasExtraHelp(key)) {
            session_.helpTopic = key;
            platform::desktop().openUrl(QUrl(settings.helpSite + key));
        }
        return;
    }
    showHelpPage(settings.helpSite, session_.helpTopic);
}

void HelpTopics::showHelpPage(const QString& base, const QString& topic)
{
    const QString page = helpPageName(base, topic);
    if (recordHelpPage(session_.reportedHelpPages, page))
        sendUsageEvent(page, QStringLiteral("desktop_app_help_view"));
    TForm6& viewer = helpViewer();
    viewer.showPage(base + topic + QString::fromUtf16(kExportMarker));
    if (!viewer.isVisible() && !viewer.property("placed").toBool()) {
        viewer.move(form_.frameGeometry().center() - viewer.rect().center());
        viewer.setProperty("placed", true);
    }
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
}

HelpViewerHost& HelpTopics::helpViewerHost()
{
    return *viewerHost_;
}

TForm6& HelpTopics::helpViewer()
{
    return helpViewerWindow(*viewerHost_, &form_);
}
