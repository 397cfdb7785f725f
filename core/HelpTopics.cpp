// Context help: the topic that follows the mouse and the hints, F1 in the program's windows, and the
// help viewer that shows the pages.
#include "core/TForm1.h"

#include "admin/ManagePage.h"
#include "core/AppException.h"
#include "core/ContextHelp.h"
#include "core/HelpTopicRules.h"
#include "core/InfoPage.h"
#include "core/MainActions.h"
#include "core/StayOnTop.h"
#include "core/TranslateControls.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "git/LogPage.h"
#include "platform/Desktop.h"
#include "tools/HelpAddresses.h"
#include "tools/HtmlView.h"
#include "tools/TForm6.h"
#include "tools/WindowHelp.h"
#include "workfolder/WorkPage.h"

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
    explicit FormContextHelp(TForm1& form, Session& session) : form_(form), session_(session)
    {
        installContextHelp(this);
    }
    ~FormContextHelp() override { uninstallContextHelp(this); }

    QString helpTopic() const override { return session_.helpTopic; }
    void setHelpTopic(const QString& topic) override { session_.helpTopic = topic; }
    void showHelpTopic(const QObject* window) override { form_.helpAskedIn(window); }

private:
    TForm1& form_;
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
    explicit HintFilter(TForm1& form) : QObject(&form), form_(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::StatusTip)
            return false;
        guarded([&] { form_.AppHint(watched, static_cast<QStatusTipEvent*>(event)->tip()); });
        return true;
    }

private:
    TForm1& form_;
};

} // namespace

void TForm1::wireHelpTopics()
{
    contextHelp_ = std::make_unique<FormContextHelp>(*this, session_);
    helpViewerHost_ = std::make_unique<FormHelpViewerHost>(*this);
    installWindowHelp(this);
    qApp->installEventFilter(new HintFilter(*this));
    // Every way a page comes to the front (a click, the keys, the wheel over the tabs, the program
    // itself) is a page change: the topic, the token field and the Info page follow the page shown.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { guarded([this] { PageControl1Change(); }); });
    statusTipsFromToolTips(this);

    // The controls whose topic is their own (or their page's) while the mouse is over them.
    struct Over {
        QWidget* control;
        QString name;
    };
    const Over overs[] = {{currFolder, {}}, {FileDateTime, {}}, {dataFolderBtn, {}}, {creditsval, {}},
                          {infoPage_->start->viewport(), QStringLiteral("start")}, {StatusBar1, {}}, {Panel1, {}},
                          {PageControl1, {}}, {managePage_->Panel10, {}}, {managePage_->Panel11, {}}, {managePage_->Panel12, {}}, {managePage_->Panel13, {}},
                          {logPage_->Panel3, {}}};
    for (const Over& over : overs) {
        const QString name = over.name.isEmpty() ? over.control->objectName() : over.name;
        const auto follow = [this, name](QEvent*) {
            if (const std::optional<QString> topic = topicOverControl(name, ButtonStartStop->text() == QLatin1String("Re-login")))
                session_.helpTopic = *topic;
            return false;
        };
        onEvent(over.control, QEvent::Enter, follow);
        onEvent(over.control, QEvent::MouseMove, follow);
    }
    onEvent(StatusBar1, QEvent::MouseButtonDblClick, [this](QEvent*) {
        StatusBar1DblClick();
        return true;
    });
    onEvent(Panel1, QEvent::MouseButtonDblClick, [this](QEvent*) {
        Panel1DblClick();
        return true;
    });
}

void TForm1::AppHint(QObject* control, const QString& hint)
{
    const QString name = controlName(control);
    if (!hint.isEmpty() && !name.isEmpty())
        session_.helpTopic = name;
    StatusBar1->showMessage(hint);
    helpTopicFromActionHint();
}

void TForm1::helpTopicFromActionHint()
{
    QList<ActionHint> hints;
    for (const QAction* action : std::as_const(actions_->ActionList1))
        hints.append({action->objectName(), action->statusTip()});
    if (const std::optional<QString> action = actionForHint(StatusBar1->currentMessage(), hints))
        session_.helpTopic = *action;
}

void TForm1::helpAskedIn(const QObject* window)
{
    savedHelpTopic = session_.helpTopic;
    showHelpTopic(stayOnTop && window == stayOnTop);
}

void TForm1::showHelpTopic(bool fromMessage)
{
    if (session_.helpTopic.isEmpty() || settings_.helpSite.isEmpty()) {
        QApplication::beep();
        return;
    }
    if (fromMessage) {
        // Over a message, help means the message's own page, when one is listed for its key.
        const QString key = Translations::current().lastTranslatedKey;
        if (stayOnTop && stayOnTop->hasExtraHelp(key)) {
            session_.helpTopic = key;
            platform::desktop().openUrl(QUrl(settings_.helpSite + key));
        }
        return;
    }
    showHelpPage(settings_.helpSite, session_.helpTopic);
}

void TForm1::showHelpPage(const QString& base, const QString& topic)
{
    const QString page = helpPageName(base, topic);
    if (recordHelpPage(session_.reportedHelpPages, page))
        sendUsageEvent(page, QStringLiteral("desktop_app_help_view"));
    TForm6& viewer = helpViewer();
    viewer.showPage(base + topic + QString::fromUtf16(kExportMarker));
    if (!viewer.isVisible() && !viewer.property("placed").toBool()) {
        viewer.move(frameGeometry().center() - viewer.rect().center());
        viewer.setProperty("placed", true);
    }
    viewer.show();
    viewer.raise();
    viewer.activateWindow();
}

void TForm1::PageControl1Change()
{
    QWidget* page = PageControl1->currentWidget();
    if (!page)
        return;
    StatusBar1->showMessage(page->statusTip());
    session_.helpTopic = page->objectName();
    managePage_->gitlabApiToken1->setEchoMode(QLineEdit::Password);
    if (page == infoPage_)
        infoPage_->loadStartPage(settings_.infoHtml);
    FileDateTime->setVisible(page == workPage_);
}

void TForm1::StatusBar1DblClick()
{
    StatusBar1->hide();
}

void TForm1::Panel1DblClick()
{
    StatusBar1->show();
}

HelpViewerHost& TForm1::helpViewerHost()
{
    return *helpViewerHost_;
}

TForm6& TForm1::helpViewer()
{
    return helpViewerWindow(*helpViewerHost_, this);
}
