/*
 * Builds the add-commit-push dialog and a plain-text memo that caps what the member types,
 * composes or pastes. The memo works out its remaining room from the document's length less the
 * selection the input would replace. Its key, input method and paste paths each check or cut input
 * against that room, while setPlainText goes around them, so text the program sets stays whole.
 * The dialog registers itself in Form2 when built and clears it when destroyed;
 * addCommitPushWindow builds one only while Form2 is null.
 */
#include "git/window/TForm2.h"

#include "core/AppException.h"
#include "widgets/NamedComponent.h"
#include "core/TextTrim.h"
#include "widgets/TranslateControls.h"
#include "core/Translations.h"
#include "widgets/WindowHelp.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

TForm2* Form2 = nullptr;

// ---- the limited memo ------------------------------------------------------------------------------

LimitedPlainTextEdit::LimitedPlainTextEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), maxLength_(maxLength)
{
}

// characterCount() includes the closing paragraph separator, hence the minus one; for example,
// with limit 1000, 996 characters and 10 selected, room is 1000 - (996 - 10) = 14.
qsizetype LimitedPlainTextEdit::room() const
{
    const QTextCursor cursor = textCursor();
    const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
    // Clamped at zero because text the program put in may already be past the limit.
    return std::max<qsizetype>(0, maxLength_ - (document()->characterCount() - 1 - selected));
}

void LimitedPlainTextEdit::keyPressEvent(QKeyEvent* event)
{
    // Typing a character (a line break included) needs room; keys that move or delete do not.
    const bool inserts = !event->text().isEmpty() && (event->text().at(0).isPrint() || event->key() == Qt::Key_Return
                                                      || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab);
    // Control shortcuts pass even when full; an insertion larger than the room is swallowed whole,
    // not cut, and accepting it keeps it from reaching the dialog.
    if (inserts && !(event->modifiers() & Qt::ControlModifier) && room() < event->text().size()) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedPlainTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // A commit too long for the room is rebuilt with its preedit, attributes and replacement range
    // kept and only the committed text cut to fit.
    if (!commit.isEmpty() && room() < commit.size()) {
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(commit.left(room()), event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void LimitedPlainTextEdit::insertFromMimeData(const QMimeData* source)
{
    // Data with no plain text goes to the base class unchanged.
    if (!source || !source->hasFormat(QStringLiteral("text/plain"))) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // The room is taken before inserting, so the selection the insertion replaces is already
    // counted as free.
    text.truncate(room());
    textCursor().insertText(text);
    ensureCursorVisible();
}

// ---- the window ------------------------------------------------------------------------------------

TForm2::TForm2(AddCommitPushHost& host, QWidget* parent) : QDialog(parent), host_(host)
{
    // The constructor itself records the single instance, which is why addCommitPushWindow can
    // drop the result of new.
    Form2 = this;
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Git Add, Commit and Push"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    resize(432, 372);
    setMinimumSize(432, 336);

    auto* column = new QVBoxLayout(this);
    gLabel1 = makeNamed<QLabel>("gLabel1", QStringLiteral("*Add what?"), this);
    gitAddWhat = makeNamed<QLineEdit>("gitAddWhat", this);
    gitAddWhat->setToolTip(QStringLiteral("Give * to add all changes in folder and sub-folders"));
    gLabel3 = makeNamed<QLabel>("gLabel3", QStringLiteral("*Commit title:"), this);
    commTitle = makeNamed<QLineEdit>("commTitle", this);
    commTitle->setMaxLength(50);
    commTitle->setToolTip(QStringLiteral("A short title (50 chars) is mandatory"));
    gLabel2 = makeNamed<QLabel>("gLabel2", QStringLiteral("*Commit message:"), this);
    // The memo takes at most 1000 typed or pasted characters.
    CommitMsg = makeNamed<LimitedPlainTextEdit>("CommitMsg", 1000, this);
    CommitMsg->setToolTip(QStringLiteral("Decribe what you changed clearly. Mandatory!"));
    CommitMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CommitMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    Button1 = makeNamed<QPushButton>("Button1", QStringLiteral("Git add, commit 'n push"), this);
    Button1->setToolTip(QStringLiteral("Add files, commit and push all in one step"));
    // Enter in the line edits presses this button and so accepts the dialog.
    Button1->setDefault(true);
    helpButton = makeNamed<QToolButton>("helpButton", this);

    gLabel1->setBuddy(gitAddWhat);
    gLabel3->setBuddy(commTitle);
    gLabel2->setBuddy(CommitMsg);
    column->addWidget(gLabel1);
    column->addWidget(gitAddWhat);
    column->addWidget(gLabel3);
    column->addWidget(commTitle);
    column->addWidget(gLabel2);
    column->addWidget(CommitMsg, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    column->addLayout(buttons);

    // Only this button accepts; closing the window or pressing Escape rejects, and ask() then
    // returns nothing.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    installWindowHelp(this, helpButton, QStringLiteral("addcommitpush"));

    // Whether hints show follows the main window's setting: its filter sits on the whole application.
    translateControls(this, {});
}

TForm2::~TForm2()
{
    // Cleared only when it still points here, so a later instance recorded there is left in place.
    if (Form2 == this)
        Form2 = nullptr;
}

std::optional<CommitTexts> TForm2::ask(const QString& offeredDescription)
{
    // What was typed before, or left from the last use, stays.
    if (trimCtl(CommitMsg->toPlainText()).isEmpty())
        CommitMsg->setPlainText(offeredDescription);
    // Runs modally until done() is called.
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return CommitTexts{gitAddWhat->text(), commTitle->text(), CommitMsg->toPlainText()};
}

// Replaces the title and the whole description, whatever the member left there.
void TForm2::preset(const QString& title, const QString& description)
{
    commTitle->setText(title);
    CommitMsg->setPlainText(description);
}

void TForm2::showEvent(QShowEvent* event)
{
    // Done on every showing, so an emptied field comes back as "-A".
    if (gitAddWhat->text().isEmpty())
        gitAddWhat->setText(QStringLiteral("-A"));
    QDialog::showEvent(event);
}

void TForm2::done(int result)
{
    // The base call hides the dialog first, so the repaint shows the main window without it.
    QDialog::done(result);
    // The main window was hidden behind this one: redraw it now rather than after the command.
    host_.repaintMainWindow();
}

TForm2& addCommitPushWindow(AddCommitPushHost& host, QWidget* owner)
{
    // A host given after the first call is not used; the existing window keeps its first host and
    // owner.
    if (!Form2)
        new TForm2(host, owner);
    return *Form2;
}
