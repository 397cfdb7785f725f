// Login and logout, the password field, the password reset, the memberships and the credit label.
#include "core/TForm1.h"

#include "core/AppBrowser.h"
#include "core/AppErrors.h"
#include "core/AppException.h"
#include "core/Credits.h"
#include "core/Dialogs.h"
#include "core/LoginLogic.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "core/UsageEvents.h"
#include "core/UserFiles.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"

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

namespace {

// The service client's view of the main window while the window lives.
class MainWindowServiceHost final : public QObject, public ServiceHost {
public:
    // Parented to the window, so the window deletes it. Construction alone registers it as the
    // service client's host, which is why wireSessionHandlers() can create it with new and keep no
    // pointer.
    explicit MainWindowServiceHost(TForm1* form) : QObject(form), form_(form) { serviceClient().setHost(this); }
    ~MainWindowServiceHost() override
    {
        // Clears the host only while it is still this object, so a host registered later is left
        // in place.
        if (&serviceClient().host() == this)
            serviceClient().setHost(nullptr);
    }

    void log(const QString& entry) override { form_->logLine(entry); }
    void beep() override { QApplication::beep(); }
    void setCredits(const QString& caption) override { form_->creditsval->setText(caption); }
    // When the session already holds tzoneMinutes, that stored string is returned unchanged.
    // Otherwise getTimeZoneMinutes() is called again on each request.
    QString tzoneMinutes() const override
    {
        // Taken once at start; a window not started yet has none.
        return form_->session().tzoneMinutes.isEmpty() ? QString::number(getTimeZoneMinutes()) : form_->session().tzoneMinutes;
    }
    const SettingsValues& settings() const override { return form_->settings(); }
    const Session& session() const override { return form_->session(); }
    // The field's text as it stands. After a login with an email address (step 7), it holds the
    // user name from the reply instead.
    QString identity() const override { return form_->usernameEdit->text(); }

private:
    TForm1* form_;
};

// The capture window's group list is not part of this build: the groups are not shown anywhere yet.
void showKanbanGroups(const QList<KanbanGroup>&) {}

// Unpushed work kept at the last close: back into the list, folders that are gone dropped, the
// member told, the file removed.
void takeBackEarlierWork(TForm1& form)
{
    // The file is looked for beside the executable. When it is absent, nothing changes.
    const QString path = platform::Paths::besideExe(QStringLiteral("earlierwork.txt"));
    if (!QFileInfo::exists(path))
        return;
    // An AppError from reading or parsing is only logged. The file is still removed below, so the
    // same file is not tried again at the next login.
    try {
        const QStringList folders = parseEarlierWork(readFileToString(path));
        // Replaces rather than merges: entries already in modifiedRepos are dropped before the
        // file's folders are added.
        form.session().modifiedRepos.clear();
        for (const QString& folder : folders)
            form.session().modifiedRepos.add(folder);
        pruneMissingFolders(form.session().modifiedRepos);
        // The warning appears only when at least one listed folder still exists after pruning.
        if (!form.session().modifiedRepos.isEmpty())
            dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg000c")),
                                 ::tr(QStringLiteral("msg000b")) + QStringLiteral("\n\n")
                                     + form.session().modifiedRepos.entries().join(QLatin1Char('\n')),
                                 {DlgButton::Ok});
    } catch (const AppError& error) {
        form.logLine(error.message());
    }
    QFile::remove(path);
}

// Puts a value back when the scope ends, whatever way it ends.
class RestoreOnExit {
public:
    // Copies the value at construction. The destructor writes that copy back, also when an
    // exception leaves the scope.
    explicit RestoreOnExit(QString& place) : place_(place), saved_(place) {}
    ~RestoreOnExit() { place_ = saved_; }
    // Not copyable, so no second object can write the saved value back a second time.
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    QString& place_;
    QString saved_;
};

} // namespace

void TForm1::wireSessionHandlers()
{
    // Owned by the window through its QObject parent.
    new MainWindowServiceHost(this);

    connect(ButtonStartStop, &QToolButton::clicked, this, [this] { guarded([this] { ButtonStartStopClick(); }); });
    // Return and keypad Enter both start the login. The handler returns true for them only; every
    // other key returns false.
    onEvent(passwordEdit, QEvent::KeyPress, [this](QEvent* event) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        ButtonStartStopClick();
        return true;
    });
    // Returns false, so the double click still reaches the field after the echo mode is toggled.
    onEvent(passwordEdit, QEvent::MouseButtonDblClick, [this](QEvent*) {
        passwordEditDblClick();
        return false;
    });
    // Only a right-button release asks for the reset email; other buttons pass through untouched.
    onEvent(passwordEdit, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            passwordEditMouseUp();
        return false;
    });
    // A right click asks for a password reset; no edit menu opens there.
    passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Only a left click refreshes the balance and returns true.
    onEvent(creditsval, QEvent::MouseButtonRelease, [this](QEvent* event) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        creditsvalClick();
        return true;
    });
}

// Every endpoint is built on the configured systemApiUrl.
QString TForm1::apiUrl(const QString& endpoint, const QStringList& segments) const
{
    return ::apiUrl(settings_.systemApiUrl, endpoint, segments);
}

void TForm1::ButtonStartStopClick()
{
    // 1. The identity as typed is what the web application gets, even when the reply renames it.
    const QString identity = usernameEdit->text().trimmed();
    // The trimmed values are written back, so the fields show exactly what is sent to silentLogin.
    const QString password = passwordEdit->text().trimmed();
    usernameEdit->setText(identity);
    passwordEdit->setText(password);
    // 2.
    const QString replyText = httpPostJson(apiUrl(QStringLiteral("silentLogin")),
                                           JsonBody()
                                               .str(QStringLiteral("username"), identity)
                                               .str(QStringLiteral("password"), password)
                                               .str(QStringLiteral("orgname"), session_.orgName),
                                           QString());
    // 3.
    if (replyText.isEmpty()) {
        // An empty reply means no answer came. The member gets the same message as for a reply
        // without a success line.
        showMsg(::tr(QStringLiteral("msg000f")));
        return;
    }
    // 4. An error page of the server is no refusal of the password.
    const LoginReply reply(replyText);
    // A reply lacking a success line is logged in full and is not treated as a wrong password.
    if (!reply.has(QStringLiteral("success"))) {
        logLine(QStringLiteral("The login reply holds no success line:\n") + replyText);
        showMsg(::tr(QStringLiteral("msg000f")));
        return;
    }
    // On a refusal, answering Yes opens the reset-email prompt. Either way, nothing below runs.
    if (!reply.succeeded()) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg000")),
                                                      ::tr(QStringLiteral("msg000a")),
                                                      {DlgButton::Yes, DlgButton::Cancel});
        if (answer == DlgButton::Yes)
            requestPasswordResetEmail(::tr(QStringLiteral("msg142")), ::tr(QStringLiteral("msg142a")));
        return;
    }
    // 5. From here on the member counts as logged in.
    for (QLineEdit* field : {usernameEdit, passwordEdit}) {
        // Once read-only, passwordEditDblClick() can only mask the password again, never reveal
        // it.
        field->setReadOnly(true);
        field->setEchoMode(QLineEdit::Password);
    }
    // 6.
    session_.pbToken = reply.value(QStringLiteral("pbtoken"));
    session_.ipAddress = reply.value(QStringLiteral("ipaddress")).trimmed();
    session_.sessionId = reply.value(QStringLiteral("sessionid")).trimmed();
    session_.userMagic = reply.value(QStringLiteral("usermagic")).trimmed();
    // 7.
    if (usernameEdit->text().contains(QLatin1Char('@'))) {
        // Only the field changes here. The local identity keeps the typed email address, and that
        // is what buildHandoffUrl() receives in step 14.
        usernameEdit->setText(reply.value(QStringLiteral("username")).trimmed());
        logLine(QStringLiteral("Login for username:") + usernameEdit->text()
                + QStringLiteral(" was done using the registered email address"));
    }
    // 8.
    session_.fullName = reply.value(QStringLiteral("fullname")).trimmed();
    // 9.
    creditsval->setText(reply.value(QStringLiteral("credits")).trimmed());
    // The label shows the credits string from the reply, trimmed.
    creditsval->show();
    // 10.
    writeStringToUserFile(session_.orgName + QLatin1Char(',') + session_.sessionId + QLatin1Char(',') + session_.ipAddress,
                          QStringLiteral(".zav-git-token"));
    // 11.
    ButtonStartStop->setText(QStringLiteral("Re-login"));
    // Another click runs this whole sequence again, including a new silentLogin and a new app
    // browser.
    ButtonStartStop->setToolTip(
        QStringLiteral("You have already logged in. But you can re-login if the browser was closed"));
    // 12.
    sendUsageEvent(QStringLiteral("LOGIN"), QStringLiteral("DOROREVU_DAVUVE"));
    // 13.
    verifyIntegrity();
    // 14. and 15.
    if (!launchAppBrowser(buildHandoffUrl(settings_.dashboardUrl, identity, password), browserProcess))
        return;
    // 16.
    showPageTabs();
    // These steps are reached only when launchAppBrowser() succeeded. On failure, the earlier-work
    // check, the memberships and the organisation check are all skipped.
    currFolder->show();
    dataFolderBtn->show();
    dataFolderBtn->raise();
    search->show();
    onTop->show();
    show();
    raise();
    activateWindow();
    // 17.
    if (settings_.greeting)
        showMsg((getGreeting(platform::clock().now().time()) + QStringLiteral(", ") + session_.fullName + QStringLiteral(". ")
                 + QStringLiteral("\n\n") + settings_.greetMessage)
                    .trimmed());
    // 18.
    takeBackEarlierWork(*this);
    // 19.
    PageControl1->setCurrentWidget(tsStart);
    // Cleared again once loadStartPage() returns.
    StatusBar1->showMessage(QStringLiteral("Please wait...loading hot message from server ..."));
    {
        // infoHtml points to the hot-message address, with versionText as its segment, only while
        // loadStartPage() runs. The block's end restores the configured value, also on an
        // exception.
        const RestoreOnExit restoreInfo(settings_.infoHtml);
        settings_.infoHtml = apiUrl(QStringLiteral("getHotMessage"), {session_.versionText});
        loadStartPage();
    }
    StatusBar1->clearMessage();
    // 20.
    loadUserMemberships();
    // 21.
    if (session_.orgName.isEmpty()) {
        // With no organisation name, the member is warned, the help site's "org" page opens, the
        // window comes back to the front and the organisation code is asked for. The repository
        // count is then skipped.
        dialogs().messageBox(DlgIcon::Warning, ::tr(QStringLiteral("msg155c")), ::tr(QStringLiteral("msg155a")),
                             {DlgButton::Ok});
        platform::desktop().openUrl(QUrl(settings_.helpSite + QStringLiteral("org")));
        show();
        raise();
        activateWindow();
        orgDblClick();
    } else if (settings_.countRepo) {
        // Reached only with an organisation name and countRepo set.
        countOrgRepo();
    }
}

void TForm1::loadUserMemberships()
{
    // Sent with the token from the login reply. The parsed groups go to showKanbanGroups(), which
    // shows nothing in this build.
    const QString reply = httpGetJson(apiUrl(QStringLiteral("getUserMemberships")), session_.pbToken);
    showKanbanGroups(parseMemberships(reply));
}

void TForm1::requestPasswordResetEmail(const QString& caption, const QString& prompt)
{
    // Cancelling sends nothing. An empty address entered and confirmed is still posted.
    const std::optional<QString> address = dialogs().inputQuery(caption, prompt, QString());
    if (!address)
        return;
    const QString reply = httpPostJson(apiUrl(QStringLiteral("gbresetEmail")),
                                       JsonBody().str(QStringLiteral("gb_email"), *address), QString());
    // Whatever the server answers is translated and shown, success or not.
    showMsg(translateServerMsg(reply));
}

void TForm1::passwordEditDblClick()
{
    // While logged in (read-only), a double click always masks. Before login, it toggles between
    // shown and masked.
    if (passwordEdit->isReadOnly())
        passwordEdit->setEchoMode(QLineEdit::Password);
    else
        passwordEdit->setEchoMode(passwordEdit->echoMode() == QLineEdit::Password ? QLineEdit::Normal
                                                                                   : QLineEdit::Password);
}

void TForm1::passwordEditMouseUp()
{
    requestPasswordResetEmail(QStringLiteral("Get a reset password email"), QStringLiteral("Registered email address:"));
    // Sets NoContextMenu again after the prompt, as wireSessionHandlers() already does.
    passwordEdit->setContextMenuPolicy(Qt::NoContextMenu);
}

void TForm1::postLogout()
{
    // The reply is ignored. Latitude and longitude are whatever the posted actions last stored in
    // the session, possibly empty.
    httpPostJson(apiUrl(QStringLiteral("silentLogout")),
                 JsonBody()
                     .str(QStringLiteral("orgname"), session_.orgName)
                     .str(QStringLiteral("member"), usernameEdit->text())
                     .str(QStringLiteral("sessionid"), session_.sessionId)
                     .str(QStringLiteral("lat"), session_.latitude)
                     .str(QStringLiteral("long"), session_.longitude),
                 session_.pbToken);
}

void TForm1::creditsvalClick()
{
    // Each left click asks for the balance anew.
    refreshCreditBalance();
}

// The start page is not part of this build: the hot message is not fetched yet.
void TForm1::loadStartPage() {}

// The organisation-code dialog is not part of this build: nothing opens yet.
void TForm1::orgDblClick() {}

// The organisation's repository count is not part of this build: nothing is asked yet.
void TForm1::countOrgRepo() {}
