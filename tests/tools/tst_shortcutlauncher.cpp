// The shortcut launcher over a test host: the caption rule, the list read from two temporary
// desktop folders (first folder wins, LaunchOnlyExe, entries that do not count), read only once,
// and launching a recording program with the arguments and the Work page's folder.
#include "tests/support/OwnTranslations.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShippedEnglish.h"
#include "tests/support/TestFiles.h"
#include "tests/tools/AskForHelp.h"
#include "tests/tools/TestToolsHost.h"
#include "tools/ShortcutList.h"
#include "tools/TForm4.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

namespace {

// Owner read, write and execute. The recording scripts need these bits to run, and an entry
// written with them counts as trusted where one written with only owner read and write does not
// (see the untrusted row of loading_data).
constexpr QFile::Permissions executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                        | QFile::WriteUser | QFile::ExeUser;

// Succeeds only if the open, the full write and the permission change all succeed. Each step runs
// only if the one before it worked, so a failed open leaves the permissions untouched.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions = executable)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.setPermissions(permissions);
}

// Records its working folder, then its arguments, each ended by a NUL; written whole at the end.
const QByteArray recordingProgram = "#!/bin/sh\n"
                                    "{ printf '%s\\0' \"$PWD\"; for a; do printf '%s\\0' \"$a\"; done; } >\"$0.out.tmp\"\n"
                                    "mv \"$0.out.tmp\" \"$0.out\"\n";

// Builds a minimal application entry whose Exec quotes the program path and passes %F. The extra
// text is appended after the Exec line as given, so each extra key must end with a newline if
// anything follows it.
QByteArray entryOf(const QString& program, const QString& extra = QString())
{
    return ("[Desktop Entry]\nType=Application\nExec=\"" + program + "\" %F\n" + extra).toUtf8();
}

} // namespace

// QtTest calls init before each test function and cleanup after it, so every test starts with an
// empty pair of desktop folders, fresh scripts and a new window.
class TestShortcutLauncher : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void caption_data();
    void caption();
    void shownName_data();
    void shownName();
    void windowAsDesigned();
    void loading_data();
    void loading();
    void firstFolderWins();
    void loadsOnlyOnce();
    void loadsAgainWhileNothingWasFound();
    void launch_data();
    void launch();
    void terminalEntryRunsInTheTerminal_data();
    void terminalEntryRunsInTheTerminal();
    void nothingSelected();
    void argsClickSelectsAll();
    void help_data();
    void help();
    void showTakesTheMainWindowHeight();

private:
    // With no name this returns the folder itself with a trailing slash, which is the form given
    // to the desktop folder override. With a name it returns a file inside that folder.
    [[nodiscard]] QString desk(int n, const QString& name = QString()) const
    {
        return dir_->filePath(QStringLiteral("desk%1/").arg(n)) + name;
    }
    [[nodiscard]] QStringList captions() const;
    // Fails the running test unless exactly one top-level item's text matches the caption exactly.
    // On failure it returns without changing the current item.
    void select(const QString& caption);

    // Owns the temporary tree (desk1, desk2, bin and "work folder"). Every other path field points
    // inside it, so it must be the last thing released.
    std::unique_ptr<QTemporaryDir> dir_;
    QString program_;
    QString tool_;
    QString document_;
    std::unique_ptr<ShippedEnglish> english_;
    std::unique_ptr<InstalledDialogs> dialogs_;
    // The window is built from this host and reads its settings, folder, height and help topic.
    // The host must therefore outlive the window.
    std::unique_ptr<TestToolsHost> host_;
    std::unique_ptr<TForm4> window_;
};

void TestShortcutLauncher::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // "work folder" contains a blank, so launching there also checks that a working folder with
    // spaces is handled.
    for (const char* folder : {"desk1", "desk2", "bin", "work folder"})
        QVERIFY(QDir(dir_->path()).mkpath(QString::fromLatin1(folder)));
    program_ = dir_->filePath(QStringLiteral("bin/recorder"));
    QVERIFY(writeFile(program_, recordingProgram));
    tool_ = dir_->filePath(QStringLiteral("bin/tool"));
    // A second recording script with a different path, so a link to it and an entry for program_
    // point at different targets.
    QVERIFY(writeFile(tool_, recordingProgram));
    document_ = dir_->filePath(QStringLiteral("bin/report.pdf"));
    // Written without execute bits, so with LaunchOnlyExe on it counts as a document and its links
    // are left out.
    QVERIFY(writeFile(document_, "%PDF", QFile::ReadOwner | QFile::WriteOwner));
    // Desk1 is listed before desk2. That order is what firstFolderWins depends on.
    platform::setDesktopFoldersOverride(QStringList{desk(1), desk(2)});
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
    dialogs_ = std::make_unique<InstalledDialogs>();
    host_ = std::make_unique<TestToolsHost>();
    // Most tests list only programs. Tests that need documents turn this off before calling
    // loadShortcuts.
    host_->settingsValues.launchOnlyExe = true;
    window_ = std::make_unique<TForm4>(*host_);
}

void TestShortcutLauncher::cleanup()
{
    // Teardown runs in reverse order of dependence. The window goes before the host it was built
    // from, and the override is cleared before the folders it names are removed.
    window_.reset();
    host_.reset();
    dialogs_.reset();
    english_.reset();
    platform::setDesktopFoldersOverride(std::nullopt);
    dir_.reset();
}

QStringList TestShortcutLauncher::captions() const
{
    QStringList texts;
    for (int i = 0; i < window_->ListBox1->topLevelItemCount(); ++i)
        texts.append(window_->ListBox1->topLevelItem(i)->text(0));
    return texts;
}

void TestShortcutLauncher::select(const QString& caption)
{
    const QList<QTreeWidgetItem*> found = window_->ListBox1->findItems(caption, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    window_->ListBox1->setCurrentItem(found.first());
}

// Expected captions. A final .lnk goes whatever its case, every lowercase .exe goes, and "-
// Shortcut" goes only in that exact case, leaving the blank before it. For example, "Grüße.exe -
// Shortcut.lnk" loses .lnk, .exe and "- Shortcut" and ends as "Grüße ".
void TestShortcutLauncher::caption_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("program link") << QStringLiteral("Foo.exe.lnk") << QStringLiteral("Foo");
    QTest::newRow("blank before the removed text stays") << QStringLiteral("Foo - Shortcut.lnk") << QStringLiteral("Foo ");
    QTest::newRow("extension in capitals") << QStringLiteral("Bar.LNK") << QStringLiteral("Bar");
    QTest::newRow("every .exe") << QStringLiteral("a.exe.b.exe") << QStringLiteral("a.b");
    QTest::newRow(".EXE is not .exe") << QStringLiteral("Tool.EXE") << QStringLiteral("Tool.EXE");
    QTest::newRow("- shortcut is not - Shortcut") << QStringLiteral("Foo - shortcut") << QStringLiteral("Foo - shortcut");
    QTest::newRow("only a final .lnk") << QStringLiteral("a.lnk.txt") << QStringLiteral("a.lnk.txt");
    QTest::newRow("desktop entry name") << QStringLiteral("Text Editor") << QStringLiteral("Text Editor");
    QTest::newRow("non-ASCII") << QStringLiteral("Grüße.exe - Shortcut.lnk") << QStringLiteral("Grüße ");
}

void TestShortcutLauncher::caption()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QCOMPARE(shortcutCaption(name), caption);
}

// A set Name is shown unchanged, quotes included. An entry without one shows its file name minus
// the suffix, even in capitals. A link shows its whole file name, since shownName applies no
// caption rule.
void TestShortcutLauncher::shownName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("entry's name") << QStringLiteral("/d/editor.desktop") << QStringLiteral("Text \"Editor\"")
                                  << QStringLiteral("Text \"Editor\"");
    QTest::newRow("entry without a name") << QStringLiteral("/d/My Tool.DESKTOP") << QString() << QStringLiteral("My Tool");
    QTest::newRow("link") << QStringLiteral("/d/Foo.exe - Shortcut.lnk") << QString()
                          << QStringLiteral("Foo.exe - Shortcut.lnk");
}

void TestShortcutLauncher::shownName()
{
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    platform::DesktopShortcut shortcut;
    shortcut.file = file;
    shortcut.name = name;
    QCOMPARE(shortcutName(shortcut), shown);
}

// Form4 points at the window while it lives, and destroying the window resets it to null. The
// window is released first so that this can be checked before a second window is built.
void TestShortcutLauncher::windowAsDesigned()
{
    TForm4& w = *window_;
    QCOMPARE(w.objectName(), QStringLiteral("Form4"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Launch Desktop App"));
    QCOMPARE(w.minimumWidth(), 355);
    QCOMPARE(w.ListBox1->headerItem()->text(0), QStringLiteral("Shortcut"));
    QCOMPARE(w.atFolder->text(), QStringLiteral("At folder"));
    QCOMPARE(w.launchBtn->text(), QStringLiteral("Launch"));
    QCOMPARE(w.dLabel1->text(), QStringLiteral("Args:"));
    QCOMPARE(w.ListBox1->toolTip(), QStringLiteral("List of shortcuts as seen your desktop"));
    QCOMPARE(Form4, &w);
    window_.reset();
    QCOMPARE(Form4, nullptr);

    // Captions of labels and hints of every control come from the translations by component name.
    OwnTranslations own("dLabel1=Arguments:\nListBox1=Programs here\nlaunchBtn=Start it\n");
    QVERIFY(own.loaded());
    // Built only after the translations are loaded, because the texts are taken while the window
    // is constructed.
    TForm4 translated(*host_);
    QCOMPARE(translated.dLabel1->text(), QStringLiteral("Arguments:"));
    QCOMPARE(translated.dLabel1->toolTip(), QStringLiteral("Arguments:"));
    QCOMPARE(translated.ListBox1->toolTip(), QStringLiteral("Programs here"));
    QCOMPARE(translated.launchBtn->toolTip(), QStringLiteral("Start it"));
    // The translation key for launchBtn sets its hint only; its caption keeps the designed text.
    QCOMPARE(translated.launchBtn->text(), QStringLiteral("Launch"));
}

void TestShortcutLauncher::loading_data()
{
    // Each entry's kind sits after the first '=' and before the next ':'. Everything after that
    // ':' is kept whole, so the rest may contain more '=' and ':'. "exec" writes an executable
    // entry with that Exec line, and "untrusted" writes the same without execute bits.
    QTest::addColumn<QStringList>("files"); // "name=entry[:extra]", "name=link:<target>", "name=text:<content>"
    QTest::addColumn<bool>("onlyPrograms");
    QTest::addColumn<QStringList>("captions"); // sorted
    // Kept: Rec by its Name, Nameless by its file name, and the Tool link as "Tool ". Dropped: the
    // Hidden entry, the entry whose TryExec names no file, the untrusted entry, the document, the
    // dangling link, the link to a folder and the plain text file.
    QTest::newRow("entries, links and what does not count")
        << QStringList{QStringLiteral("Rec.desktop=entry:Name=Recorder\n"),
                       QStringLiteral("Nameless.desktop=exec:sh nameless\n"),
                       QStringLiteral("Hidden.desktop=exec:sh hidden\nHidden=true\n"),
                       QStringLiteral("Missing.desktop=exec:sh missing\nTryExec=/no/such/program\n"),
                       QStringLiteral("Untrusted.desktop=untrusted:sh untrusted\nName=Untrusted\n"),
                       QStringLiteral("Tool.exe - Shortcut.lnk=link:${TOOL}"),
                       QStringLiteral("Report=link:${DOC}"),
                       QStringLiteral("Gone=link:${DIR}/gone"),
                       QStringLiteral("Folder=link:${DIR}/work folder"),
                       QStringLiteral("notes.txt=text:not a shortcut")}
        << true << QStringList{QStringLiteral("Nameless"), QStringLiteral("Recorder"), QStringLiteral("Tool ")};
    QTest::newRow("documents too")
        << QStringList{QStringLiteral("Report=link:${DOC}"), QStringLiteral("Tool - Shortcut.lnk=link:${PROG}")}
        << false << QStringList{QStringLiteral("Report"), QStringLiteral("Tool ")};
    QTest::newRow("programs only") << QStringList{QStringLiteral("Report=link:${DOC}")} << true << QStringList{};
    // Entries that run the same program with different arguments each give their own row.
    QTest::newRow("one program, different arguments: two rows")
        << QStringList{QStringLiteral("a.desktop=exec:sh run org.a.A\nName=A\n"),
                       QStringLiteral("b.desktop=exec:sh run org.b.B\nName=B\n")}
        << true << QStringList{QStringLiteral("A"), QStringLiteral("B")};
    // Two entries in one folder with identical Exec and Name collapse to a single row.
    QTest::newRow("same target in one folder: one row")
        << QStringList{QStringLiteral("a.desktop=exec:sh run x\nName=Same\n"),
                       QStringLiteral("b.desktop=exec:sh run x\nName=Same\n")}
        << true << QStringList{QStringLiteral("Same")};
}

void TestShortcutLauncher::loading()
{
    QFETCH(QStringList, files);
    QFETCH(bool, onlyPrograms);
    QFETCH(QStringList, captions);
    // Each entry is taken by value, so the placeholder replacements change only this copy and not
    // the data row.
    for (QString entry : files) {
        entry.replace(QStringLiteral("${PROG}"), program_)
            .replace(QStringLiteral("${TOOL}"), tool_)
            .replace(QStringLiteral("${DOC}"), document_)
            .replace(QStringLiteral("${DIR}"), dir_->path());
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString what = entry.section(QLatin1Char('='), 1);
        const QString kind = what.section(QLatin1Char(':'), 0, 0);
        const QString rest = what.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(rest, desk(1, name)));
        else if (kind == QLatin1String("entry"))
            QVERIFY(writeFile(desk(1, name), entryOf(program_, rest)));
        else if (kind == QLatin1String("exec") || kind == QLatin1String("untrusted"))
            QVERIFY(writeFile(desk(1, name), ("[Desktop Entry]\nType=Application\nExec=" + rest).toUtf8(),
                              kind == QLatin1String("exec") ? executable : QFile::ReadOwner | QFile::WriteOwner));
        else
            QVERIFY(writeFile(desk(1, name), rest.toUtf8()));
    }
    // Set just before loading, because the program filter is applied while the folders are read.
    host_->settingsValues.launchOnlyExe = onlyPrograms;
    window_->loadShortcuts();
    // Sorted so that this comparison does not depend on the order in which the folder is listed.
    QStringList shown = this->captions();
    shown.sort();
    QCOMPARE(shown, captions);
    // Every row starts what it was read from.
    for (int i = 0; i < window_->ListBox1->topLevelItemCount(); ++i)
        QCOMPARE(window_->rows().at(window_->ListBox1->topLevelItem(i)->data(0, Qt::UserRole).toInt()).caption,
                 window_->ListBox1->topLevelItem(i)->text(0));
}

// The desk2 link targets the same program as the desk1 entry and is dropped, so desk1's entry
// wins. The desk2 document link stays because LaunchOnlyExe is off, and its row follows desk1's.
void TestShortcutLauncher::firstFolderWins()
{
    QVERIFY(writeFile(desk(1, QStringLiteral("mine.desktop")), entryOf(program_, QStringLiteral("Name=Mine\n"))));
    QVERIFY(QFile::link(program_, desk(2, QStringLiteral("Common.exe.lnk"))));
    QVERIFY(QFile::link(document_, desk(2, QStringLiteral("Common report"))));
    host_->settingsValues.launchOnlyExe = false;
    window_->loadShortcuts();
    QCOMPARE(captions(), (QStringList{QStringLiteral("Mine"), QStringLiteral("Common report")}));
}

// Once a load has found something, later calls read nothing new. The entry added afterwards never
// shows up.
void TestShortcutLauncher::loadsOnlyOnce()
{
    QVERIFY(writeFile(desk(1, QStringLiteral("a.desktop")), entryOf(program_, QStringLiteral("Name=First\n"))));
    window_->loadShortcuts();
    QCOMPARE(captions(), QStringList{QStringLiteral("First")});
    QVERIFY(writeFile(desk(2, QStringLiteral("b.desktop")), "[Desktop Entry]\nType=Application\nExec=sh\nName=Later\n"));
    window_->loadShortcuts();
    QCOMPARE(captions(), QStringList{QStringLiteral("First")});
}

// An empty result does not count as loaded, so the next call reads the folders again and finds the
// new entry.
void TestShortcutLauncher::loadsAgainWhileNothingWasFound()
{
    window_->loadShortcuts();
    QCOMPARE(captions(), QStringList{});
    QVERIFY(writeFile(desk(2, QStringLiteral("b.desktop")), "[Desktop Entry]\nType=Application\nExec=sh\nName=Later\n"));
    window_->loadShortcuts();
    QCOMPARE(captions(), QStringList{QStringLiteral("Later")});
}

// The double-quoted words become one argument without their quotes, the single quotes stay
// literal, and the outer blanks vanish. The first row's path, blank included, arrives as one
// argument. With no text, only the working folder is recorded.
void TestShortcutLauncher::launch_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("atFolder");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QStringList>("recorded"); // working folder, then the arguments
    QTest::newRow("selected folder, at folder, button")
        << QStringLiteral("${DIR}/work folder/") << true << false
        << QStringList{QStringLiteral("${DIR}/work folder"), QStringLiteral("${DIR}/work folder/")};
    QTest::newRow("typed words, own folder, Enter")
        << QStringLiteral("  -n \"two words\" 'x' ") << false << true
        << QStringList{QStringLiteral("${DIR}/bin"), "-n", "two words", "'x'"};
    QTest::newRow("no arguments") << QString() << false << false << QStringList{QStringLiteral("${DIR}/bin")};
}

void TestShortcutLauncher::launch()
{
    QFETCH(QString, args);
    QFETCH(bool, atFolder);
    QFETCH(bool, byEnter);
    QFETCH(QStringList, recorded);
    // The placeholders are replaced in both the input and the expectation, so both use this run's
    // temporary path.
    args.replace(QStringLiteral("${DIR}"), dir_->path());
    recorded.replaceInStrings(QStringLiteral("${DIR}"), dir_->path());
    // The entry's Path is bin. That is the working folder expected whenever At folder is off.
    QVERIFY(writeFile(desk(1, QStringLiteral("rec.desktop")),
                      entryOf(program_, QStringLiteral("Name=Recorder\nPath=") + dir_->filePath(QStringLiteral("bin")))));
    // The trailing slash here does not reach the program, because the recorded $PWD has none.
    host_->folder = dir_->filePath(QStringLiteral("work folder/"));
    window_->loadShortcuts();
    select(QStringLiteral("Recorder"));
    window_->setArguments(args);
    window_->atFolder->setChecked(atFolder);
    // Key and mouse clicks need a shown, exposed window.
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    if (byEnter) {
        window_->args->setFocus();
        QTest::keyClick(window_->args, Qt::Key_Return);
    } else {
        QTest::mouseClick(window_->launchBtn, Qt::LeftButton);
    }
    // The program runs on its own, so this polls. The script renames its output into place only
    // when done, so a half-written file is never read.
    QTRY_COMPARE(nulSeparated(program_ + QStringLiteral(".out")), recorded);
    // A successful launch shows no dialog at all.
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestShortcutLauncher::terminalEntryRunsInTheTerminal_data()
{
    // Each recording script is named after a terminal, so the option expected after it follows
    // from that name.
    QTest::addColumn<QString>("terminal"); // the member's terminal, a recording program of this name
    QTest::addColumn<QString>("option");   // after which it takes the command
    QTest::newRow("xterm's way") << QStringLiteral("x-terminal-emulator") << QStringLiteral("-e");
    QTest::newRow("GNOME") << QStringLiteral("gnome-terminal") << QStringLiteral("--");
    QTest::newRow("Xfce") << QStringLiteral("xfce4-terminal") << QStringLiteral("-x");
}

// A program of the console (vim's entry) shows nothing started without a terminal.
void TestShortcutLauncher::terminalEntryRunsInTheTerminal()
{
    QFETCH(QString, terminal);
    QFETCH(QString, option);
    const QString terminalProgram = dir_->filePath(QStringLiteral("bin/") + terminal);
    QVERIFY(writeFile(terminalProgram, recordingProgram));
    const QByteArray before = qgetenv("TERMINAL");
    const bool had = qEnvironmentVariableIsSet("TERMINAL");
    qputenv("TERMINAL", terminalProgram.toLocal8Bit());
    // Puts TERMINAL back as it was, or unsets it if it was unset, even when a check below ends the
    // test early.
    const auto restore = qScopeGuard([&] { had ? qputenv("TERMINAL", before) : qunsetenv("TERMINAL"); });
    QVERIFY(writeFile(desk(1, QStringLiteral("vi.desktop")),
                      entryOf(program_, QStringLiteral("Name=Editor\nTerminal=true\nPath=") + dir_->filePath(QStringLiteral("bin")))));
    window_->loadShortcuts();
    select(QStringLiteral("Editor"));
    // This should record as it's without the double quotes, a\b with the backslash kept, and été
    // intact. The recorded terminal line is the working folder, the terminal's option, the program
    // path, then these three arguments.
    window_->setArguments(QStringLiteral("\"it's\" a\\b \u00e9t\u00e9"));
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QTest::mouseClick(window_->launchBtn, Qt::LeftButton);
    QTRY_COMPARE(nulSeparated(terminalProgram + QStringLiteral(".out")),
                 (QStringList{dir_->filePath(QStringLiteral("bin")), option, program_, QStringLiteral("it's"),
                              QStringLiteral("a\\b"), QStringLiteral("\u00e9t\u00e9")}));
    // The entry's program is started only through the terminal, never on its own.
    QVERIFY(!QFile::exists(program_ + QStringLiteral(".out")));
    QVERIFY(dialogs_->calls().isEmpty());
}

void TestShortcutLauncher::nothingSelected()
{
    QVERIFY(writeFile(desk(1, QStringLiteral("rec.desktop")), entryOf(program_, QStringLiteral("Name=Recorder\n"))));
    window_->loadShortcuts();
    window_->ListBox1->clearSelection();
    // Enter with no selection must show the msg061 box with only an Ok button. The script answers
    // Ok.
    dialogs_->expectBox(TextMatch::key(QStringLiteral("msg061")), DlgButton::Ok).buttons({DlgButton::Ok});
    window_->show();
    window_->ListBox1->setFocus();
    QTest::keyClick(window_->ListBox1, Qt::Key_Enter);
    VERIFY_DIALOGS_DONE(*dialogs_);
    // After the box, nothing is launched.
    QVERIFY(!QFile::exists(program_ + QStringLiteral(".out")));
}

void TestShortcutLauncher::argsClickSelectsAll()
{
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    window_->args->setText(QStringLiteral("/data/some file.txt"));
    // Starts with no selection, so the check below shows that the click itself selected the whole
    // text.
    window_->args->deselect();
    QTest::mouseClick(window_->args, Qt::LeftButton);
    QCOMPARE(window_->args->selectedText(), QStringLiteral("/data/some file.txt"));
    // The Work page's selection comes in selected too.
    window_->setArguments(QStringLiteral("/data/other/"));
    QCOMPARE(window_->args->selectedText(), QStringLiteral("/data/other/"));
}

void TestShortcutLauncher::help_data()
{
    // Supplies the byKey column used by help.
    helpWays();
}

void TestShortcutLauncher::help()
{
    QFETCH(bool, byKey);
    // The member's mouse rests over a control of the window.
    host_->help.topic = QStringLiteral("ListBox1");
    QVERIFY(askForHelp(*window_, window_->args, window_->helpButton, byKey));
    // By key, help opens on the topic of the control under the mouse. By the help button, it opens
    // on the window's own topic.
    QCOMPARE(host_->helpTopics, QStringList{byKey ? QStringLiteral("ListBox1") : QStringLiteral("shortcutlaunch")});
}

void TestShortcutLauncher::showTakesTheMainWindowHeight()
{
    // The window takes the height the host reports when it is shown.
    host_->height = 633;
    window_->show();
    QCOMPARE(window_->height(), 633);
}

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestShortcutLauncher)
#include "tst_shortcutlauncher.moc"
