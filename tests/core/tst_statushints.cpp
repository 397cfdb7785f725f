// The hints of the main window's controls in its status bar, as the member sees them: the mouse
// moved over the controls of the real window.
#include "core/window/BottomBar.h"
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "tests/support/WindowFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTest>
#include <QFrame>
#include <QToolButton>

class TestStatusHints : public QObject {
    Q_OBJECT

private slots:
    void hintsFollowTheMouse_data();
    void hintsFollowTheMouse();
    void statusBarHasARowOfItsOwn();
};

void TestStatusHints::hintsFollowTheMouse_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("statusBarShown");
    QTest::newRow("hints and status hints") << QStringLiteral("[System]\nShowHints=1\nShowStatusHints=1\n") << true;
    QTest::newRow("status hints off: the hidden bar still takes them")
        << QStringLiteral("[System]\nShowHints=1\n") << false;
}

void TestStatusHints::hintsFollowTheMouse()
{
    QFETCH(QString, ini);
    QFETCH(bool, statusBarShown);
    WindowOptions options;
    options.ini = ini;
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* form = fixture.startShown();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QCOMPARE(form->bottomBar().StatusBar1->isVisible(), statusBarShown);
    // Two controls of the bottom bar that show before a login, each with its own hint.
    const QString identityHint = ::tr(QStringLiteral("usernameEdit"));
    const QString passwordHint = ::tr(QStringLiteral("passwordEdit"));
    QVERIFY(form->bottomBar().usernameEdit->isVisible() && form->bottomBar().passwordEdit->isVisible());
    QCOMPARE(form->bottomBar().usernameEdit->statusTip(), identityHint);
    QVERIFY(!passwordHint.isEmpty() && passwordHint != identityHint);
    QTest::mouseMove(form->bottomBar().usernameEdit);
    QTRY_COMPARE(form->bottomBar().StatusBar1->currentMessage(), identityHint);
    QTest::mouseMove(form->bottomBar().passwordEdit);
    QTRY_COMPARE(form->bottomBar().StatusBar1->currentMessage(), passwordHint);

    // Off the controls with a hint, the status bar is empty again.
    QVERIFY(form->bottomBar().statusTip().isEmpty());
    QTest::mouseMove(&form->bottomBar(), QPoint(1, 1));
    QTRY_COMPARE(form->bottomBar().StatusBar1->currentMessage(), QString());
    VERIFY_DIALOGS_DONE(fixture.dialogs());
}

void TestStatusHints::statusBarHasARowOfItsOwn()
{
    WindowOptions options;
    options.ini = QStringLiteral("[System]\nShowHints=1\nShowStatusHints=1\n");
    WindowFixture fixture(options);
    QVERIFY2(fixture.isValid(), qPrintable(fixture.errorString()));
    TForm1* form = fixture.startLoggedIn();
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY(form->bottomBar().StatusBar1->isVisible());
    const QList<QWidget*> fields{form->bottomBar().usernameEdit, form->bottomBar().passwordEdit};
    const auto widths = [&] {
        QList<int> sizes;
        for (const QWidget* field : fields)
            sizes.append(field->width());
        return sizes;
    };
    // The layouts of the window and of its bottom bar, done now rather than in a later turn.
    const auto settle = [] {
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    };
    // The bottom bar's longest hint shows whole.
    const QString hint = form->bottomBar().passwordEdit->statusTip();
    form->bottomBar().StatusBar1->showMessage(hint);
    settle();
    QVERIFY(form->bottomBar().StatusBar1->contentsRect().width() >= form->bottomBar().StatusBar1->fontMetrics().horizontalAdvance(hint));
    // The fields take the room the bar leaves them, as wide with the status bar as without it.
    const QList<int> withBar = widths();
    for (const QWidget* field : fields)
        QVERIFY(field->width() > field->sizeHint().width());
    form->bottomBar().StatusBar1DblClick();
    settle();
    QVERIFY(!form->bottomBar().StatusBar1->isVisible());
    QCOMPARE(widths(), withBar);
}

QTEST_MAIN(TestStatusHints)
#include "tst_statushints.moc"
