// Desktop shortcuts: which files of a desktop folder are shortcuts and what they point to, the
// desktop entries' command lines and field codes, the arguments a text gives, and launches of a
// recording program with its arguments and folder, never through a shell.
#include "platform/DesktopShortcuts.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A file with content and permission bits; false when it could not be written.
bool writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    // The && chain stops at the first failure, so permissions are set only after every byte of the
    // content was written, and a short write counts as failure.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.setPermissions(permissions);
}

// Both the Owner and the User flags are set, so the file reads as owned and writable however the
// caller asks. Test desktop files made with these bits alone count as not executable.
constexpr QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
// Desktop entries written by entry() get these bits by default, so only rows that ask for mode 644
// test a non-executable entry.
constexpr QFile::Permissions executable = readWrite | QFile::ExeOwner | QFile::ExeUser;

// Records its working folder, then its arguments, each ended by a NUL; written whole at the end.
const QByteArray recordingProgram = "#!/bin/sh\n"
                                    "{ printf '%s\\0' \"$PWD\"; for a; do printf '%s\\0' \"$a\"; done; } >\"$0.out.tmp\"\n"
                                    "mv \"$0.out.tmp\" \"$0.out\"\n";

} // namespace

// QTest calls init before and cleanup after every test slot, so each test starts with a new
// temporary folder holding only the recording program, the document and two empty subfolders.
class TestDesktopShortcuts : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitExecLine_data();
    void splitExecLine();
    void launchArguments_data();
    void launchArguments();
    void launchCommand_data();
    void launchCommand();
    void shortcutFilesOfAFolder();
    void resolve_data();
    void resolve();
    void entryNameInTheMembersLanguage();
    void sameProgramSameKey_data();
    void sameProgramSameKey();
    void launchesAProgramWithArgumentsAndFolder_data();
    void launchesAProgramWithArgumentsAndFolder();
    void documentOpensInItsProgram();
    void foldersOverride();

private:
    // Valid only between init and cleanup: cleanup resets dir_, and any later call would
    // dereference null.
    [[nodiscard]] QString path(const QString& name) const { return dir_->filePath(name); }
    // A desktop entry on the test's desktop.
    void entry(const QString& name, const QByteArray& body, QFile::Permissions permissions = executable);

    // Held by pointer so that cleanup can delete the folder and its contents, and init can make a
    // fresh one for the next test.
    std::unique_ptr<QTemporaryDir> dir_;
    // Its name holds a blank and two double quotes, so every test that writes it into an Exec line
    // or passes it as an argument exercises quoting. The recorder writes its ".out" file beside
    // it.
    QString program_; // the recording program, executable
    // Readable but not executable, so resolving it with onlyPrograms set must fail, and it can
    // reach a program only as a document.
    QString document_;
};

void TestDesktopShortcuts::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // The blank in "bin dir" makes every path below it need quoting in Exec lines and keeps it
    // from splitting in launchArguments.
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("bin dir")));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("work folder")));
    program_ = path(QStringLiteral("bin dir/rec \"prog\""));
    QVERIFY(writeFile(program_, recordingProgram, executable));
    document_ = path(QStringLiteral("bin dir/report.pdf"));
    // The content only has to exist; nothing in these tests reads it.
    QVERIFY(writeFile(document_, "%PDF-1.4\n", readWrite));
}

void TestDesktopShortcuts::cleanup()
{
    // entryNameInTheMembersLanguage changes the default locale. Resetting it here keeps later
    // tests from resolving localized names.
    QLocale::setDefault(QLocale::c());
    dir_.reset();
}

void TestDesktopShortcuts::entry(const QString& name, const QByteArray& body, QFile::Permissions permissions)
{
    // QVERIFY returns only from this helper, so the calling test goes on after a failed write. The
    // failure is still recorded.
    QVERIFY(writeFile(path(name), body, permissions));
}

void TestDesktopShortcuts::splitExecLine_data()
{
    QTest::addColumn<QString>("exec");
    // The sentinel stands for the nullopt that splitExecLine returns for a line it refuses.
    QTest::addColumn<QStringList>("words"); // {"<invalid>"}: refused
    QTest::newRow("plain words") << QStringLiteral("prog -a %F") << QStringList{"prog", "-a", "%F"};
    QTest::newRow("runs of blanks and tabs") << QStringLiteral("  prog\t\t-a   b ") << QStringList{"prog", "-a", "b"};
    QTest::newRow("quoted blank") << QStringLiteral("\"/opt/my app/run\" %u") << QStringList{"/opt/my app/run", "%u"};
    // Inside double quotes, a backslash before ", \, ` or $ is dropped and the character kept. For
    // example, "a\\b" yields the word a\b.
    QTest::newRow("escapes inside quotes") << QStringLiteral(R"("say \"hi\"" "a\\b" "\`x\`" "\$HOME")")
                                           << QStringList{"say \"hi\"", "a\\b", "`x`", "$HOME"};
    // A backslash before any other character, here x, stays in the word, so the result is C:\x.
    QTest::newRow("other backslash inside quotes stays") << QStringLiteral(R"("C:\x")") << QStringList{"C:\\x"};
    // Quotes may open and close in the middle of a word: a"b c"d is one word, ab cd, with the
    // blank kept.
    QTest::newRow("quotes inside a word") << QStringLiteral("a\"b c\"d") << QStringList{"ab cd"};
    // A quoted empty string still yields a word, unlike runs of blanks, which yield none.
    QTest::newRow("empty quoted word") << QStringLiteral("prog \"\"") << QStringList{"prog", ""};
    QTest::newRow("non-ASCII") << QStringLiteral("prog \"Grüße an Zoë\"") << QStringList{"prog", "Grüße an Zoë"};
    // Empty input is accepted and gives an empty list, not a refusal.
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("unclosed quote") << QStringLiteral("prog \"a b") << QStringList{"<invalid>"};
}

void TestDesktopShortcuts::splitExecLine()
{
    QFETCH(QString, exec);
    QFETCH(QStringList, words);
    const std::optional<QStringList> split = platform::splitExecLine(exec);
    // value_or turns a refusal into the sentinel, so a single comparison checks both valid and
    // refused rows.
    QCOMPARE(split.value_or(QStringList{QStringLiteral("<invalid>")}), words);
}

void TestDesktopShortcuts::launchArguments_data()
{
    // The placeholder is replaced at run time because the temporary folder's path is known only
    // after init.
    QTest::addColumn<QString>("text"); // ${DIR} is the test's folder
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("empty") << QString() << QStringList{};
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringList{};
    // The whole text names an existing folder, so it stays one argument even though it contains a
    // blank.
    QTest::newRow("existing folder with blanks is one")
        << QStringLiteral("${DIR}/work folder") << QStringList{QStringLiteral("${DIR}/work folder")};
    // Surrounding blanks are trimmed before the existence check. The quotes in the program's name
    // are kept literally, not treated as quoting.
    QTest::newRow("existing file with quote and blank is one")
        << QStringLiteral(" ${DIR}/bin dir/rec \"prog\" ") << QStringList{QStringLiteral("${DIR}/bin dir/rec \"prog\"")};
    // The text names no existing file, so it falls back to word splitting at blanks.
    QTest::newRow("missing path is split") << QStringLiteral("${DIR}/no such file")
                                           << QStringList{QStringLiteral("${DIR}/no"), "such", "file"};
    // Quotes group "a b.txt" into one word. The backslash outside quotes is kept, so c\d arrives
    // unchanged.
    QTest::newRow("quotes honoured") << QStringLiteral("-o \"a b.txt\" c\\d")
                                     << QStringList{"-o", "a b.txt", "c\\d"};
}

void TestDesktopShortcuts::launchArguments()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    text.replace(QStringLiteral("${DIR}"), dir_->path());
    arguments.replaceInStrings(QStringLiteral("${DIR}"), dir_->path());
    QCOMPARE(platform::launchArguments(text), arguments);
}

void TestDesktopShortcuts::launchCommand_data()
{
    // An empty exec column leaves the shortcut's exec, name, icon and folder unset. The arguments
    // then go to the target as-is.
    QTest::addColumn<QStringList>("exec"); // empty: a link
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("workDir");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("startIn");
    const QString folder = QStringLiteral("/tmp/");
    QTest::newRow("link gets the arguments") << QStringList{} << QStringLiteral("a \"b c\"") << folder
                                             << QStringList{"a", "b c"} << folder;
    QTest::newRow("no field code: arguments at the end") << QStringList{"prog", "--new"} << QStringLiteral("x y")
                                                         << QString() << QStringList{"--new", "x", "y"}
                                                         << QStringLiteral("/entry/path");
    // %F is replaced in place by all the arguments, so words after it, such as --last, follow
    // them.
    QTest::newRow("%F takes the arguments in place") << QStringList{"prog", "%F", "--last"} << QStringLiteral("x y")
                                                     << QString() << QStringList{"x", "y", "--last"}
                                                     << QStringLiteral("/entry/path");
    // A field code with no arguments vanishes entirely rather than leaving an empty word.
    QTest::newRow("%u without arguments is nothing") << QStringList{"prog", "%u"} << QString() << QString()
                                                     << QStringList{} << QStringLiteral("/entry/path");
    // %f inside a word substitutes only the first argument, x. The second, y, is dropped.
    QTest::newRow("%f inside a word takes the first") << QStringList{"prog", "--file=%f"} << QStringLiteral("x y")
                                                      << QString() << QStringList{"--file=x"}
                                                      << QStringLiteral("/entry/path");
    // %i becomes two words, --icon and the icon name. %c is the name, %k the entry file and %% a
    // single percent. %d and %m vanish.
    QTest::newRow("icon, name, entry file, percent")
        << QStringList{"prog", "%i", "--title=%c", "%k", "100%%", "%d", "%m"} << QString() << QString()
        << QStringList{"--icon", "app-icon", "--title=My \"App\"", "/desk/app.desktop", "100%"}
        << QStringLiteral("/entry/path");
    // A non-empty chosen folder replaces the entry's Path, /entry/path.
    QTest::newRow("the chosen folder wins over the entry's") << QStringList{"prog"} << QString() << folder
                                                             << QStringList{} << folder;
}

void TestDesktopShortcuts::launchCommand()
{
    QFETCH(QStringList, exec);
    QFETCH(QString, args);
    QFETCH(QString, workDir);
    QFETCH(QStringList, arguments);
    QFETCH(QString, startIn);
    platform::DesktopShortcut shortcut;
    shortcut.file = QStringLiteral("/desk/app.desktop");
    shortcut.target = QStringLiteral("/usr/bin/prog");
    // Only entry rows fill exec, name, icon and folder. Link rows keep the defaults of a plain
    // DesktopShortcut.
    if (!exec.isEmpty()) {
        shortcut.exec = exec;
        shortcut.name = QStringLiteral("My \"App\"");
        shortcut.iconName = QStringLiteral("app-icon");
        shortcut.workDir = QStringLiteral("/entry/path");
    }
    const platform::LaunchCommand command = platform::launchCommand(shortcut, args, workDir);
    // The program is the shortcut's target in every row, never the first word of exec. The exec
    // rows name "prog", yet /usr/bin/prog is expected.
    QCOMPARE(command.program, QStringLiteral("/usr/bin/prog"));
    QCOMPARE(command.arguments, arguments);
    QCOMPARE(command.workDir, startIn);
}

void TestDesktopShortcuts::shortcutFilesOfAFolder()
{
    entry(QStringLiteral("a.desktop"), "[Desktop Entry]\n");
    entry(QStringLiteral("B.DESKTOP"), "[Desktop Entry]\n");
    entry(QStringLiteral(".hidden.desktop"), "[Desktop Entry]\n");
    entry(QStringLiteral("notes.txt"), "text");
    QVERIFY(QFile::link(program_, path(QStringLiteral("link"))));
    QVERIFY(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
    // Expected: .desktop files in any letter case and symlinks, even dangling ones. Excluded:
    // names starting with a dot and other regular files such as notes.txt.
    QStringList files = platform::shortcutFiles(dir_->path());
    // Sorted because the test does not depend on the listing order. Upper case sorts first, so
    // B.DESKTOP precedes a.desktop.
    files.sort();
    QCOMPARE(files, (QStringList{path(QStringLiteral("B.DESKTOP")), path(QStringLiteral("a.desktop")),
                                path(QStringLiteral("dangling")), path(QStringLiteral("link"))}));
    // A folder that does not exist gives an empty list, not an error.
    QCOMPARE(platform::shortcutFiles(path(QStringLiteral("no such folder"))), QStringList{});
}

void TestDesktopShortcuts::resolve_data()
{
    // Possible setups: "symlink <target>", "plain" for an executable non-entry file, or entry
    // lines optionally preceded by "mode 644" or "group [Other]".
    QTest::addColumn<QString>("setup");    // what the test's desktop holds
    QTest::addColumn<bool>("onlyPrograms");
    QTest::addColumn<QString>("target");   // empty: no shortcut; ${PROG}, ${DOC}
    QTest::addColumn<bool>("document");

    const QString app = QStringLiteral("Type=Application\nName=Rec\nExec=\"${PROG}\" %F\n");
    QTest::newRow("entry") << app << true << QStringLiteral("${PROG}") << false;
    QTest::newRow("entry with documents allowed") << app << false << QStringLiteral("${PROG}") << false;
    // The same application entry is refused once it lacks execute permission.
    QTest::newRow("entry not executable") << QStringLiteral("mode 644\n") + app << true << QString() << false;
    QTest::newRow("hidden entry") << app + QStringLiteral("Hidden=true\n") << true << QString() << false;
    // A TryExec naming a program that is not there hides the entry. An existing one, sh found on
    // PATH, does not.
    QTest::newRow("TryExec missing") << app + QStringLiteral("TryExec=/no/such/program\n") << true << QString() << false;
    QTest::newRow("TryExec present") << app + QStringLiteral("TryExec=sh\n") << true << QStringLiteral("${PROG}")
                                     << false;
    QTest::newRow("program missing") << QStringLiteral("Type=Application\nExec=/no/such/program %F\n") << true
                                     << QString() << false;
    // A bare program name is looked up on PATH, and the target is its full path.
    QTest::newRow("program on PATH") << QStringLiteral("Type=Application\nExec=sh -c true\n") << true
                                     << QStringLiteral("sh") << false;
    QTest::newRow("unclosed quote") << QStringLiteral("Type=Application\nExec=\"${PROG} %F\n") << true << QString()
                                    << false;
    QTest::newRow("not an application") << QStringLiteral("Type=Directory\nExec=${PROG}\n") << true << QString()
                                        << false;
    // Keys under any group other than [Desktop Entry] are not read, so this entry has no type or
    // Exec.
    QTest::newRow("other group only") << QStringLiteral("group [Other]\n") + app << true << QString() << false;
    QTest::newRow("link entry to a document, programs only")
        << QStringLiteral("Type=Link\nURL=file://${DOC}\n") << true << QString() << false;
    // With documents allowed, a file URL resolves to the local path and is marked as a document.
    QTest::newRow("link entry to a document") << QStringLiteral("Type=Link\nURL=file://${DOC}\n") << false
                                              << QStringLiteral("${DOC}") << true;
    // A non-file URL is refused even when documents are allowed.
    QTest::newRow("link entry to the web") << QStringLiteral("Type=Link\nURL=https://example.com/\n") << false
                                           << QString() << false;
    QTest::newRow("symlink to a program") << QStringLiteral("symlink ${PROG}") << true << QStringLiteral("${PROG}")
                                          << false;
    QTest::newRow("symlink to a document, programs only") << QStringLiteral("symlink ${DOC}") << true << QString()
                                                          << false;
    QTest::newRow("symlink to a document") << QStringLiteral("symlink ${DOC}") << false << QStringLiteral("${DOC}")
                                           << true;
    QTest::newRow("dangling symlink") << QStringLiteral("symlink ${DIR}/gone") << false << QString() << false;
    QTest::newRow("symlink to a folder") << QStringLiteral("symlink ${DIR}/work folder") << false << QString() << false;
    // An executable file that is neither an entry nor a symlink is refused.
    QTest::newRow("plain file") << QStringLiteral("plain") << false << QString() << false;
}

void TestDesktopShortcuts::resolve()
{
    QFETCH(QString, setup);
    QFETCH(bool, onlyPrograms);
    QFETCH(QString, target);
    QFETCH(bool, document);
    // The lambda takes its text by value, so the chained replace calls change only its copy.
    const auto fill = [this](QString text) {
        return text.replace(QStringLiteral("${PROG}"), program_)
            .replace(QStringLiteral("${DOC}"), document_)
            .replace(QStringLiteral("${DIR}"), dir_->path());
    };
    setup = fill(setup);
    QString file;
    if (setup.startsWith(QLatin1String("symlink "))) {
        file = path(QStringLiteral("shortcut"));
        // mid(8) drops the "symlink " prefix and leaves the link target.
        QVERIFY(QFile::link(setup.mid(8), file));
    } else if (setup == QLatin1String("plain")) {
        file = path(QStringLiteral("shortcut"));
        QVERIFY(writeFile(file, "#!/bin/sh\n", executable));
    } else {
        QFile::Permissions permissions = executable;
        if (setup.startsWith(QLatin1String("mode 644\n"))) {
            permissions = readWrite;
            // mid(9) removes "mode 644" and its newline, nine characters, leaving the entry lines.
            setup = setup.mid(9);
        }
        // Desktop entries quote a quote as \" inside "...", and write a backslash as \\ .
        QString body = setup;
        body.replace(program_, QString(program_).replace(QStringLiteral("\""), QStringLiteral("\\\\\"")));
        if (body.startsWith(QLatin1String("group [Other]\n")))
            body = QStringLiteral("[Other]\n") + body.mid(14);
        else
            body.prepend(QStringLiteral("# a shortcut\n[Desktop Entry]\n"));
        file = path(QStringLiteral("shortcut.desktop"));
        entry(QStringLiteral("shortcut.desktop"), body.toUtf8(), permissions);
    }

    const std::optional<platform::DesktopShortcut> shortcut = platform::resolveShortcut(file, onlyPrograms);
    if (target.isEmpty()) {
        // On an unexpected success, the message shows the target that was resolved.
        QVERIFY2(!shortcut, qPrintable(shortcut ? shortcut->target : QString()));
        return;
    }
    QVERIFY(shortcut);
    // sh is compared against its location on this machine's PATH. The other targets only need
    // their placeholders filled.
    target = target == QLatin1String("sh") ? QStandardPaths::findExecutable(QStringLiteral("sh")) : fill(target);
    QCOMPARE(shortcut->target, target);
    QCOMPARE(shortcut->file, file);
    QCOMPARE(shortcut->document, document);
}

void TestDesktopShortcuts::entryNameInTheMembersLanguage()
{
    // The escape \s in the Comment value stands for a blank. Path and Icon are expected to be
    // copied as written.
    entry(QStringLiteral("app.desktop"), "[Desktop Entry]\nType=Application\nExec=sh\nName=Files\n"
                                         "Name[de]=Dateien\nName[de_AT]=Dateien (AT)\nIcon=folder\nPath=/srv/work\n"
                                         "Comment=Escapes\\sare\\sundone\n");
    // de_DE has no Name[de_DE] key, so the language-only Name[de] is expected.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    std::optional<platform::DesktopShortcut> shortcut = platform::resolveShortcut(path(QStringLiteral("app.desktop")), true);
    QVERIFY(shortcut);
    QCOMPARE(shortcut->name, QStringLiteral("Dateien"));
    QCOMPARE(shortcut->iconName, QStringLiteral("folder"));
    QCOMPARE(shortcut->workDir, QStringLiteral("/srv/work"));
    // For de_AT, the exact Name[de_AT] key wins over Name[de].
    QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
    QCOMPARE(platform::resolveShortcut(path(QStringLiteral("app.desktop")), true)->name, QStringLiteral("Dateien (AT)"));
    // No key matches French, so the unlocalized Name is used.
    QLocale::setDefault(QLocale(QStringLiteral("fr_FR")));
    QCOMPARE(platform::resolveShortcut(path(QStringLiteral("app.desktop")), true)->name, QStringLiteral("Files"));
}

void TestDesktopShortcuts::sameProgramSameKey_data()
{
    // "symlink" links s1 or s2 to the recording program. Any other text becomes the Exec line of
    // an entry.
    QTest::addColumn<QString>("first");  // an Exec line, or "symlink"
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    // Field codes are not part of the key, so Exec with and without %U must give equal keys.
    QTest::newRow("field codes do not count") << QStringLiteral("\"${PROG}\" %U") << QStringLiteral("\"${PROG}\"") << true;
    QTest::newRow("symlink and entry of one program") << QStringLiteral("symlink") << QStringLiteral("\"${PROG}\" %F")
                                                      << true;
    // Fixed arguments are part of the key, so one launcher running two different ids gives two
    // keys.
    QTest::newRow("fixed arguments count") << QStringLiteral("sh run org.a.A") << QStringLiteral("sh run org.b.B")
                                           << false;
    QTest::newRow("letter case counts") << QStringLiteral("sh run App") << QStringLiteral("sh run app") << false;
    // Comparison is case-sensitive: App and app give different keys.
    QTest::newRow("a word with blanks is not two") << QStringLiteral("sh \"a b\"") << QStringLiteral("sh a b") << false;
}

void TestDesktopShortcuts::sameProgramSameKey()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QStringList keys;
    int n = 0;
    // exec is a copy, so placeholder replacement does not change the row's data. n names the files
    // s1 and s2.
    for (QString exec : {first, second}) {
        const QString name = QStringLiteral("s%1").arg(++n);
        if (exec == QLatin1String("symlink")) {
            QVERIFY(QFile::link(program_, path(name)));
            // A failed resolve falls back to a default shortcut's key. The non-empty checks after
            // the loop require that both shortcuts actually resolved.
            keys.append(platform::resolveShortcut(path(name), true).value_or(platform::DesktopShortcut{}).key);
            continue;
        }
        // Same two-level escaping as in resolve: a quote in the path becomes \\" in the entry
        // file.
        exec.replace(QStringLiteral("${PROG}"), QString(program_).replace(QStringLiteral("\""), QStringLiteral("\\\\\"")));
        entry(name + QStringLiteral(".desktop"), "[Desktop Entry]\nType=Application\nExec=" + exec.toUtf8() + "\n");
        keys.append(platform::resolveShortcut(path(name + QStringLiteral(".desktop")), true)
                        .value_or(platform::DesktopShortcut{})
                        .key);
    }
    QVERIFY(!keys.at(0).isEmpty());
    QVERIFY(!keys.at(1).isEmpty());
    // The row's flag states whether the two keys must be equal.
    QCOMPARE(keys.at(0) == keys.at(1), same);
}

void TestDesktopShortcuts::launchesAProgramWithArgumentsAndFolder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("args");
    QTest::addColumn<bool>("atFolder");
    // The first recorded value is the program's working folder. The rest are its arguments, in
    // order.
    QTest::addColumn<QStringList>("recorded"); // working folder, then the arguments
    const QString work = QStringLiteral("${DIR}/work folder");
    // The argument text names an existing folder with a blank, so it arrives as one argument in
    // place of %F, after --open.
    QTest::newRow("entry, path with blanks, at folder")
        << QStringLiteral("entry") << QStringLiteral("${DIR}/work folder") << true
        << QStringList{work, "--open", work};
    // With no chosen folder, the entry's Path, bin dir, is the working folder. $HOME;true arrives
    // literally, which shows no shell expanded it.
    QTest::newRow("entry, words, its own folder")
        << QStringLiteral("entry") << QStringLiteral("-x \"a b\" $HOME;true") << false
        << QStringList{QStringLiteral("${DIR}/bin dir"), "--open", "-x", "a b", "$HOME;true"};
    // A symlink has no Exec line, so there is no --open and the argument goes to the program
    // as-is.
    QTest::newRow("symlink, at folder") << QStringLiteral("symlink") << QStringLiteral("one") << true
                                        << QStringList{work, "one"};
}

void TestDesktopShortcuts::launchesAProgramWithArgumentsAndFolder()
{
    QFETCH(QString, kind);
    QFETCH(QString, args);
    QFETCH(bool, atFolder);
    QFETCH(QStringList, recorded);
    args.replace(QStringLiteral("${DIR}"), dir_->path());
    recorded.replaceInStrings(QStringLiteral("${DIR}"), dir_->path());
    QString file;
    if (kind == QLatin1String("entry")) {
        const QByteArray quoted = QString(program_).replace(QStringLiteral("\""), QStringLiteral("\\\\\"")).toUtf8();
        // The Path key gives the entry a folder of its own, used when the caller chooses none.
        entry(QStringLiteral("rec.desktop"), "[Desktop Entry]\nType=Application\nExec=\"" + quoted + "\" --open %F\nPath="
                                                 + path(QStringLiteral("bin dir")).toUtf8() + "\n");
        file = path(QStringLiteral("rec.desktop"));
    } else {
        file = path(QStringLiteral("rec"));
        QVERIFY(QFile::link(program_, file));
    }
    const std::optional<platform::DesktopShortcut> shortcut = platform::resolveShortcut(file, true);
    QVERIFY(shortcut);
    // An empty folder means none was chosen, leaving the entry's Path or the default.
    QVERIFY(platform::launchShortcut(*shortcut, args, atFolder ? path(QStringLiteral("work folder")) : QString()));
    // The program runs on its own, so this polls until the result appears. The recorder renames
    // its finished temporary file, so a partly written result is never read.
    QTRY_COMPARE(nulSeparated(program_ + QStringLiteral(".out")), recorded);
}

void TestDesktopShortcuts::documentOpensInItsProgram()
{
    // The RecordingDesktop records what the desktop is asked to open, in place of opening it.
    RecordingDesktop desktop;
    QVERIFY(QFile::link(document_, path(QStringLiteral("report"))));
    const std::optional<platform::DesktopShortcut> shortcut = platform::resolveShortcut(path(QStringLiteral("report")), false);
    QVERIFY(shortcut);
    // A document shortcut is handed to the desktop, not started as a program. Arguments and folder
    // play no part in the recorded request.
    QVERIFY(platform::launchShortcut(*shortcut, QStringLiteral("ignored args"), path(QStringLiteral("work folder"))));
    QCOMPARE(desktop.opened, QStringList{QStringLiteral("file ") + document_});
    desktop.succeed = false;
    // Once the desktop reports failure, launchShortcut returns false.
    QVERIFY(!platform::launchShortcut(*shortcut, QString(), QString()));
}

void TestDesktopShortcuts::foldersOverride()
{
    // Without an override there is exactly one desktop folder, and its path ends with a slash.
    const QStringList desktop = platform::desktopFolders();
    QCOMPARE(desktop.size(), 1);
    QVERIFY(desktop.first().endsWith(QLatin1Char('/')));
    platform::setDesktopFoldersOverride(QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")});
    QCOMPARE(platform::desktopFolders(), (QStringList{QStringLiteral("/a/"), QStringLiteral("/b/")}));
    // nullopt removes the override, bringing back the same folders as before.
    platform::setDesktopFoldersOverride(std::nullopt);
    QCOMPARE(platform::desktopFolders(), desktop);
}

QTEST_MAIN(TestDesktopShortcuts)
#include "tst_desktopshortcuts.moc"
