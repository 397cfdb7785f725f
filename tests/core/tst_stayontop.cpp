/*
 * Tests TstayOnTop, the message window. fitText sizes the window against the primary screen,
 * showMessage runs it modally and queues any message asked for while one is showing, and
 * hasExtraHelp looks a key up in extrahelp.txt in the executable's folder, which init points at a
 * temporary directory. showMessage blocks the test, so ModalDriver acts on the window from a timer
 * once it has become the active modal widget. restoreHelpTopic is defined here and counts its
 * calls, so each close can be checked for putting the saved help topic back after the window has
 * gone.
 */
#include "core/Dialogs.h"
#include "core/window/StayOnTop.h"
#include "platform/Paths.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

// The main window puts the saved topic back; here each call is recorded.
namespace {
// Both are read by the tests and reset in init.
int restoreCalls = 0;
bool windowVisibleDuringRestore = false;
} // namespace

// Stands in for the main window's function. windowVisibleDuringRestore is set only when the global
// stayOnTop is visible during the call, and showMessageReturnsOnEveryClose expects that never to
// happen.
void restoreHelpTopic()
{
    ++restoreCalls;
    if (stayOnTop && stayOnTop->isVisible())
        windowVisibleDuringRestore = true;
}

namespace {
// Runs `action` once each time the window is shown modally; a window that stays open past the
// safety limit is closed, so that a fault fails the test instead of hanging it.
class ModalDriver : public QObject {
public:
    // The Show event only marks a showing as pending; the poll runs the action once the window is
    // both visible and the active modal widget, that is, from inside showMessage's modal loop,
    // once per showing.
    ModalDriver(TstayOnTop& window, std::function<void(int showing)> action)
        : window_(window), action_(std::move(action))
    {
        window_.installEventFilter(this);
        connect(&poll_, &QTimer::timeout, this, [this] {
            if (pending_ && window_.isVisible() && QApplication::activeModalWidget() == &window_) {
                pending_ = false;
                action_(showings_++);
            }
        });
        // Polled every 5 ms.
        poll_.start(5);
        connect(&safety_, &QTimer::timeout, this, [this] {
            if (window_.isVisible()) {
                timedOut = true;
                window_.done(QDialog::Rejected);
            }
        });
        // After 20 s a window that is still shown is rejected and timedOut is set, so showMessage
        // returns and the test fails on timedOut.
        safety_.start(20000);
    }
    bool timedOut = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::Show)
            pending_ = true;
        // Returns false so that the Show event still reaches the window.
        return false;
    }

private:
    TstayOnTop& window_;
    std::function<void(int)> action_;
    QTimer poll_;
    QTimer safety_;
    bool pending_ = false;
    // The number of showings acted on so far; the action gets it as a 0-based index.
    int showings_ = 0;
};

// Numbered from 1 and joined with LF, with no final line break: lines(3) is "line1\nline2\nline3".
QString lines(int count, const QString& word = QStringLiteral("line"))
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << word + QString::number(i);
    return list.join(QLatin1Char('\n'));
}

// The full geometry of the primary screen, not its available area; the expected window width is
// derived from it.
int screenWidth()
{
    return QGuiApplication::primaryScreen()->geometry().width();
}
} // namespace

class TestStayOnTop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sizing_data();
    void sizing();
    void oneWordGivesMinimumHeight();
    void finalLineBreakAddsOneLine();
    void showMessageReturnsOnEveryClose_data();
    void showMessageReturnsOnEveryClose();
    void messageDuringMessageIsQueued();
    void extraHelp_data();
    void extraHelp();

private:
    // Shared by every test as the executable folder; cleanup removes only extrahelp.txt.
    QTemporaryDir dir_;
};

void TestStayOnTop::init()
{
    QVERIFY(dir_.isValid());
    platform::Paths::setExeDirOverride(dir_.path());
    restoreCalls = 0;
    windowVisibleDuringRestore = false;
    // No saved topic is left over from showMessageReturnsOnEveryClose.
    savedHelpTopic.clear();
}

void TestStayOnTop::cleanup()
{
    platform::Paths::setExeDirOverride({});
    QFile::remove(dir_.filePath(QStringLiteral("extrahelp.txt")));
}

void TestStayOnTop::sizing_data()
{
    QTest::addColumn<QString>("text");
    // capped marks the texts too tall for the screen, whose memo must scroll.
    QTest::addColumn<bool>("capped");

    QTest::newRow("one word") << "Done" << false;
    QTest::newRow("sentence") << "The repository was pushed." << false;
    QTest::newRow("paragraph that wraps")
        << QStringLiteral("Someone else in your group may have pushed some changes to this repository. ").repeated(8)
        << false;
    QTest::newRow("word wider than the memo") << QString(300, QLatin1Char('x')) << false;
    QTest::newRow("tabs") << "name\tsize\tdate\nreport.docx\t12 KB\t2024-01-02\n\t\t\tindented" << false;
    QTest::newRow("CRLF lines") << "first\r\nsecond\r\nthird\r\n" << false;
    QTest::newRow("many lines") << lines(20) << false;
    QStringList growing; // some of them just fit the memo's width, some wrap just so
    for (int length = 30; length <= 45; ++length)
        growing << QString(length, QLatin1Char('a'));
    QTest::newRow("lines of growing length") << growing.join(QLatin1Char('\n')) << false;
    QTest::newRow("longer than the screen") << lines(400) << true;
    QTest::newRow("long unbroken text") << QString(40000, QLatin1Char('y')) << true;
}

// The window is one third of the screen wide plus 20; the memo shows the whole text, or, when
// that would not fit on the screen, the window keeps to the screen and the memo scrolls.
void TestStayOnTop::sizing()
{
    QFETCH(QString, text);
    QFETCH(bool, capped);
    TstayOnTop window;
    window.fitText(lines(400)); // a refit must not depend on the text before
    window.fitText(text);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString shown = text;
    // The memo holds CRLF line ends as LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(window.Memo1->toPlainText(), shown);
    // On a screen 1920 px wide the window is 1920 / 3 + 20 = 660 px wide.
    QCOMPARE(window.width(), screenWidth() / 3 + 20);
    QCOMPARE(window.Memo1->geometry().topLeft(), QPoint(15, 15));
    // The memo is inset by 15 px on the left and top, and its width leaves 15 px on the right as
    // well.
    QCOMPARE(window.Memo1->width(), window.width() - 30);
    QVERIFY(window.Memo1->height() >= 60);
    // The window height is the memo plus the 48 px bottom panel plus 24; with the 60 px minimum
    // memo that gives 132.
    QCOMPARE(window.height(), window.Memo1->height() + 48 + 24);
    QCOMPARE(window.Panel1->geometry(), QRect(0, window.height() - 48, window.width(), 48));
    QVERIFY(window.Panel1->geometry().contains(window.Button1->geometry().translated(window.Panel1->pos())));

    const QRect available = window.screen()->availableGeometry();
    // The whole frame, title bar included, must fit in the screen's available area.
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("window %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())
                            .arg(available.width()).arg(available.height())));

    // The document height is rounded up before it is compared with the viewport.
    const int textHeight = qCeil(window.Memo1->document()->size().height());
    if (capped) {
        QCOMPARE(window.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QVERIFY(window.Memo1->verticalScrollBar()->isVisible());
        QVERIFY(textHeight > window.Memo1->viewport()->height());
    } else {
        // An uncapped text fits whole: no vertical scroll bar, and no horizontal range either,
        // since even the 300-character word is wrapped.
        QCOMPARE(window.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY2(textHeight <= window.Memo1->viewport()->height(),
                 qPrintable(QStringLiteral("text %1 px, memo %2 px").arg(textHeight).arg(window.Memo1->viewport()->height())));
        QCOMPARE(window.Memo1->horizontalScrollBar()->maximum(), 0);
    }
}

void TestStayOnTop::oneWordGivesMinimumHeight()
{
    TstayOnTop window;
    window.fitText(QStringLiteral("Saved"));
    // fitText sizes the window without showing it; a single word gets the 60 px minimum.
    QCOMPARE(window.Memo1->height(), 60);
    QCOMPARE(window.width(), screenWidth() / 3 + 20);
}

// Short texts are both raised to the minimum height, so a text of several lines shows it.
void TestStayOnTop::finalLineBreakAddsOneLine()
{
    TstayOnTop window;
    window.fitText(lines(8));
    const int without = window.Memo1->height();
    window.fitText(lines(8) + QLatin1Char('\n'));
    const int with = window.Memo1->height();
    QVERIFY(without > 60);
    // A final line break adds exactly one line of the memo's font; eight lines are already above
    // the minimum, so the extra line is not absorbed by it.
    QCOMPARE(with - without, QFontMetrics(window.Memo1->font()).height());
}

void TestStayOnTop::showMessageReturnsOnEveryClose_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK button") << "ok";
    QTest::newRow("window closed") << "close";
    QTest::newRow("Escape") << "escape";
}

void TestStayOnTop::showMessageReturnsOnEveryClose()
{
    QFETCH(QString, how);
    setAppTitle(QStringLiteral("Git Brolt - Version: 1.2.3.4"));
    QWidget mainWindow;
    mainWindow.setGeometry(120, 90, 500, 400);
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    TstayOnTop window(&mainWindow);
    // A saved topic, so that there is something to put back on close.
    savedHelpTopic = QStringLiteral("pushing");

    QString caption;
    QString text;
    QPoint centre;
    // Caption, text and position are read inside the modal loop, while the window is still shown.
    ModalDriver driver(window, [&](int) {
        caption = window.windowTitle();
        text = window.Memo1->toPlainText();
        centre = window.geometry().center();
        if (how == QLatin1String("ok"))
            QTest::mouseClick(window.Button1, Qt::LeftButton);
        else if (how == QLatin1String("close"))
            window.close();
        else
            QTest::keyClick(&window, Qt::Key_Escape);
    });
    // Blocks until the driver closes the window.
    window.showMessage(QStringLiteral("Pushed."));

    QVERIFY(!driver.timedOut);
    QVERIFY(!window.isVisible());
    QCOMPARE(text, QStringLiteral("Pushed."));
    QCOMPARE(caption, appTitle());
    // The window is centred on its parent to within 2 px.
    QVERIFY((centre - mainWindow.geometry().center()).manhattanLength() <= 2);
    QCOMPARE(restoreCalls, 1);
    QVERIFY(!windowVisibleDuringRestore);
}

// A message asked for while one is showing waits for it: one window, one modal loop at a time.
void TestStayOnTop::messageDuringMessageIsQueued()
{
    // Any "Recursive call" warning, which a nested modal loop would give, fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Recursive call")));
    TstayOnTop window;
    QStringList seen;
    bool innerReturned = false;
    QString textWhenInnerReturned;
    ModalDriver driver(window, [&](int showing) {
        seen << window.Memo1->toPlainText();
        if (showing == 0) {
            // Both calls return at once while "first" is up, and the window still shows "first";
            // they show afterwards, in the order they were asked.
            window.showMessage(QStringLiteral("second"));
            window.showMessage(QStringLiteral("third"));
            innerReturned = true;
            textWhenInnerReturned = window.Memo1->toPlainText();
        }
        window.Button1->click();
    });
    window.showMessage(QStringLiteral("first"));

    QVERIFY(!driver.timedOut);
    QVERIFY(innerReturned);
    QCOMPARE(textWhenInnerReturned, QStringLiteral("first"));
    QCOMPARE(seen, (QStringList{"first", "second", "third"}));
    // restoreHelpTopic runs once for each message shown.
    QCOMPARE(restoreCalls, 3);
    QVERIFY(!window.isVisible());

    // The queue is empty afterwards: the next message shows only itself.
    seen.clear();
    window.showMessage(QStringLiteral("fourth"));
    QCOMPARE(seen, QStringList{"fourth"});
}

void TestStayOnTop::extraHelp_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("expected");

    // The keys are matched as plain text anywhere in the file and case-sensitively; an empty key
    // and a missing file both give false.
    const QByteArray keys("msg0151\r\nmsg200\r\n");
    QTest::newRow("key on its own line") << keys << "msg200" << true;
    // "msg015" is found inside "msg0151".
    QTest::newRow("key inside a longer key") << keys << "msg015" << true;
    QTest::newRow("other case") << keys << "MSG015" << false;
    QTest::newRow("key not listed") << keys << "msg201" << false;
    QTest::newRow("empty key") << keys << "" << false;
    QTest::newRow("no file") << QByteArray() << "msg015" << false;
}

void TestStayOnTop::extraHelp()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(bool, expected);
    if (!file.isNull()) {
        QFile out(dir_.filePath(QStringLiteral("extrahelp.txt")));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), file.size());
    }
    TstayOnTop window;
    QCOMPARE(window.hasExtraHelp(key), expected);
}

QTEST_MAIN(TestStayOnTop)
#include "tst_stayontop.moc"
