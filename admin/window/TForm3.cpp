/*
 * An organisation-code dialog, with Form3 pointing to its single instance. orgCodeWindow makes the
 * dialog on first use; the constructor registers it in Form3 and the destructor clears it.
 * showOrgCodeWindow checks for a session, then calls ask, which refills the combo box from the
 * session's code list and runs the dialog modally. Button1Click checks the fields with
 * orgCodeRefusal and posts the code to the service. A confirmed code is put in use through the
 * host, the repository count is told, and the dialog is accepted. A refused code puts the code in
 * use back in the box and shows the reply.
 */
#include "admin/window/TForm3.h"

#include "admin/OrgCodeRules.h"
#include "admin/OrgRepoCount.h"
#include "core/AppException.h"
#include "core/ContextHelp.h"
#include "core/Dialogs.h"
#include "widgets/NamedComponent.h"
#include "core/ServerReplyText.h"
#include "widgets/TranslateControls.h"
#include "core/Translations.h"
#include "widgets/WindowHelp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor of the instance it points to.
TForm3* Form3 = nullptr;

TForm3::TForm3(OrgCodeHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    Form3 = this;
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Org Code"));
    // A tool window kept above the main window, with a context-help button in its title bar.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint);
    resize(320, 190);

    auto* column = new QVBoxLayout(this);
    orgcodehelp = makeNamed<QLabel>("orgcodehelp", QStringLiteral("Select or Set an Org Code. Press F1 for help"), this);
    orgcodehelp->setWordWrap(true);
    orgcodehelp->setTextFormat(Qt::PlainText);
    Label1 = makeNamed<QLabel>("Label1", QStringLiteral("Org Code:"), this);
    orgnames = makeNamed<QComboBox>("orgnames", this);
    orgnames->setEditable(true);
    // Enter in the box must not add codes behind the back of the list the program keeps.
    orgnames->setInsertPolicy(QComboBox::NoInsert);
    createChk = makeNamed<QCheckBox>("createChk", QStringLiteral("Create if not found"), this);
    Label2 = makeNamed<QLabel>("Label2", QStringLiteral("Full owner name:"), this);
    fullownernameEdit = makeNamed<QLineEdit>("fullownernameEdit", this);
    Button1 = makeNamed<QPushButton>("Button1", QStringLiteral("Set Org. Code"), this);
    Button1->setDefault(true);
    helpButton = makeNamed<QToolButton>("helpButton", this);
    Label1->setBuddy(orgnames);
    Label2->setBuddy(fullownernameEdit);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(orgnames, 0, 1);
    fields->addWidget(createChk, 1, 1);
    fields->addWidget(Label2, 2, 0);
    fields->addWidget(fullownernameEdit, 2, 1);
    column->addWidget(orgcodehelp);
    column->addLayout(fields);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    column->addLayout(buttons);

    // Connected to clicked rather than toggled, so only the member's own click fills the owner
    // field.
    connect(createChk, &QCheckBox::clicked, this, [this](bool checked) { guarded([&] { createChkClick(checked); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    installWindowHelp(this, helpButton, QStringLiteral("org"));

    // Runs last, once every control exists.
    translateControls(this, {});
}

TForm3::~TForm3()
{
    // Clears the pointer only when it names this instance.
    if (Form3 == this)
        Form3 = nullptr;
}

int TForm3::ask(const QString& code)
{
    // Refilled on each call, so codes added since the last use appear; the box text is then set to
    // `code` over whatever entry fillCodes selected.
    fillCodes();
    orgnames->setCurrentText(code);
    return exec();
}

void TForm3::fillCodes()
{
    const OrgCodeList& codes = host_.session().orgCodes;
    orgnames->clear();
    orgnames->addItems(codes.entries());
    orgnames->setCurrentIndex(codes.selected());
}

void TForm3::FormShow()
{
    orgcodehelp->setText(::tr(QStringLiteral("msg079a")));
    setHelpTopic(QStringLiteral("org"));
}

void TForm3::createChkClick(bool checked)
{
    // Checking the box fills the owner field; unchecking it leaves the field as it is.
    if (checked)
        fullownernameEdit->setText(QStringLiteral("own"));
}

void TForm3::Button1Click()
{
    // The code is trimmed before it is checked; the owner is checked untrimmed and trimmed only in
    // the request (for example, "  Acme " is checked as typed and sent as "Acme").
    const QString code = orgnames->currentText().trimmed();
    const QString owner = fullownernameEdit->text();
    const bool create = createChk->isChecked();
    // An empty refusal means the fields pass; the service is asked only then.
    const QString refusal = orgCodeRefusal(code, owner, create);
    if (!refusal.isEmpty()) {
        showMsg(::tr(refusal));
        return;
    }
    Session& session = host_.session();
    const QString reply = host_.post(host_.apiUrl(QStringLiteral("checkOrSetOrgNameOwner")),
                                     JsonBody()
                                         .str(QStringLiteral("orgname"), code)
                                         .str(QStringLiteral("fullownername"), owner.trimmed())
                                         .bare(QStringLiteral("create"), create ? QStringLiteral("1") : QStringLiteral("0")),
                                     session.pbToken);
    // The confirmation may come with a line break after it; it is still the confirmation, and must
    // not be shown as a refusal that reads "confirmed".
    if (reply.trimmed() == QLatin1String("msg080")) {
        // Put in use before fillCodes, so the refilled list already holds the new code, selected.
        host_.useOrgCode(code);
        fillCodes();
        showMsg(::tr(QStringLiteral("msg080")));
        // The count is told only after the confirmation has been shown.
        tellOrgRepoCount(host_);
        accept();
        return;
    }
    // After a refusal the box shows the code still in use again, not the one that was refused.
    orgnames->setCurrentText(session.orgName);
    // No reply at all is a failed request, which the log already explains.
    const QString message = reply.trimmed().isEmpty() ? ::tr(QStringLiteral("msg641")) : replyAsMessage(reply, {code});
    host_.log(message);
    showMsg(message);
    // The bottom bar's hint shows that the code was not changed.
    host_.setOrgHint(::tr(QStringLiteral("msg155")));
}

void TForm3::showEvent(QShowEvent* event)
{
    // The help text and help topic are set on each showing, before the base class shows the
    // dialog.
    guarded([this] { FormShow(); });
    QDialog::showEvent(event);
}

TForm3& orgCodeWindow(OrgCodeHost& host, QWidget* owner)
{
    // Made only once, owned by `owner`; the constructor itself sets Form3.
    if (!Form3)
        new TForm3(host, owner);
    return *Form3;
}

void showOrgCodeWindow(OrgCodeHost& host, QWidget* owner)
{
    const Session& session = host.session();
    // Without a session id there is nothing to check a code with, so the member gets a message and
    // no window opens.
    if (session.sessionId.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg113")));
        return;
    }
    orgCodeWindow(host, owner).ask(session.orgName);
}
