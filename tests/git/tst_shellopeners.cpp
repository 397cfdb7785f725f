// The shell openers: what they hand to the desktop and what they tell when the desktop refuses.
#include "core/Translations.h"
#include "git/ShellOpeners.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TempInstall.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test slot gets fresh fixtures from init and loses them in cleanup, so no state carries from
// one test to the next.
class TestShellOpeners : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openedWhenTheDesktopAgrees();
    void missingFileStartsNothing();
    void refusals();
    void terminalErrorNumber_data();
    void terminalErrorNumber();

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    std::unique_ptr<RecordingDesktop> desktop_;
    // Path of a one-byte file inside dir_; its name holds a blank so the openers are checked with
    // such paths.
    QString file_;
};

void TestShellOpeners::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    file_ = dir_->filePath(QStringLiteral("a file.txt"));
    QVERIFY(TempInstall::writeFile(file_, "x"));
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<InstalledDialogs>();
    desktop_ = std::make_unique<RecordingDesktop>();
}

void TestShellOpeners::cleanup()
{
    // Fixtures are released in the reverse of the order init built them.
    desktop_.reset();
    dialogs_.reset();
    english_.reset();
    dir_.reset();
}

void TestShellOpeners::openedWhenTheDesktopAgrees()
{
    const QString folder = dir_->path() + QStringLiteral("/with blank/");
    openCmdWindow(folder);
    openWithDialog(file_);
    openInDefaultApp(file_);
    // The recording desktop logs each request as a kind, a space and the path, in call order; the
    // folder keeps its blank and trailing slash unchanged.
    QCOMPARE(desktop_->opened, (QStringList{QStringLiteral("terminal ") + folder, QStringLiteral("chooser ") + file_,
                                            QStringLiteral("file ") + file_}));
    // When the desktop agrees, no message is shown.
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestShellOpeners::missingFileStartsNothing()
{
    const QString missing = dir_->filePath(QStringLiteral("gone.txt"));
    // A missing file is reported with msg014 naming its path, and nothing is handed to the
    // desktop.
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg014"), {missing})));
    openInDefaultApp(missing);
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(desktop_->opened.isEmpty());
}

void TestShellOpeners::refusals()
{
    // With every desktop request refused, the chooser refusal is matched by msg012's key alone,
    // while the default-app refusal must name the file in msg013.
    desktop_->succeed = false;
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg012")));
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg013"), {file_})));
    openWithDialog(file_);
    openInDefaultApp(file_);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // Exactly one message per refusal.
    QCOMPARE(dialogs_->messages().size(), 2);
}

void TestShellOpeners::terminalErrorNumber_data()
{
    QTest::addColumn<bool>("terminalInstalled");
    QTest::addColumn<QString>("number");
    // With no terminal on PATH, msg002 shows "2"; with one present but the desktop refusing, it
    // shows "1".
    QTest::newRow("no terminal program") << false << QStringLiteral("2");
    QTest::newRow("terminal did not start") << true << QStringLiteral("1");
}

void TestShellOpeners::terminalErrorNumber()
{
    QFETCH(bool, terminalInstalled);
    QFETCH(QString, number);
    ScopedEnvironment env;
    // TERMINAL is unset and PATH holds only the new bin folder, so the only terminal that can be
    // found is the xterm written there.
    env.unset("TERMINAL");
    const QString bin = dir_->path() + QStringLiteral("/bin");
    QVERIFY(QDir().mkpath(bin));
    env.set("PATH", bin);
    if (terminalInstalled) {
        QVERIFY(TempInstall::writeFile(bin + QStringLiteral("/xterm"), "#!/bin/sh\n"));
        // The script must be owner-executable to count as an installed terminal.
        QVERIFY(QFile::setPermissions(bin + QStringLiteral("/xterm"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    desktop_->succeed = false;
    dialogs_->expectMsg(TextMatch::exact(trFmt(QStringLiteral("msg002"), {number})));
    openCmdWindow(dir_->path() + QLatin1Char('/'));
    VERIFY_DIALOGS_DONE(*dialogs_);
}

QTEST_GUILESS_MAIN(TestShellOpeners)
#include "tst_shellopeners.moc"
