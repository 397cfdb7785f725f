// Login and logout, the password field, the password reset, the memberships and the credit label.
#include "core/window/TForm1.h"

#include "core/AppErrors.h"
#include "core/AppException.h"
#include "core/window/BottomBar.h"
#include "core/Dialogs.h"
#include "core/window/FormAppBrowserHost.h"
#include "core/window/InfoPage.h"
#include "core/LoginLogic.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "core/UserFiles.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"
#include "tools/TcaptureFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <optional>

namespace {

// The service client's view of the main window while the window lives.
class MainWindowServiceHost final : public QObject, public ServiceHost {
public:
    explicit MainWindowServiceHost(TForm1* form) : QObject(form), form_(form) { serviceClient().setHost(this); }
    ~MainWindowServiceHost() override
    {
        if (&serviceClient().host() == this)
            serviceClient().setHost(nullptr);
    }

    void log(const QString& entry) override { form_->logLine(entry); }
    void beep() override { QApplication::beep(); }
    void setCredits(const QString& caption) override { form_->bottomBar().creditsval->setText(caption); }
    QString tzoneMinutes() const override
    {
        // Taken once at start; a window not started yet has none.
        const QString taken = session().tzoneMinutes;
        return taken.isEmpty() ? QString::number(getTimeZoneMinutes()) : taken;
    }
    const SettingsValues& settings() const override { return form_->settings(); }
    const Session& session() const override { return form_->session(); }
    QString identity() const override { return form_->bottomBar().usernameEdit->text(); }

private:
    TForm1* form_;
};

// The groups go to the capture window's group list; the old ones go first.
void showKanbanGroups(const QList<KanbanGroup>& groups)
{
    if (captureFrm)
        captureFrm->setKanbanGroups(groups);
}

} // namespace

void TForm1::wireSessionHandlers()
{
    new MainWindowServiceHost(this);
    appBrowserHost_ = std::make_unique<FormAppBrowserHost>(*this);

    connect(bottomBar_->ButtonStartStop, &QToolButton::clicked, this, [this] { guarded([this] { ButtonStartStopClick(); }); });
    onEvent(bottomBar_->passwordEdit, QEvent::KeyPress, [this](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        ButtonStartStopClick();
        return true;
    });
}

// ---- the login -----------------------------------------------------------------------------------

struct TForm1::LoginPhases {
    TForm1& form;

    // The service's answer to the identity and password; nothing when the login goes no further
    // (the member was told, and a refused password may ask for a reset mail).
    [[nodiscard]] std::optional<LoginReply> askService(const QString& identity, const QString& password)
    {
        const QString address = ::apiUrl(form.settings_.systemApiUrl, QStringLiteral("silentLogin"));
        const QString replyText = httpPostJson(address,
                                               JsonBody()
                                                   .str(QStringLiteral("username"), identity)
                                                   .str(QStringLiteral("password"), password)
                                                   .str(QStringLiteral("orgname"), form.session_.orgName),
                                               QString());
        // The message names the address tried: a wrong or unset SystemAPIurl shows at once.
        if (replyText.isEmpty()) {
            showMsg(trFmt(QStringLiteral("msg000f"), {address}));
            return std::nullopt;
        }
        // An error page of the server is no refusal of the password.
        const LoginReply reply(replyText);
        if (!reply.has(QStringLiteral("success"))) {
            form.logLine(QStringLiteral("The login reply holds no success line:\n") + replyText);
            showMsg(trFmt(QStringLiteral("msg000f"), {address}));
            return std::nullopt;
        }
        if (!reply.succeeded()) {
            const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg000")),
                                                          ::tr(QStringLiteral("msg000a")),
                                                          {DlgButton::Yes, DlgButton::Cancel});
            if (answer == DlgButton::Yes)
                requestPasswordResetEmail(form.settings_.systemApiUrl, ::tr(QStringLiteral("msg142")),
                                          ::tr(QStringLiteral("msg142a")));
            return std::nullopt;
        }
        return reply;
    }

    // From here on the member counts as logged in: the fields are locked, the session takes the
    // reply's values and the Git scripts get them in their session file.
    void takeLoginValues(const LoginReply& reply)
    {
        BottomBar& bar = *form.bottomBar_;
        for (QLineEdit* field : {bar.usernameEdit, bar.passwordEdit}) {
            field->setReadOnly(true);
            field->setEchoMode(QLineEdit::Password);
        }
        Session& session = form.session_;
        session.pbToken = reply.value(QStringLiteral("pbtoken"));
        session.ipAddress = reply.value(QStringLiteral("ipaddress")).trimmed();
        session.sessionId = reply.value(QStringLiteral("sessionid")).trimmed();
        session.userMagic = reply.value(QStringLiteral("usermagic")).trimmed();
        if (bar.usernameEdit->text().contains(QLatin1Char('@'))) {
            bar.usernameEdit->setText(reply.value(QStringLiteral("username")).trimmed());
            form.logLine(QStringLiteral("Login for username:") + bar.usernameEdit->text()
                         + QStringLiteral(" was done using the registered email address"));
        }
        session.fullName = reply.value(QStringLiteral("fullname")).trimmed();
        bar.creditsval->setText(reply.value(QStringLiteral("credits")).trimmed());
        bar.creditsval->show();
        writeStringToUserFile(session.orgName + QLatin1Char(',') + session.sessionId + QLatin1Char(',') + session.ipAddress,
                              QStringLiteral(".zav-git-token"));
    }

    void announceLogin()
    {
        form.bottomBar_->ButtonStartStop->setText(QStringLiteral("Re-login"));
        form.bottomBar_->ButtonStartStop->setToolTip(
            QStringLiteral("You have already logged in. But you can re-login if the browser was closed"));
        sendUsageEvent(QStringLiteral("LOGIN"), QStringLiteral("DOROREVU_DAVUVE"));
        verifyIntegrity();
    }

    // The web application in the browser; false when the program is closing for want of one.
    [[nodiscard]] bool openWebApplication(const QString& identity, const QString& password)
    {
        return launchAppBrowser(buildHandoffUrl(form.settings_.dashboardUrl, identity, password), form.browserProcess,
                                form.appBrowserHost());
    }

    void showWorkingWindow()
    {
        form.showPageTabs();
        BottomBar& bar = *form.bottomBar_;
        form.currFolder->show();
        bar.dataFolderBtn->show();
        bar.dataFolderBtn->raise();
        bar.search->show();
        bar.onTop->show();
        bringToFront();
    }

    void greet()
    {
        const SettingsValues& settings = form.settings_;
        if (settings.greeting)
            showMsg((getGreeting(platform::clock().now().time()) + QStringLiteral(", ") + form.session_.fullName
                     + QStringLiteral(". ") + QStringLiteral("\n\n") + settings.greetMessage)
                        .trimmed());
    }

    // Unpushed work kept at the last close: back into the list, folders that are gone dropped, the
    // member told, the file removed.
    void takeBackEarlierWork()
    {
        const QString path = platform::Paths::besideExe(QStringLiteral("earlierwork.txt"));
        if (!QFileInfo::exists(path))
            return;
        SortedStringList& modified = form.session_.modifiedRepos;
        try {
            const QStringList folders = parseEarlierWork(readFileToString(path));
            modified.clear();
            for (const QString& folder : folders)
                modified.add(folder);
            pruneMissingFolders(modified);
            if (!modified.isEmpty())
                dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg000c")),
                                     ::tr(QStringLiteral("msg000b")) + QStringLiteral("\n\n")
                                         + modified.entries().join(QLatin1Char('\n')),
                                     {DlgButton::Ok});
        } catch (const AppError& error) {
            form.logLine(error.message());
        }
        QFile::remove(path);
    }

    // The start page with the hot message of this version, in place of the configured one for once.
    void loadHotMessage()
    {
        form.PageControl1->setCurrentWidget(form.infoPage_);
        form.bottomBar_->StatusBar1->showMessage(QStringLiteral("Please wait...loading hot message from server ..."));
        // Shown once after the login; "InfoHTML" stays the page the Info page shows when chosen.
        form.infoPage_->loadHotMessage(
            ::apiUrl(form.settings_.systemApiUrl, QStringLiteral("getHotMessage"), {form.session_.versionText}));
        form.bottomBar_->StatusBar1->clearMessage();
    }

    // Without an organisation code nothing works: the member is sent to its help page and its
    // dialog; with one, its repositories are counted.
    void askForOrganisationCode()
    {
        if (form.session_.orgName.isEmpty()) {
            dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg155c")), ::tr(QStringLiteral("msg155a")),
                                 {DlgButton::Ok});
            platform::desktop().openUrl(QUrl(form.settings_.helpSite + QStringLiteral("org")));
            bringToFront();
            form.orgDblClick();
        } else if (form.settings_.countRepo) {
            form.countOrgRepo();
        }
    }

private:
    void bringToFront()
    {
        form.show();
        form.raise();
        form.activateWindow();
    }
};

void TForm1::ButtonStartStopClick()
{
    // The identity as typed is what the web application gets, even when the reply renames it.
    BottomBar& bar = *bottomBar_;
    const QString identity = bar.usernameEdit->text().trimmed();
    const QString password = bar.passwordEdit->text().trimmed();
    bar.usernameEdit->setText(identity);
    bar.passwordEdit->setText(password);
    LoginPhases phases{*this};
    const std::optional<LoginReply> reply = phases.askService(identity, password);
    if (!reply)
        return;
    phases.takeLoginValues(*reply);
    phases.announceLogin();
    if (!phases.openWebApplication(identity, password))
        return;
    phases.showWorkingWindow();
    phases.greet();
    phases.takeBackEarlierWork();
    phases.loadHotMessage();
    loadUserMemberships();
    phases.askForOrganisationCode();
}

void TForm1::loadUserMemberships()
{
    const QString reply = httpGetJson(::apiUrl(settings_.systemApiUrl, QStringLiteral("getUserMemberships")), session_.pbToken);
    showKanbanGroups(parseMemberships(reply));
}

void TForm1::postLogout()
{
    httpPostJson(::apiUrl(settings_.systemApiUrl, QStringLiteral("silentLogout")),
                 JsonBody()
                     .str(QStringLiteral("orgname"), session_.orgName)
                     .str(QStringLiteral("member"), bottomBar_->usernameEdit->text())
                     .str(QStringLiteral("sessionid"), session_.sessionId)
                     .str(QStringLiteral("lat"), session_.latitude)
                     .str(QStringLiteral("long"), session_.longitude),
                 session_.pbToken);
}

