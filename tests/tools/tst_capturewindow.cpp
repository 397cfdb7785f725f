// The capture window over a test host: capturing from the clipboard, the captures' file as the
// list changes, deleting, the Kanban groups and sending a card to the (fake) service.
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestAreaContext.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/TestToolsHost.h"
#include "tools/CaptureFile.h"
#include "tools/CaptureHost.h"
#include "tools/ClipboardListener.h"
#include "tools/KanbanCards.h"
#include "tools/TcaptureFrm.h"
#include "tools/ToolsContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The status text the host receives once for each text the window captures.
const QByteArray capturedStatus = "Captured clipboard";

} // namespace

// Drives TcaptureFrm over a TestToolsHost, which records status texts and help topics and holds
// the settings and window height. FakeService answers the card requests, and InstalledDialogs
// scripts and records the message boxes. All of these are made fresh in init for each test.
class TestCaptureWindow : public QObject {
    Q_OBJECT

private slots:
    // The install comes first because it holds the captures file. The service must be listening
    // before the host signs in with its base URL.
    void init();
    void cleanup();

    void windowAsDesigned();
    void pauseBoxFollowsTheSetting();
    void capture_data();
    void capture();
    void capturesAfterALoadedList();
    void copiesDuringAServiceCallWait();
    void fileFollowsEveryChange();
    void unreadableFileIsNeverReplaced();
    void deleteButton_data();
    void deleteButton();
    void deleteKey_data();
    void deleteKey();
    void pickingACaptureFillsTheContent();
    void longCaptures_data();
    void longCaptures();
    void groupsFromTheLogin();
    void submitEnabling_data();
    void submitEnabling();
    void sendCard_data();
    void sendCard();
    void cardBodyOfAWindowsText();
    void serviceRepliesShownAsTheyAre_data();
    void serviceRepliesShownAsTheyAre();
    void nothingSentWithoutGroupOrContent();
    void help_data();
    void help();
    void showTakesTheMainWindowHeight();

private:
    // A new window over the host (the old one goes first and writes its file).
    TcaptureFrm& open();
    // Puts each text on the clipboard and returns once the window has handled every change (unless
    // a service call's wait holds it back).
    void copy(const QStringList& texts);
    [[nodiscard]] QString capturesFile() const { return install_->exeFile(QStringLiteral("captures.txt")); }
    void setList(const QStringList& captures);

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<FakeService> api_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<TestToolsHost> host_;
    std::unique_ptr<TcaptureFrm> window_;
};

void TestCaptureWindow::init()
{
    TempInstallOptions options;
    // The install gets no language list; the English texts come from ShippedEnglish instead.
    options.languages = QStringList{};
    install_ = std::make_unique<TempInstall>(options);
    QVERIFY2(install_->isValid(), qPrintable(install_->errorString()));
    api_ = std::make_unique<FakeService>();
    QVERIFY(api_->isListening());
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<InstalledDialogs>();
    host_ = std::make_unique<TestToolsHost>();
    // The token has a space and quotes so the card request can check that it is sent unchanged.
    host_->signIn(api_->baseUrl(), QStringLiteral("acme"), QStringLiteral("ann"), QStringLiteral("tok \"1\""));
    // Emptying the clipboard makes a test's first copy a real change, even when it repeats the
    // text left by an earlier test.
    QGuiApplication::clipboard()->clear();
}

// Teardown runs in the reverse order of init. The window goes first because its destruction writes
// the captures file into the install and may call the host and the dialogs.
void TestCaptureWindow::cleanup()
{
    window_.reset();
    host_.reset();
    dialogs_.reset();
    english_.reset();
    api_.reset();
    install_.reset();
}

TcaptureFrm& TestCaptureWindow::open()
{
    // The old window is destroyed before the new one is built. That way the old one writes its
    // file before the new one reads it, and only one window exists as captureFrm.
    window_.reset();
    window_ = std::make_unique<TcaptureFrm>(*host_);
    return *window_;
}

void TestCaptureWindow::copy(const QStringList& texts)
{
    // Listeners are called in the order they were made: when this one has seen a change, the
    // window has handled it.
    TClipboardListener sentinel;
    // A counter rather than a flag, so that each text in the loop waits for its own change.
    int seen = 0;
    sentinel.OnClipboardChange = [&seen](QObject*) { ++seen; };
    for (const QString& text : texts) {
        const int before = seen;
        QGuiApplication::clipboard()->setText(text);
        // QTRY_VERIFY runs the event loop until the clipboard change is delivered, or fails once
        // its timeout passes.
        QTRY_VERIFY(seen > before);
        // The window may have handed the text on to run after work waiting before it.
        if (MainThreadGate::busy())
            continue;
        // The no-op is queued behind the window's queued capture, so once it has run, the capture
        // has run too.
        bool ran = false;
        MainThreadGate::run([&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }
}

void TestCaptureWindow::setList(const QStringList& captures)
{
    // The file is written directly, before open, so the new window loads this list.
    QVERIFY(saveCaptures(captures, capturesFile()));
}

void TestCaptureWindow::windowAsDesigned()
{
    TcaptureFrm& w = open();
    // Building the window sets the global captureFrm; destroying it clears it again, as checked at
    // the end.
    QCOMPARE(captureFrm, &w);
    QCOMPARE(w.windowTitle(), QStringLiteral("Captures!"));
    QVERIFY(w.isWindow());
    // Only the context-help button shows in the title bar; there are no minimize or maximize
    // buttons.
    QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(w.windowFlags() & Qt::WindowContextHelpButtonHint);
    QCOMPARE(w.minimumHeight(), 440);
    QCOMPARE(w.splitter->orientation(), Qt::Vertical);
    QVERIFY(w.splitter->widget(0)->isAncestorOf(w.capListBox));
    QVERIFY(w.splitter->widget(0)->isAncestorOf(w.KanGroups));
    QVERIFY(w.splitter->widget(1)->isAncestorOf(w.capMemo));
    QVERIFY(!w.KanGroups->isEditable());
    QCOMPARE(w.KanGroups->count(), 0);
    // Four columns, with the first showing "1". The card sends the combo's index, so "1" goes out
    // as colno 0.
    QCOMPARE(w.colnum->count(), 4);
    QCOMPARE(w.colnum->currentText(), QStringLiteral("1"));
    // Extended selection lets the delete button remove several captures at once.
    QCOMPARE(w.capListBox->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(w.titleEdit->maxLength(), 50);
    QCOMPARE(w.Label1->text(), QStringLiteral("Title:"));
    QCOMPARE(w.deleteButton->text(), QStringLiteral("Del"));
    QCOMPARE(w.isPaused->text(), QStringLiteral("Pause"));
    QCOMPARE(w.capSubmit->text(), QStringLiteral("Create new card"));
    // Delete needs a current capture, and submit needs a group, a title and content; a new window
    // has none of these.
    QVERIFY(!w.deleteButton->isEnabled());
    QVERIFY(!w.capSubmit->isEnabled());
    QVERIFY(!w.isVisible());
    // Help topics and translations key on the designed names; the hints stay English.
    const QList<QPair<QWidget*, QString>> hints{
        {w.KanGroups, QStringLiteral("Kanban Group")},
        {w.colnum, QStringLiteral("Kanban column number")},
        {w.capListBox, QStringLiteral("Captured text")},
        {w.titleEdit, QStringLiteral("New Card Title")},
        {w.capMemo, QStringLiteral("New Card Content")},
        {w.deleteButton, QStringLiteral("Delete selected captured content")},
        {w.isPaused, QStringLiteral("Pause clipboard capture")},
        {w.capSubmit, QStringLiteral("Create a new card (Login needed)")},
    };
    // Listed in the same order as hints, so each tooltip is checked against the expected object
    // name.
    const QStringList names{QStringLiteral("KanGroups"), QStringLiteral("colnum"), QStringLiteral("capListBox"),
                            QStringLiteral("titleEdit"), QStringLiteral("capMemo"), QStringLiteral("deleteButton"),
                            QStringLiteral("isPaused"), QStringLiteral("capSubmit")};
    for (int i = 0; i < hints.size(); ++i) {
        QCOMPARE(hints[i].first->objectName(), names[i]);
        QCOMPARE(hints[i].first->toolTip(), hints[i].second);
    }
    QCOMPARE(w.Label1->objectName(), QStringLiteral("Label1"));
    QCOMPARE(w.objectName(), QStringLiteral("captureFrm"));
    window_.reset();
    QCOMPARE(captureFrm, nullptr);
}

void TestCaptureWindow::pauseBoxFollowsTheSetting()
{
    // The pause box takes its state from the host's pauseCapture setting when the window is built,
    // so the second open shows the changed value.
    QVERIFY(!open().isPaused->isChecked());
    host_->settingsValues.pauseCapture = true;
    QVERIFY(open().isPaused->isChecked());
}

void TestCaptureWindow::capture_data()
{
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<QStringList>("captures");
    QTest::newRow("a new text") << QStringList{QStringLiteral("hello")} << false << QStringList{QStringLiteral("hello")};
    // A text already in the list is not added again.
    QTest::newRow("the same twice") << QStringList{QStringLiteral("a"), QStringLiteral("a")} << false
                                    << QStringList{QStringLiteral("a")};
    // The comparison ignores letter case, including non-ASCII letters: "Über Text" and "üBER text"
    // count as the same.
    QTest::newRow("again in other letter case")
        << QStringList{QStringLiteral("\u00DCber Text"), QStringLiteral("\u00FCBER text")} << false
        << QStringList{QStringLiteral("\u00DCber Text")};
    // The copied text is trimmed first, so " \tword\r\n" and "word" are the same capture.
    QTest::newRow("trimmed, then compared") << QStringList{QStringLiteral(" \tword\r\n"), QStringLiteral("word")} << false
                                            << QStringList{QStringLiteral("word")};
    // A text that is blank after trimming is not captured and does not show the window.
    QTest::newRow("blanks only") << QStringList{QStringLiteral(" \t\r\n ")} << false << QStringList{};
    QTest::newRow("paused") << QStringList{QStringLiteral("hello")} << true << QStringList{};
    // Only the outer blanks are trimmed; the inner CR LF stays in the list as copied.
    QTest::newRow("several lines stay one capture")
        << QStringList{QStringLiteral("one\r\ntwo\nthree\n\n")} << false << QStringList{QStringLiteral("one\r\ntwo\nthree")};
    QTest::newRow("different texts in order") << QStringList{QStringLiteral("b"), QStringLiteral("a")} << false
                                              << QStringList{QStringLiteral("b"), QStringLiteral("a")};
    // Copied from a mail or chat program, a manager key carries no secret mark: its label tells.
    QTest::newRow("a manager key copied elsewhere")
        << QStringList{QStringLiteral("Encrypted Manager Key:U2FsdGVk+/=="), QStringLiteral("after it")} << false
        << QStringList{QStringLiteral("after it")};
    // The label is recognised after the leading blanks are trimmed, so this text is withheld.
    QTest::newRow("a manager key after blank lines")
        << QStringList{QStringLiteral(" \r\n\tEncrypted Manager Key:U2FsdGVk\r\n")} << false << QStringList{};
    // Only a text that starts with the label is withheld; one that mentions it later is captured
    // as usual.
    QTest::newRow("a text that only mentions the label")
        << QStringList{QStringLiteral("Paste the Encrypted Manager Key: here")} << false
        << QStringList{QStringLiteral("Paste the Encrypted Manager Key: here")};
}

void TestCaptureWindow::capture()
{
    QFETCH(QStringList, copied);
    QFETCH(bool, paused);
    QFETCH(QStringList, captures);
    TcaptureFrm& w = open();
    w.isPaused->setChecked(paused);
    // The content field holds text before copying, to show that a capture does not overwrite what
    // the member is typing.
    w.capMemo->setPlainText(QStringLiteral("being edited"));
    copy(copied);

    QCOMPARE(w.captures(), captures);
    const bool captured = !captures.isEmpty();
    // The window shows itself only when something was captured.
    QCOMPARE(w.isVisible(), captured);
    // Exactly one status text per capture added. Duplicates, blank texts and paused copies add
    // none.
    QCOMPARE(host_->statusTexts, captured ? QStringList(captures.size(), QString::fromLatin1(capturedStatus))
                                          : QStringList{});
    if (captured) {
        // The newest capture is the current one, and the only one selected.
        QCOMPARE(w.capListBox->currentRow(), captures.size() - 1);
        QCOMPARE(w.capListBox->selectedItems(), QList<QListWidgetItem*>{w.capListBox->currentItem()});
    }
    // What the member is writing stays.
    QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("being edited"));
    // Only the number of captures in the file is compared here; the file's bytes are checked in
    // the file tests.
    QCOMPARE(loadCaptures(capturesFile()).value_or(QStringList{QStringLiteral("<unreadable>")}).size(), captures.size());
}

void TestCaptureWindow::capturesAfterALoadedList()
{
    setList({QStringLiteral("First"), QStringLiteral("two\nlines")});
    TcaptureFrm& w = open();
    QCOMPARE(w.captures(), (QStringList{QStringLiteral("First"), QStringLiteral("two\nlines")}));
    // A loaded capture shows on one line.
    QVERIFY(!w.capListBox->item(1)->text().contains(QLatin1Char('\n')));
    // "FIRST" and "TWO\nLINES" match the loaded captures when case is ignored, so only "third" is
    // added.
    copy({QStringLiteral("FIRST"), QStringLiteral("TWO\nLINES"), QStringLiteral("third")});
    QCOMPARE(w.captures(), (QStringList{QStringLiteral("First"), QStringLiteral("two\nlines"), QStringLiteral("third")}));
}

void TestCaptureWindow::copiesDuringAServiceCallWait()
{
    TcaptureFrm& w = open();
    {
        // While the Wait is held, the copied texts are queued and not yet applied, as happens
        // during a service call.
        const MainThreadGate::Wait wait;
        copy({QStringLiteral("first"), QStringLiteral("second")});
        // The member pauses before the wait ends: what was copied before still counts.
        w.isPaused->setChecked(true);
        QVERIFY(w.captures().isEmpty());
        QVERIFY(host_->statusTexts.isEmpty());
    }
    // Once the Wait ends, both queued texts are captured in order, although the box was checked
    // before they ran: the pause state at the moment of copying is what counts.
    QTRY_COMPARE(w.captures(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    QVERIFY(w.isVisible());
}

void TestCaptureWindow::fileFollowsEveryChange()
{
    TcaptureFrm& w = open();
    // Opening the window with no file does not create one.
    QVERIFY(!QFile::exists(capturesFile()));
    copy({QStringLiteral("a")});
    QCOMPARE(readAll(capturesFile()), QByteArray("a\n"));
    copy({QStringLiteral("b\r\nc")});
    // The CR LF inside the capture is written as the 0xFC mark.
    QCOMPARE(readAll(capturesFile()), QByteArray("a\nb\xFC" "c\n"));
    w.capListBox->setCurrentRow(0);
    w.deleteButtonClick();
    QCOMPARE(readAll(capturesFile()), QByteArray("b\xFC" "c\n"));
    // A new window reads the list back.
    QCOMPARE(open().captures(), QStringList{QStringLiteral("b\nc")});
    // Its end writes the list it holds, also when the file went meanwhile.
    QVERIFY(QFile::remove(capturesFile()));
    // Destroying the window writes its list again, which recreates the removed file.
    window_.reset();
    QCOMPARE(readAll(capturesFile()), QByteArray("b\xFC" "c\n"));
    // Neither the missing file nor its rewrite shows a dialog.
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestCaptureWindow::unreadableFileIsNeverReplaced()
{
    // A folder at the file's path cannot be read as the captures file.
    QVERIFY(QDir().mkpath(capturesFile()));
    // The load fails when the window is built, so the msg650 warning comes during open.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg650")), DlgButton::Ok);
    TcaptureFrm& w = open();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!w.store().writable());
    // The window still captures for this run.
    copy({QStringLiteral("kept for the run")});
    QCOMPARE(w.captures(), QStringList{QStringLiteral("kept for the run")});
    window_.reset();
    // After the window is destroyed, the folder is still there: nothing replaced it.
    QVERIFY(QFileInfo(capturesFile()).isDir());
    // Only the load warning was shown; the refused saves add none.
    QCOMPARE(dialogs_->calls().size(), 1);
}

void TestCaptureWindow::deleteButton_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<QString>("memo");
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // Deleting the last row makes the new last item current and shows it in the content field.
    QTest::newRow("the last item: the new last one") << abc << QList<int>{2} << 2
                                                      << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 1
                                                      << QStringLiteral("b");
    // After a middle row is deleted, the item after it moves into the same row and becomes
    // current.
    QTest::newRow("a middle item: the one after it") << abc << QList<int>{1} << 1
                                                      << QStringList{QStringLiteral("a"), QStringLiteral("c")} << 1
                                                      << QStringLiteral("c");
    // Rows 0 and 2 of a, b, c, d are removed, leaving b, d. The current row was c, and the item
    // after it, d, is now row 1.
    QTest::newRow("several") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}
                             << QList<int>{0, 2} << 2 << QStringList{QStringLiteral("b"), QStringLiteral("d")} << 1
                             << QStringLiteral("d");
    // Deleting everything leaves no current row (-1) and an empty content field.
    QTest::newRow("all") << abc << QList<int>{0, 1, 2} << 0 << QStringList{} << -1 << QString();
    // With nothing selected, the button deletes nothing and puts the current capture over the
    // typed text.
    QTest::newRow("none selected: the current one is shown") << abc << QList<int>{} << 1 << abc << 1
                                                             << QStringLiteral("b");
}

void TestCaptureWindow::deleteButton()
{
    QFETCH(QStringList, list);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QStringList, left);
    QFETCH(int, currentAfter);
    QFETCH(QString, memo);
    setList(list);
    TcaptureFrm& w = open();
    // NoUpdate sets the current row without selecting it, so the row's selection can be set
    // separately below.
    w.capListBox->setCurrentRow(current, QItemSelectionModel::NoUpdate);
    w.capListBox->clearSelection();
    for (int row : selected)
        w.capListBox->item(row)->setSelected(true);
    w.capMemo->setPlainText(QStringLiteral("typed"));
    // The button is enabled by the current row alone, even when no row is selected.
    QVERIFY(w.deleteButton->isEnabled());

    QTest::mouseClick(w.deleteButton, Qt::LeftButton);
    QCOMPARE(w.captures(), left);
    QCOMPARE(w.capListBox->currentRow(), currentAfter);
    QCOMPARE(w.capMemo->toPlainText(), memo);
    // Afterwards only the new current item is selected.
    if (currentAfter >= 0)
        QCOMPARE(w.capListBox->selectedItems(), QList<QListWidgetItem*>{w.capListBox->item(currentAfter)});
    // The button is disabled once the list is empty.
    QCOMPARE(w.deleteButton->isEnabled(), currentAfter >= 0);
    // The file matches the list after the delete.
    QCOMPARE(loadCaptures(capturesFile()), std::optional<QStringList>(left));
}

void TestCaptureWindow::deleteKey_data()
{
    QTest::addColumn<QString>("focus"); // the control the key goes to
    QTest::addColumn<bool>("deletesCapture");
    QTest::newRow("in the list") << QStringLiteral("capListBox") << true;
    QTest::newRow("in the title") << QStringLiteral("titleEdit") << false;
    QTest::newRow("in the content") << QStringLiteral("capMemo") << false;
}

void TestCaptureWindow::deleteKey()
{
    QFETCH(QString, focus);
    QFETCH(bool, deletesCapture);
    setList({QStringLiteral("a"), QStringLiteral("b")});
    TcaptureFrm& w = open();
    w.show();
    w.capListBox->setCurrentRow(1);
    w.titleEdit->setText(QStringLiteral("title"));
    // With the cursor at 0, Delete in the title removes the first character: "title" becomes
    // "itle".
    w.titleEdit->setCursorPosition(0);
    w.capMemo->setPlainText(QStringLiteral("content"));
    QWidget* target = w.findChild<QWidget*>(focus);
    QVERIFY(target);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Delete);

    const QStringList left = deletesCapture ? QStringList{QStringLiteral("a")}
                                            : QStringList{QStringLiteral("a"), QStringLiteral("b")};
    QCOMPARE(w.captures(), left);
    QCOMPARE(w.titleEdit->text(), focus == QLatin1String("titleEdit") ? QStringLiteral("itle") : QStringLiteral("title"));
    // In the list, Delete removes "b". The remaining "a" becomes current and replaces the typed
    // content; in the two editors the key only deletes a character.
    const QString memo = deletesCapture ? QStringLiteral("a")
                                        : focus == QLatin1String("capMemo") ? QStringLiteral("ontent")
                                                                            : QStringLiteral("content");
    QCOMPARE(w.capMemo->toPlainText(), memo);

    // In the list without a current capture the key does nothing.
    if (deletesCapture) {
        w.capListBox->setCurrentRow(-1);
        QTest::keyClick(w.capListBox, Qt::Key_Delete);
        QCOMPARE(w.captures(), QStringList{QStringLiteral("a")});
    }
}

void TestCaptureWindow::pickingACaptureFillsTheContent()
{
    setList({QStringLiteral("first"), QStringLiteral("second\nline")});
    TcaptureFrm& w = open();
    w.show();
    // A freshly opened window has no current capture, so delete is disabled.
    QVERIFY(!w.deleteButton->isEnabled());
    const QRect second = w.capListBox->visualItemRect(w.capListBox->item(1));
    // The click goes to the viewport at the centre of the item's rectangle, as a real mouse click
    // would.
    QTest::mouseClick(w.capListBox->viewport(), Qt::LeftButton, {}, second.center());
    QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("second\nline"));
    QVERIFY(w.deleteButton->isEnabled());
    // Moving with the keys shows each capture as well.
    QTest::keyClick(w.capListBox, Qt::Key_Up);
    QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("first"));
    // Clicking the current capture again puts it back over what was typed.
    w.capMemo->setPlainText(QStringLiteral("typed"));
    const QRect first = w.capListBox->visualItemRect(w.capListBox->item(0));
    QTest::mouseClick(w.capListBox->viewport(), Qt::LeftButton, {}, first.center());
    // Clicking the current item again restores its text over the typed text.
    QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("first"));
}

void TestCaptureWindow::longCaptures_data()
{
    QTest::addColumn<QString>("capture");
    // The rows show that the cut depends on more than size. 2000 lines of 21 characters (42,000 in
    // all) are shown whole. One line of 20,000, 16 × 196,608 = 3,145,728 characters on one line,
    // and 29 × 150,000 = 4,350,000 characters of short lines are all cut.
    QTest::addColumn<bool>("whole"); // shown whole and editable, else its beginning only
    const auto repeated = [](const QString& piece, int times) {
        QString text;
        for (int i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    // Lines without blanks are the hardest to wrap: hexadecimal data, and non-ASCII text that ends
    // in a character of two halves.
    QTest::newRow("a page of short lines") << repeated(QStringLiteral("a short line of text\n"), 2000) << true;
    QTest::newRow("3 MB on one line") << repeated(QStringLiteral("0123456789abcdef"), 196608) << false;
    QTest::newRow("a line of 20,000 characters among short ones")
        << QStringLiteral("first\n") + QString(20000, QLatin1Char('x')) + QStringLiteral("\nlast") << false;
    QTest::newRow("non-ASCII, halves of a character at the cut")
        << repeated(QStringLiteral("\U0001F600\u00FC"), 400000) << false;
    QTest::newRow("4 MB of short lines") << repeated(QStringLiteral("0123456789abcdef 0123456789\r\n"), 150000) << false;
}

void TestCaptureWindow::longCaptures()
{
    QFETCH(QString, capture);
    QFETCH(bool, whole);
    api_->setDefault(QStringLiteral("createNewCard"), FakeReply::text(QStringLiteral("Card created")));
    TcaptureFrm& w = open();
    w.setKanbanGroups({{QStringLiteral("Team"), QStringLiteral("7")}});
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // "short" is copied after the long text, so the list has two captures to move between.
    copy({capture, QStringLiteral("short")});
    // The file keeps every capture whole; the list shows each on one line of its own.
    const QString kept = capture.trimmed();
    // The file gives CR LF back as LF, while the window's list keeps the capture as it was copied.
    const QString keptLines = QString(kept).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(loadCaptures(capturesFile()), std::optional<QStringList>(QStringList{keptLines, QStringLiteral("short")}));
    QCOMPARE(w.captures(), (QStringList{kept, QStringLiteral("short")}));
    // The list shortens the item's text to fewer than 1000 characters, on one line.
    QVERIFY(w.capListBox->item(0)->text().size() < 1000);
    QVERIFY(!w.capListBox->item(0)->text().contains(QLatin1Char('\n')));

    // Picked with a click, and again with the keys.
    const QRect first = w.capListBox->visualItemRect(w.capListBox->item(0));
    QTest::mouseClick(w.capListBox->viewport(), Qt::LeftButton, {}, first.center());
    // The first pass picks the capture with the click; the second picks it again with Up from
    // "short".
    for (int pass = 0; pass < 2; ++pass) {
        const QString shown = w.capMemo->toPlainText();
        // A cut capture is shown read-only, so the partial text cannot be edited and sent as if it
        // were whole.
        QCOMPARE(w.capMemo->isReadOnly(), !whole);
        // The field shows line breaks as its own.
        if (whole) {
            QCOMPARE(shown, keptLines);
        } else {
            // Its beginning, with a word of how much of the capture is not shown; no half of a
            // character.
            QVERIFY(shown.size() < 20000);
            // The marker "\n\n[… " is five UTF-16 units, so mid(end + 5) starts at the number of
            // characters left out.
            const qsizetype end = shown.lastIndexOf(QStringLiteral("\n\n[\u2026 "));
            QVERIFY(end >= 1000);
            const QString part = shown.left(end);
            // The shown part never ends with a lone high surrogate.
            QVERIFY(!part.back().isHighSurrogate());
            const QString word = shown.mid(end + 5);
            QVERIFY2(word.contains(QStringLiteral(" more characters")), qPrintable(word));
            bool number = false;
            // The count is read with the current locale, since it may carry group separators.
            const qsizetype more = QLocale().toLongLong(word.section(QLatin1Char(' '), 0, 0), &number);
            QVERIFY2(number, qPrintable(word));
            // The shown part is the capture minus its last "more" characters, with CR LF as LF. So
            // the number counts exactly what was left out.
            QCOMPARE(QString(kept.left(kept.size() - more)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), part);
        }
        // The card's content is the whole trimmed capture, not the shortened text in the field.
        QCOMPARE(w.cardContent(), kept);
        QTest::keyClick(w.capListBox, Qt::Key_Down);
        QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("short"));
        QVERIFY(!w.capMemo->isReadOnly());
        QCOMPARE(w.cardContent(), QStringLiteral("short"));
        QTest::keyClick(w.capListBox, Qt::Key_Up);
    }

    // The card gets the whole capture.
    w.titleEdit->setText(QStringLiteral("Data"));
    QVERIFY(w.capSubmit->isEnabled());
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("Card created")), DlgButton::Ok);
    QTest::mouseClick(w.capSubmit, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    const QJsonObject body = QJsonDocument::fromJson(api_->lastRequest(QStringLiteral("createNewCard")).body).object();
    // The whole capture is sent, with its CR LF turned into LF.
    QCOMPARE(body.value(QStringLiteral("content")).toString(), keptLines);

    // Deleted with the key, the next capture shows, and can be edited again.
    w.capListBox->setFocus();
    QTest::keyClick(w.capListBox, Qt::Key_Delete);
    QCOMPARE(w.captures(), QStringList{QStringLiteral("short")});
    QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("short"));
    QVERIFY(!w.capMemo->isReadOnly());
    QCOMPARE(loadCaptures(capturesFile()), std::optional<QStringList>(QStringList{QStringLiteral("short")}));
}

void TestCaptureWindow::groupsFromTheLogin()
{
    TcaptureFrm& w = open();
    // Each pair is a group's name and its id. The last group becomes current, here Team B with id
    // 23.
    w.setKanbanGroups({{QStringLiteral("Team A"), QStringLiteral("17")}, {QStringLiteral("Team B"), QStringLiteral("23")}});
    QCOMPARE(w.KanGroups->count(), 2);
    QCOMPARE(w.KanGroups->itemData(0).toString(), QStringLiteral("17"));
    QCOMPARE(w.KanGroups->itemData(1).toString(), QStringLiteral("23"));
    QCOMPARE(w.KanGroups->currentText(), QStringLiteral("Team B"));
    // A new login's groups replace the old ones.
    w.setKanbanGroups({{QStringLiteral("Solo"), QStringLiteral("5")}});
    QCOMPARE(w.KanGroups->count(), 1);
    QCOMPARE(w.KanGroups->currentData().toString(), QStringLiteral("5"));
    // An empty list leaves no group, which keeps submit disabled.
    w.setKanbanGroups({});
    QCOMPARE(w.KanGroups->count(), 0);
}

void TestCaptureWindow::submitEnabling_data()
{
    QTest::addColumn<bool>("group");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("all three") << true << QStringLiteral("T") << QStringLiteral("C") << true;
    QTest::newRow("no group") << false << QStringLiteral("T") << QStringLiteral("C") << false;
    QTest::newRow("blank title") << true << QStringLiteral(" \t") << QStringLiteral("C") << false;
    QTest::newRow("blank content") << true << QStringLiteral("T") << QStringLiteral("\n \r\n") << false;
}

void TestCaptureWindow::submitEnabling()
{
    QFETCH(bool, group);
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(bool, enabled);
    TcaptureFrm& w = open();
    // The order the member fills things in does not matter: each change judges again.
    w.titleEdit->setText(title);
    w.capMemo->setPlainText(content);
    // Without a group the button stays disabled whatever the title and content hold.
    QVERIFY(!w.capSubmit->isEnabled());
    if (group)
        w.setKanbanGroups({{QStringLiteral("Team"), QStringLiteral("1")}});
    QCOMPARE(w.capSubmit->isEnabled(), enabled);
    if (!enabled)
        return;
    // Clearing either the title or the content disables the button again.
    w.titleEdit->clear();
    QVERIFY(!w.capSubmit->isEnabled());
    w.titleEdit->setText(title);
    QVERIFY(w.capSubmit->isEnabled());
    w.capMemo->clear();
    QVERIFY(!w.capSubmit->isEnabled());
}

void TestCaptureWindow::sendCard_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("column"); // index in colnum
    QTest::addColumn<QString>("sentTitle");
    QTest::addColumn<QString>("sentContent");
    QTest::newRow("plain, last column") << QStringLiteral("Buy milk") << QStringLiteral("two litres") << 3
                                        << QStringLiteral("Buy milk") << QStringLiteral("two litres");
    // The title holds a backslash followed by n. It must arrive as those two characters, not as a
    // line break.
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" \\n") << QStringLiteral("C:\\new\\dir\\") << 0
                                            << QStringLiteral("say \"hi\" \\n") << QStringLiteral("C:\\new\\dir\\");
    QTest::newRow("line breaks") << QStringLiteral("T") << QStringLiteral("one\r\ntwo\nthree") << 1
                                             << QStringLiteral("T") << QStringLiteral("one\ntwo\nthree");
    QTest::newRow("non-ASCII") << QStringLiteral("\u00DCbersicht \u20AC") << QStringLiteral("\u4E2D\u6587 \U0001F600")
                               << 2 << QStringLiteral("\u00DCbersicht \u20AC") << QStringLiteral("\u4E2D\u6587 \U0001F600");
    QTest::newRow("trimmed") << QStringLiteral("  T \t") << QStringLiteral("\n\n body \n") << 0 << QStringLiteral("T")
                             << QStringLiteral("body");
}

void TestCaptureWindow::sendCard()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QFETCH(int, column);
    QFETCH(QString, sentTitle);
    QFETCH(QString, sentContent);
    api_->setDefault(QStringLiteral("createNewCard"), FakeReply::text(QStringLiteral("Card created")));
    setList({QStringLiteral("a capture")});
    TcaptureFrm& w = open();
    // The second group's id contains a quote, which the JSON body must escape. Being last, that
    // group is the current one.
    w.setKanbanGroups({{QStringLiteral("Team A"), QStringLiteral("17")}, {QStringLiteral("Team \"B\""), QStringLiteral("2\"3")}});
    // The member picks the capture, then edits it into the card.
    w.capListBox->setCurrentRow(0);
    QCOMPARE(w.capMemo->toPlainText(), QStringLiteral("a capture"));
    w.colnum->setCurrentIndex(column);
    w.titleEdit->setText(title);
    w.capMemo->setPlainText(content);
    // The field's text is read back here to compare with it after the send.
    const QString typed = w.capMemo->toPlainText();
    // The reply is shown as text under the application title, with no icon and only an OK button.
    dialogs_->expectBox(TextMatch::exact(QStringLiteral("Card created")), DlgButton::Ok)
        .caption(TextMatch::exact(appTitle()))
        .icon(DlgIcon::None)
        .buttons({DlgButton::Ok});

    QTest::mouseClick(w.capSubmit, Qt::LeftButton);
    VERIFY_DIALOGS_DONE(*dialogs_);
    const RecordedRequest sent = api_->lastRequest(QStringLiteral("createNewCard"));
    QCOMPARE(sent.method, QByteArray("POST"));
    QCOMPARE(sent.authorization(), QStringLiteral("tok \"1\""));
    QJsonParseError error{};
    const QJsonObject body = QJsonDocument::fromJson(sent.body, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // Exactly the four fields grpid, title, content and colno are sent.
    QCOMPARE(body.keys().size(), 4);
    QCOMPARE(body.value(QStringLiteral("grpid")).toString(), QStringLiteral("2\"3"));
    QCOMPARE(body.value(QStringLiteral("title")).toString(), sentTitle);
    QCOMPARE(body.value(QStringLiteral("content")).toString(), sentContent);
    // colno is a JSON number, not a string.
    QVERIFY(body.value(QStringLiteral("colno")).isDouble());
    QCOMPARE(body.value(QStringLiteral("colno")).toInt(), column);
    // The fields come in the order the service expects.
    const QByteArray raw = sent.body;
    QVERIFY(raw.startsWith("{\"grpid\":"));
    QVERIFY(raw.indexOf("\"title\":") < raw.indexOf("\"content\":"));
    QVERIFY(raw.endsWith(",\"colno\":" + QByteArray::number(column) + "}"));
    // Sending changes nothing in the window.
    QCOMPARE(w.captures(), QStringList{QStringLiteral("a capture")});
    QCOMPARE(w.titleEdit->text(), title);
    QCOMPARE(w.capMemo->toPlainText(), typed);
    // Index 1 is the group set last, still current after sending.
    QCOMPARE(w.KanGroups->currentIndex(), 1);
    QCOMPARE(w.colnum->currentIndex(), column);
}

void TestCaptureWindow::cardBodyOfAWindowsText()
{
    // Windows line breaks reach the service as LF: the carriage returns go.
    const NewCard card{QStringLiteral("7"), QStringLiteral(" a\r\nb "), QStringLiteral("one\r\ntwo\r\n"), 4};
    QCOMPARE(newCardBody(card).text(),
             QStringLiteral("{\"grpid\":\"7\",\"title\":\"a\\nb\",\"content\":\"one\\ntwo\",\"colno\":3}"));
}

void TestCaptureWindow::serviceRepliesShownAsTheyAre_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("reply");
    // The reply text is shown as it stands, with no parsing, even when it reads as an error.
    QTest::newRow("an error text") << 200 << QStringLiteral("Error: no such group /smsg/12/");
    // A 500 status still shows the body's text.
    QTest::newRow("an error status") << 500 << QStringLiteral("<html>Server Error</html>");
    // An empty reply shows the msg652 message rather than an empty box.
    QTest::newRow("empty: the card was not created") << 200 << QString();
}

void TestCaptureWindow::serviceRepliesShownAsTheyAre()
{
    QFETCH(int, status);
    QFETCH(QString, reply);
    api_->setDefault(QStringLiteral("createNewCard"), FakeReply::text(reply, status));
    TcaptureFrm& w = open();
    w.setKanbanGroups({{QStringLiteral("Team"), QStringLiteral("1")}});
    w.titleEdit->setText(QStringLiteral("T"));
    w.capMemo->setPlainText(QStringLiteral("C"));
    if (reply.isEmpty())
        dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg652")));
    else
        dialogs_->expectBox(TextMatch::exact(reply), DlgButton::Ok);
    w.capSubmitClick();
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Each click sends exactly one request, and there are no retries.
    QCOMPARE(api_->requestCount(QStringLiteral("createNewCard")), 1);
    QCOMPARE(dialogs_->calls().size(), 1);
}

void TestCaptureWindow::nothingSentWithoutGroupOrContent()
{
    TcaptureFrm& w = open();
    w.titleEdit->setText(QStringLiteral("T"));
    w.capMemo->setPlainText(QStringLiteral("C"));
    // The slot is called directly, past the disabled button, so these calls check that the slot
    // itself refuses.
    w.capSubmitClick(); // no group
    w.setKanbanGroups({{QStringLiteral("Team"), QStringLiteral("1")}});
    w.capMemo->setPlainText(QStringLiteral(" \n "));
    w.capSubmitClick(); // no content
    // The calls are synchronous: a request would have been made by now.
    QCOMPARE(api_->requestCount(), 0);
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestCaptureWindow::help_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("topic");
    // F1 opens the topic the main window follows, here the control under the mouse.
    QTest::newRow("? button") << QStringLiteral("button") << QStringLiteral("hashtagcapture");
    // Set before the window opens, the host's help topic is "capListBox"; F1 asks for that topic,
    // not the window's own.
    QTest::newRow("F1") << QStringLiteral("key") << QStringLiteral("capListBox");
    QTest::newRow("title bar") << QStringLiteral("title bar") << QStringLiteral("hashtagcapture");
}

void TestCaptureWindow::help()
{
    QFETCH(QString, how);
    QFETCH(QString, topic);
    host_->help.topic = QStringLiteral("capListBox");
    TcaptureFrm& w = open();
    // The title bar's request reaches hidden windows too: they stay quiet.
    QEvent enter(QEvent::EnterWhatsThisMode);
    QCoreApplication::sendEvent(&w, &enter);
    QVERIFY(host_->helpTopics.isEmpty());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (how == QLatin1String("button")) {
        w.helpButton->click();
    } else if (how == QLatin1String("key")) {
        w.activateWindow();
        w.titleEdit->setFocus();
        QTest::keyClick(w.titleEdit, Qt::Key_F1);
    } else {
        // The same event on the shown window opens the window's own topic.
        QCoreApplication::sendEvent(&w, &enter);
    }
    QCOMPARE(host_->helpTopics, QStringList{topic});
}

void TestCaptureWindow::showTakesTheMainWindowHeight()
{
    host_->height = 610;
    TcaptureFrm& w = open();
    // The spy records every boundsChanged the window emits after it is shown.
    QSignalSpy bounds(&w, &TcaptureFrm::boundsChanged);
    w.show();
    // On showing, the window takes the host's height of 610.
    QCOMPARE(w.height(), 610);
    w.move(w.x() + 15, w.y() + 5);
    // QTRY is used because the move is applied by the window system and reported only through the
    // event loop.
    QTRY_VERIFY(!bounds.isEmpty());
    w.hide();
    // Never below the window's least height.
    host_->height = 300;
    w.show();
    // A host height of 300 is raised to the window's minimum of 440.
    QCOMPARE(w.height(), 440);
}

// QTEST_MAIN creates a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TestCaptureWindow)
#include "tst_capturewindow.moc"
