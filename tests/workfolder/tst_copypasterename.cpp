// Copying file paths to the clipboard, pasting files from it, and renaming files and folders, on a
// real data folder against the fake service: what the clipboard offers, what is copied, what is
// refused and told, and what the service hears of a rename.
#include "core/Translations.h"
#include "tests/support/FakeService.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/workfolder/TestFileContext.h"
#include "tests/workfolder/WorkFixture.h"
#include "workfolder/ClipboardFiles.h"
#include "workfolder/CopyPasteRename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <optional>

namespace {

// Clipboard contents a test describes in a table row: "${D}" stands for the data folder (no final
// "/"), a null text or list for a format that is not there.
struct ClipboardContent {
    QStringList urls;     // URLs of "text/uri-list"
    QString text;         // "text/plain"
    QByteArray gnome;     // "x-special/gnome-copied-files"
    QString utf8Text;     // "text/plain;charset=utf-8" alone
};

// Builds a fresh QMimeData holding only the formats the row gives, with every "${D}" in a URL,
// text or byte list swapped for the data folder, so a row names real files without knowing the
// temporary path.
std::unique_ptr<QMimeData> mimeOf(const ClipboardContent& request, const QString& root)
{
    auto data = std::make_unique<QMimeData>();
    // Takes the text by value, so the replace works on a copy and the row's own strings stay as
    // written for later rows and failure output.
    const auto expand = [&root](QString text) { return text.replace(QStringLiteral("${D}"), root); };
    // An empty URL list means the format is absent, whereas text formats use null for absent and
    // keep "" as a present but empty value.
    if (!request.urls.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& url : request.urls)
            urls.append(QUrl(expand(url)));
        data->setUrls(urls);
    }
    // Only a null text is skipped: "" still sets text/plain, which the "empty text" row relies on
    // to get an empty list instead of no result.
    if (!request.text.isNull())
        data->setText(expand(request.text));
    // The byte list is decoded as UTF-8 only to expand "${D}", then encoded back, so non-ASCII
    // bytes must be valid UTF-8.
    if (!request.gnome.isNull())
        data->setData(QStringLiteral("x-special/gnome-copied-files"), expand(QString::fromUtf8(request.gnome)).toUtf8());
    if (!request.utf8Text.isNull())
        data->setData(QStringLiteral("text/plain;charset=utf-8"), expand(request.utf8Text).toUtf8());
    return data;
}

// Reads a whole file; a failed open returns a marker instead of an empty array, so a missing copy
// shows up plainly in a comparison's failure output.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The sources a clipboard offers.
std::optional<QStringList> offered(const QStringList& sources)
{
    // Wraps a list in std::optional so table rows can write a braced list; rows expecting no
    // sources at all pass a default-constructed optional instead.
    return sources;
}

// Opens for ReadWrite because QFileDevice::setFileTime needs an open file; this mode does not
// truncate, so the content survives.
bool setModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry these two types in data tables.
Q_DECLARE_METATYPE(ClipboardContent)
Q_DECLARE_METATYPE(std::optional<QStringList>)

class TestCopyPasteRename : public QObject, public FileLogicTest {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clipboardSources_data();
    void clipboardSources();
    void pastedName_data();
    void pastedName();

    void copy();
    void copyWithNothingSelected();
    void paste_data();
    void paste();
    void pasteNeverOverwrites_data();
    void pasteNeverOverwrites();
    void pasteAsksFromFiveOn_data();
    void pasteAsksFromFiveOn();
    void pasteSkipsAnEngagedDestination();
    void copyThenPasteIntoTheSameFolder();

    void renameFile();
    void renameFileRefused_data();
    void renameFileRefused();
    void renameFileIntoASubFolder();
    void renameEngagedFile();
    void renameFileCancelled();

    void renameFolder_data();
    void renameFolder();
    void renameFolderRefusedBeforeAsking_data();
    void renameFolderRefusedBeforeAsking();
    void renameFolderOntoAnExistingOne();
    void renameFolderWithoutASelection();

private:
    // cleanPath drops a final separator, so this matches the "${D}" convention of a data folder
    // written without a trailing "/".
    [[nodiscard]] QString root() const { return QDir::cleanPath(data_->root()); }
    // The texts shown, with the data folder written "${D}".
    [[nodiscard]] QStringList shown() const;
};

// Runs before each test: every case starts from a fresh fixture, and each file's content is "from
// " plus its path, so a later check can tell from content where a copy came from.
void TestCopyPasteRename::init()
{
    QVERIFY(makeFixture());
    // The odd names exercise percent-encoded URLs (space, umlauts, an emoji), and f1 to f5 feed
    // the five-file question threshold.
    for (const char* file : {"repo/docs/a.txt", "repo/docs/b.txt", "repo/docs/plan.txt", "plain/sub/x.txt",
                             "src/my report.txt", "src/Ärger ünd 😀.txt", "src/a.txt", "src/f1", "src/f2", "src/f3",
                             "src/f4", "src/f5"})
        QVERIFY(data_->write(QString::fromUtf8(file), QByteArray("from ") + file));
    QVERIFY(data_->mkdir(QStringLiteral("repo/docs/sub")));
    QVERIFY(data_->mkdir(QStringLiteral("plain/empty")));
    // Defaults answer every engagement check with NOTENGAGED and every rename with "Renamed";
    // tests that need another answer override or enqueue their own.
    service_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    service_->setDefault(QStringLiteral("renameReposFile"), FakeReply::text(QStringLiteral("Renamed")));
}

void TestCopyPasteRename::cleanup()
{
    dropFixture();
}

// Writes the data folder as "${D}" in each shown message so expected rows stay independent of the
// temporary path.
QStringList TestCopyPasteRename::shown() const
{
    QStringList texts = dialogs_->messages();
    for (QString& text : texts)
        text.replace(root(), QStringLiteral("${D}"));
    return texts;
}

// ---- what the clipboard offers ---------------------------------------------------------------------

void TestCopyPasteRename::clipboardSources_data()
{
    QTest::addColumn<ClipboardContent>("clipboard");
    QTest::addColumn<std::optional<QStringList>>("sources");

    // A null QString, distinct from "": mimeOf leaves the format out entirely.
    const QString noText; // null: no plain text on the clipboard
    QTest::newRow("a file manager's URL list, which also answers hasText()")
        << ClipboardContent{{"file:///srv/my%20report.txt", "file:///srv/%C3%84rger.txt"}, noText, {}, noText}
        << offered({"/srv/my report.txt", "/srv/Ärger.txt"});
    // With both a URL list and text present, the paths in the text are taken and the URL list is
    // ignored.
    QTest::newRow("text wins over the URL list")
        << ClipboardContent{{"file:///srv/a.txt"}, "/srv/b.txt\n/srv/c.txt", {}, noText}
        << offered({"/srv/b.txt", "/srv/c.txt"});
    // Both "\r\n" and a lone "\r" end a line, the blank line and the trailing newline add no
    // entry, a file URL is decoded to a path, and a backslash stays part of the name.
    QTest::newRow("text lines: CR dropped, file URLs made paths, empty lines left out")
        << ClipboardContent{{}, "/srv/a b.txt\r\n\r\nfile:///srv/%C3%A4.txt\r/srv/c\\d.txt\n", {}, noText}
        << offered({"/srv/a b.txt", "/srv/ä.txt", "/srv/c\\d.txt"});
    // The first line of the GNOME list ("cut") is an operation word, not a path, and is left out.
    QTest::newRow("GNOME's list of cut files")
        << ClipboardContent{{}, noText, "cut\nfile:///srv/a.txt\nfile:///srv/b%20c.txt", noText}
        << offered({"/srv/a.txt", "/srv/b c.txt"});
    QTest::newRow("text in UTF-8 alone") << ClipboardContent{{}, noText, {}, "/srv/ü.txt"}
                                          << offered({"/srv/ü.txt"});
    // Text that is present but empty yields an empty list, not an absent result, so paste can tell
    // "text with nothing in it" from "no usable format".
    QTest::newRow("empty text: nothing to paste, but text") << ClipboardContent{{}, "", {}, noText}
                                                            << offered({});
    // A 600-character name comes through whole, without truncation.
    QTest::newRow("a very long path whole")
        << ClipboardContent{{}, "/srv/" + QString(600, QLatin1Char('n')), {}, noText}
        << offered({"/srv/" + QString(600, QLatin1Char('n'))});
    // Only non-file URLs and no text: no sources at all.
    QTest::newRow("web addresses only") << ClipboardContent{{"https://example.com/a.txt"}, noText, {}, noText}
                                        << std::optional<QStringList>();
    QTest::newRow("nothing") << ClipboardContent{{}, noText, {}, noText} << std::optional<QStringList>();
}

void TestCopyPasteRename::clipboardSources()
{
    QFETCH(ClipboardContent, clipboard);
    QFETCH(std::optional<QStringList>, sources);
    const std::unique_ptr<QMimeData> mime = mimeOf(clipboard, root());
    // Compares the whole optional, so absent versus empty is checked too; a null QMimeData must
    // also yield no sources.
    QCOMPARE(pasteSources(mime.get()), sources);
    QCOMPARE(pasteSources(nullptr), std::optional<QStringList>());
}

void TestCopyPasteRename::pastedName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");

    // pastedName keeps the last path component; on "/srv/C:\\x\\y.txt" only "/" splits, and the
    // row "/" gives an empty name.
    QTest::newRow("file") << "/srv/docs/a b.txt" << "a b.txt";
    QTest::newRow("backslash and colon are name characters") << "/srv/C:\\x\\y.txt" << "C:\\x\\y.txt";
    QTest::newRow("folder with final separator") << "/srv/docs/" << "docs";
    QTest::newRow("no folder") << "plain.txt" << "plain.txt";
    QTest::newRow("the top") << "/" << "";
}

void TestCopyPasteRename::pastedName()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QCOMPARE(::pastedName(source), name);
}

// ---- copy and paste --------------------------------------------------------------------------------

void TestCopyPasteRename::copy()
{
    // Selects b.txt before a.txt, so the check below shows that the copied text follows the
    // selection order, not the name order.
    show(QStringLiteral("repo/docs/"), {QStringLiteral("b.txt"), QStringLiteral("a.txt")});
    CopyPasteRename(*context_).copyFiles();
    const QMimeData* clipboard = context_->clipboardData();
    QCOMPARE(clipboard->formats(), QStringList{"text/plain"});
    // Each selected file becomes its absolute path on a line of its own, ended by a newline, and
    // copying asks the service nothing.
    QCOMPARE(clipboard->text(), data(QStringLiteral("repo/docs/b.txt\n")) + data(QStringLiteral("repo/docs/a.txt\n")));
    QCOMPARE(service_->requestCount(), 0);
}

void TestCopyPasteRename::copyWithNothingSelected()
{
    show(QStringLiteral("repo/docs/"));
    // Preloads a URL list so the test sees copyFiles replace the clipboard: afterwards only an
    // empty text/plain remains.
    context_->clipboard->setUrls({QUrl::fromLocalFile(data(QStringLiteral("src/a.txt")))});
    CopyPasteRename(*context_).copyFiles();
    QCOMPARE(context_->clipboardData()->formats(), QStringList{"text/plain"});
    QCOMPARE(context_->clipboardData()->text(), QString());
}

void TestCopyPasteRename::paste_data()
{
    QTest::addColumn<ClipboardContent>("clipboard");
    // Each column entry in "shown" is split at its first space into a translation key and one
    // argument, as done in paste() below.
    QTest::addColumn<QStringList>("copied"); // files of src/ that now lie in repo/docs/ too
    QTest::addColumn<QStringList>("shown");  // "key argument", the data folder written "${D}"

    const QString noText;
    QTest::newRow("URL list of a file manager, odd names")
        << ClipboardContent{{"file://${D}/src/my%20report.txt", "file://${D}/src/%C3%84rger%20%C3%BCnd%20%F0%9F%98%80.txt"},
                         noText, {}, noText}
        << QStringList{"my report.txt", "Ärger ünd 😀.txt"} << QStringList();
    QTest::newRow("text naming other files wins")
        << ClipboardContent{{"file://${D}/src/f1"}, "${D}/src/f2\r\n${D}/src/f3\r\n", {}, noText}
        << QStringList{"f2", "f3"} << QStringList();
    QTest::newRow("file URLs as text") << ClipboardContent{{}, "file://${D}/src/my%20report.txt", {}, noText}
                                       << QStringList{"my report.txt"} << QStringList();
    QTest::newRow("GNOME list") << ClipboardContent{{}, noText, "copy\nfile://${D}/src/f4", noText}
                                << QStringList{"f4"} << QStringList();
    // Text naming no file is reported line by line, one msg085 per line.
    QTest::newRow("text that names no files")
        << ClipboardContent{{}, "Dear Ann,\nsee you", {}, noText} << QStringList()
        << QStringList{"msg085 Dear Ann,", "msg085 see you"};
    // A folder path or a missing file is refused with the same msg085, carrying the path as
    // written.
    QTest::newRow("a folder is no file") << ClipboardContent{{}, "${D}/plain/empty/", {}, noText} << QStringList()
                                         << QStringList{"msg085 ${D}/plain/empty/"};
    QTest::newRow("a missing file") << ClipboardContent{{}, "${D}/src/gone.txt", {}, noText} << QStringList()
                                    << QStringList{"msg085 ${D}/src/gone.txt"};
    // With no usable clipboard format at all, a single msg087 without an argument is shown.
    QTest::newRow("neither files nor text") << ClipboardContent{{}, noText, {}, noText} << QStringList()
                                            << QStringList{"msg087"};
}

void TestCopyPasteRename::paste()
{
    QFETCH(ClipboardContent, clipboard);
    QFETCH(QStringList, copied);
    QFETCH(QStringList, shown);
    show(QStringLiteral("repo/docs/"));
    // Replaces the whole clipboard object, so formats left over from an earlier test cannot leak
    // in.
    context_->clipboard = mimeOf(clipboard, root());
    // Gives a source an old modification time so the check below can prove a copy gets the clock's
    // time, not its source's.
    QVERIFY(setModified(data(QStringLiteral("src/my report.txt")), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    // Counted before pasting so the size check afterwards catches stray files besides the expected
    // copies.
    const QStringList before = QDir(data(QStringLiteral("repo/docs"))).entryList(QDir::Files);

    CopyPasteRename(*context_).pasteFiles();

    // Rebuilds the expected texts: "msg085 Dear Ann," splits into key "msg085" and argument "Dear
    // Ann,", since section(..., 1) keeps everything after the first space; "msg087" alone goes
    // through tr without arguments.
    QStringList expected;
    for (const QString& message : shown) {
        const QString key = message.section(QLatin1Char(' '), 0, 0);
        const QString argument = message.section(QLatin1Char(' '), 1);
        expected.append(argument.isEmpty() ? ::tr(key) : trFmt(key, {argument}));
    }
    QCOMPARE(this->shown(), expected);
    // Fewer than five sources never bring up a question.
    QVERIFY(dialogs_->questions().isEmpty());
    for (const QString& name : copied) {
        const QString copy = data(QStringLiteral("repo/docs/") + name);
        QCOMPARE(contentOf(copy), contentOf(data(QStringLiteral("src/") + name)));
        // A new file of its own: the time it was made, not its source's.
        QCOMPARE(QFileInfo(copy).lastModified(), work_.clock.current);
        QVERIFY(QFileInfo::exists(data(QStringLiteral("src/") + name))); // pasting copies, also after a cut
    }
    QCOMPARE(QDir(data(QStringLiteral("repo/docs"))).entryList(QDir::Files).size(), before.size() + copied.size());
    // The destination is refreshed exactly once in every row, including rows where nothing was
    // copied.
    QCOMPARE(context_->refreshedFolders, QStringList{data(QStringLiteral("repo/docs/"))});
    // Each name that reached the service was the destination's.
    for (const RecordedRequest& request : service_->requests(QStringLiteral("checkFileEngagement")))
    {
        // Each engagement check carries the repository "repo" and a path under "docs/", that is,
        // the destination relative to the repository, never a source under src/.
        const bool toTheDestination = request.bodyText().contains(QLatin1String("\"reposname\":\"repo\",\"filepath\":\"docs/"));
        QVERIFY2(toTheDestination, qPrintable(request.describe()));
    }
}

void TestCopyPasteRename::pasteNeverOverwrites_data()
{
    QTest::addColumn<QString>("occupied"); // how the destination name is taken

    QTest::newRow("a file") << "file";
    QTest::newRow("a folder") << "folder";
    QTest::newRow("a link that leads nowhere") << "dangling link";
}

void TestCopyPasteRename::pasteNeverOverwrites()
{
    QFETCH(QString, occupied);
    // Takes the destination name three ways; the link points at plain/nowhere.txt, which does not
    // exist.
    const QString target = data(QStringLiteral("repo/docs/f1"));
    const QString nowhere = data(QStringLiteral("plain/nowhere.txt"));
    if (occupied == QLatin1String("file"))
        QVERIFY(data_->write(QStringLiteral("repo/docs/f1"), "mine"));
    else if (occupied == QLatin1String("folder"))
        QVERIFY(data_->mkdir(QStringLiteral("repo/docs/f1")));
    else
        QVERIFY(QFile::link(nowhere, target));
    show(QStringLiteral("repo/docs/"));
    context_->clipboard->setText(data(QStringLiteral("src/f1")));

    CopyPasteRename(*context_).pasteFiles();

    // Exactly one msg086 naming the occupied destination, whatever occupies it.
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg086"), {target})});
    if (occupied == QLatin1String("file"))
        QCOMPARE(contentOf(target), QByteArray("mine"));
    // The paste must not write through the dangling link and create the file it points to.
    QVERIFY(!QFileInfo::exists(nowhere));
}

void TestCopyPasteRename::pasteAsksFromFiveOn_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("answer"); // none: no question
    QTest::addColumn<int>("copied");

    // Four sources paste without a question; at five the answer decides between copying all and
    // copying none.
    QTest::newRow("four: no question") << 4 << int(DlgButton::None) << 4;
    QTest::newRow("five, yes") << 5 << int(DlgButton::Yes) << 5;
    QTest::newRow("five, no") << 5 << int(DlgButton::No) << 0;
}

void TestCopyPasteRename::pasteAsksFromFiveOn()
{
    QFETCH(int, count);
    QFETCH(int, answer);
    QFETCH(int, copied);
    show(QStringLiteral("plain/"));
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(data(QStringLiteral("src/f%1").arg(i)));
    context_->clipboard->setText(lines.join(QLatin1Char('\n')));
    // The box is only expected when a question is due; its text carries the count, with a Yes/No
    // pair and a question icon.
    if (DlgButton(answer) != DlgButton::None)
        dialogs_->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg158"), {QString::number(count)})), DlgButton(answer))
            .caption(TextMatch::key(QStringLiteral("msg158a")))
            .icon(DlgIcon::Question)
            .buttons({DlgButton::Yes, DlgButton::No});

    CopyPasteRename(*context_).pasteFiles();

    VERIFY_DIALOGS_DONE(*dialogs_);
    // A stricter check than the expectation: no unexpected question for four files.
    QCOMPARE(dialogs_->questions().size(), DlgButton(answer) == DlgButton::None ? 0 : 1);
    int present = 0;
    for (int i = 1; i <= count; ++i)
        present += QFileInfo::exists(data(QStringLiteral("plain/f%1").arg(i))) ? 1 : 0;
    QCOMPARE(present, copied);
    // Declining ends the paste where it stands: no refresh, no question to the service.
    QCOMPARE(context_->refreshedFolders.size(), copied > 0 ? 1 : 0);
    QCOMPARE(service_->requestCount(), copied);
}

void TestCopyPasteRename::pasteSkipsAnEngagedDestination()
{
    show(QStringLiteral("repo/docs/"));
    // The first engagement check gets the enqueued reply saying f1 is in use; the second falls
    // back to the default set in init, so only f2 is copied.
    context_->clipboard->setText(data(QStringLiteral("src/f1\n")) + data(QStringLiteral("src/f2")));
    service_->enqueue(QStringLiteral("checkFileEngagement"),
                      FakeReply::text(QStringLiteral("By=bob\nFilepath=docs/f1\nHow=editing")));

    CopyPasteRename(*context_).pasteFiles();

    // msg069 takes the relative path, who holds the file, and how.
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg069"), {QStringLiteral("docs/f1"), QStringLiteral("bob"), QStringLiteral("editing")})});
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("repo/docs/f1"))));
    QVERIFY(QFileInfo::exists(data(QStringLiteral("repo/docs/f2"))));
}

void TestCopyPasteRename::copyThenPasteIntoTheSameFolder()
{
    // Both files get an old time so the check below proves pasting onto themselves touched neither
    // content nor time.
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    for (const char* name : {"repo/docs/a.txt", "repo/docs/b.txt"})
        QVERIFY(setModified(data(QString::fromUtf8(name)), old));
    show(QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("b.txt")});

    CopyPasteRename(*context_).copyFiles();
    CopyPasteRename(*context_).pasteFiles();

    // Copying and then pasting into the same folder refuses each file with msg086 rather than
    // making a renamed copy.
    QCOMPARE(shown(), (QStringList{trFmt(QStringLiteral("msg086"), {QStringLiteral("${D}/repo/docs/a.txt")}),
                                   trFmt(QStringLiteral("msg086"), {QStringLiteral("${D}/repo/docs/b.txt")})}));
    for (const char* name : {"a.txt", "b.txt"}) {
        const QString path = data(QStringLiteral("repo/docs/") + QString::fromUtf8(name));
        QCOMPARE(contentOf(path), QByteArray("from repo/docs/") + name);
        QCOMPARE(QFileInfo(path).lastModified(), old);
    }
}

// ---- renaming a file -------------------------------------------------------------------------------

void TestCopyPasteRename::renameFile()
{
    // Sets the current item and a note for plan.txt, so the test can check that both follow the
    // rename.
    show(QStringLiteral("repo/docs/"), {QStringLiteral("a.txt"), QStringLiteral("plan.txt")});
    context_->item = QStringLiteral("plan.txt");
    context_->notes.file = data(QStringLiteral("repo/docs/plan.txt"));
    // The input dialog must show the msg031a prompt, a msg031 caption naming the file, and the
    // current name as its initial text; it answers "plan2.txt".
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg031a")), QStringLiteral("plan2.txt"))
        .caption(TextMatch::exact(trFmt(QStringLiteral("msg031"), {QStringLiteral("plan.txt")})))
        .initial(TextMatch::exact(QStringLiteral("plan.txt")));

    CopyPasteRename(*context_).renameFile();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("repo/docs/plan.txt"))));
    QCOMPARE(contentOf(data(QStringLiteral("repo/docs/plan2.txt"))), QByteArray("from repo/docs/plan.txt"));
    const RecordedRequest request = service_->lastRequest(QStringLiteral("renameReposFile"));
    // The body lists organisation, repository and user, then old and new paths relative to the
    // repository root.
    QCOMPARE(request.body,
             QByteArray(R"({"orgname":"acme","reposname":"repo","username":"u","old":"docs/plan.txt","new":"docs/plan2.txt"})"));
    // The engagement check is made on the old path, before the rename.
    QVERIFY(service_->lastRequest(QStringLiteral("checkFileEngagement")).bodyText().contains(R"("filepath":"docs/plan.txt")"));
    // The service's reply text is written to the log.
    QCOMPARE(context_->logLines, QStringList{"Renamed"});
    QCOMPARE(context_->refreshedFolders, QStringList{data(QStringLiteral("repo/docs/"))});
    // The renamed file stays the one selected, and a note typed for it goes with it.
    QCOMPARE(context_->selection, QStringList{"plan2.txt"});
    QCOMPARE(context_->notes.file, data(QStringLiteral("repo/docs/plan2.txt")));
}

void TestCopyPasteRename::renameFileRefused_data()
{
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("key");   // of the message shown; empty: nothing shown
    QTest::addColumn<QString>("error"); // what the system text shown with msg028 says

    QTest::newRow("its own name") << "a.txt" << "" << "";
    QTest::newRow("a name in use") << "b.txt" << "msg028" << "Destination file exists";
    QTest::newRow("a folder's name") << "sub" << "msg028" << "Destination file exists";
    QTest::newRow("into a folder that is not there") << "nowhere\\a.txt" << "msg028" << "No such file or directory";
    QTest::newRow("no name") << "" << "msg062" << "";
    QTest::newRow("blanks only") << "   " << "msg062" << "";
    QTest::newRow("a folder and blanks") << "sub\\ \t" << "msg062" << "";
}

void TestCopyPasteRename::renameFileRefused()
{
    QFETCH(QString, entered);
    QFETCH(QString, key);
    QFETCH(QString, error);
    show(QStringLiteral("repo/docs/"), {QStringLiteral("a.txt")});
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg031a")), entered);

    CopyPasteRename(*context_).renameFile();

    VERIFY_DIALOGS_DONE(*dialogs_);
    // At most one message, and none for the own-name row.
    QCOMPARE(dialogs_->messages().size(), key.isEmpty() ? 0 : 1);
    if (!key.isEmpty()) {
        const QString message = dialogs_->messages().first();
        // The message must match its key and also carry the system's error text, for example
        // "Destination file exists" for a name already taken by a file or folder.
        QVERIFY2(TextMatch::key(key).matches(message) && message.contains(error), qPrintable(message));
    }
    QCOMPARE(contentOf(data(QStringLiteral("repo/docs/a.txt"))), QByteArray("from repo/docs/a.txt"));
    QCOMPARE(contentOf(data(QStringLiteral("repo/docs/b.txt"))), QByteArray("from repo/docs/b.txt"));
    QCOMPARE(service_->requestCount(QStringLiteral("renameReposFile")), 0);
    // A refused rename still refreshes the folder once, and no rename reaches the service.
    QCOMPARE(context_->refreshedFolders.size(), 1);
}

void TestCopyPasteRename::renameFileIntoASubFolder()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("a.txt")});
    // The backslash in the entered name moves the file into repo/docs/sub.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg031a")), QStringLiteral("sub\\moved.txt"));
    CopyPasteRename(*context_).renameFile();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(QFileInfo::exists(data(QStringLiteral("repo/docs/sub/moved.txt"))));
    // The service hears the new path including the subfolder.
    QVERIFY(service_->lastRequest(QStringLiteral("renameReposFile")).bodyText().endsWith(R"("old":"docs/a.txt","new":"docs/sub/moved.txt"})"));
    // It left the folder shown, so nothing is selected in its place.
    QCOMPARE(context_->selection, QStringList{"a.txt"});
}

void TestCopyPasteRename::renameEngagedFile()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("a.txt")});
    // This reply has no "How=" line, so msg069 below gets an empty third argument.
    service_->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("By=bob\nFilepath=docs/a.txt")));
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg031a")), QStringLiteral("c.txt"));
    CopyPasteRename(*context_).renameFile();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(dialogs_->messages(), QStringList{trFmt(QStringLiteral("msg069"), {QStringLiteral("docs/a.txt"), QStringLiteral("bob"), QString()})});
    QVERIFY(QFileInfo::exists(data(QStringLiteral("repo/docs/a.txt"))));
    QVERIFY(!QFileInfo::exists(data(QStringLiteral("repo/docs/c.txt"))));
    // An engaged file is left in place and no rename request is sent.
    QCOMPARE(service_->requestCount(QStringLiteral("renameReposFile")), 0);
}

void TestCopyPasteRename::renameFileCancelled()
{
    show(QStringLiteral("repo/docs/"), {QStringLiteral("a.txt")});
    // Cancelling the input sends nothing to the service but still refreshes the folder.
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg031a")));
    CopyPasteRename(*context_).renameFile();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QCOMPARE(service_->requestCount(), 0);
    QCOMPARE(context_->refreshedFolders, QStringList{data(QStringLiteral("repo/docs/"))});

    // Nothing selected: no question, the refresh all the same.
    show(QStringLiteral("repo/docs/"));
    CopyPasteRename(*context_).renameFile();
    // questions() still counts one over both calls, and the second call adds a second refresh.
    QCOMPARE(dialogs_->questions().size(), 1);
    QCOMPARE(context_->refreshedFolders.size(), 2);
}

// ---- renaming a folder -----------------------------------------------------------------------------

void TestCopyPasteRename::renameFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("entered");  // "${D}" for the data folder
    QTest::addColumn<QString>("expected"); // where its file lies afterwards, below the data folder

    // The entered text may be a full path, with or without a final "/", or a bare name, which
    // renames the folder within its parent.
    QTest::newRow("new name, full path") << "plain/sub/" << "${D}/plain/renamed/" << "plain/renamed/x.txt";
    QTest::newRow("new name alone") << "plain/sub/" << "other name" << "plain/other name/x.txt";
    QTest::newRow("into another folder") << "plain/sub/" << "${D}/repo/docs/moved" << "repo/docs/moved/x.txt";
    QTest::newRow("path unchanged") << "plain/sub/" << "${D}/plain/sub/" << "plain/sub/x.txt";
}

void TestCopyPasteRename::renameFolder()
{
    QFETCH(QString, folder);
    QFETCH(QString, entered);
    QFETCH(QString, expected);
    show(folder);
    // The initial text of the input is the folder's full path as shown, and "${D}" in the answer
    // is replaced before it is entered.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg031c")), entered.replace(QStringLiteral("${D}"), root()))
        .caption(TextMatch::key(QStringLiteral("msg031b")))
        .initial(TextMatch::exact(data(folder)));

    CopyPasteRename(*context_).renameFolder();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(dialogs_->messages().isEmpty());
    QCOMPARE(contentOf(data(expected)), QByteArray("from plain/sub/x.txt"));
    // Only the "path unchanged" row leaves the folder where it was.
    const bool moved = expected != QLatin1String("plain/sub/x.txt");
    QCOMPARE(QFileInfo::exists(data(folder)), !moved);
    // After a move, one select request for data() with no argument; an unchanged path asks for no
    // selection.
    QCOMPARE(context_->selectRequests, moved ? QStringList{data()} : QStringList());
    // A folder rename refreshes once with an empty folder name, and even a move into the
    // repository asks the service nothing.
    QCOMPARE(context_->refreshedFolders, QStringList{QString()});
    QCOMPARE(service_->requestCount(), 0);
}

void TestCopyPasteRename::renameFolderRefusedBeforeAsking_data()
{
    QTest::addColumn<QString>("folder"); // "/": the top of the file system
    QTest::addColumn<QString>("message");

    // A repository root is refused with msg026; the data folder, a folder above it, and the top of
    // the file system with msg660.
    QTest::newRow("repository root") << "repo/" << "msg026";
    QTest::newRow("the data folder") << "" << "msg660";
    QTest::newRow("a folder holding the data folder") << ".." << "msg660";
    QTest::newRow("the top of the file system") << "/" << "msg660";
}

void TestCopyPasteRename::renameFolderRefusedBeforeAsking()
{
    QFETCH(QString, folder);
    QFETCH(QString, message);
    // "/" is taken as is; other rows are cleaned and given a trailing slash, so ".." becomes the
    // data folder's parent.
    context_->tree = folder == QLatin1String("/") ? folder
                                                   : platform::withTrailingSlash(QDir::cleanPath(data(folder)));
    dialogs_->expectMsg(TextMatch::key(message));

    CopyPasteRename(*context_).renameFolder();

    VERIFY_DIALOGS_DONE(*dialogs_);
    // Refusal comes before any input is asked, and the data folder must still exist.
    QVERIFY(dialogs_->questions().isEmpty());
    QVERIFY(QFileInfo(data()).isDir());
    // Only msg660 also writes one log line, and that line names the data folder.
    QCOMPARE(context_->logLines.size(), message == QLatin1String("msg660") ? 1 : 0);
    if (message == QLatin1String("msg660"))
        QVERIFY(context_->logLines.first().contains(data()));
}

void TestCopyPasteRename::renameFolderOntoAnExistingOne()
{
    show(QStringLiteral("plain/sub/"));
    // The target is an existing folder, so msg027 is shown and nothing moves: x.txt stays, the
    // empty folder stays empty.
    dialogs_->expectInput(TextMatch::key(QStringLiteral("msg031c")), data(QStringLiteral("plain/empty")));
    dialogs_->expectMsg(TextMatch::key(QStringLiteral("msg027")));

    CopyPasteRename(*context_).renameFolder();

    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(QFileInfo::exists(data(QStringLiteral("plain/sub/x.txt"))));
    QVERIFY(QDir(data(QStringLiteral("plain/empty"))).isEmpty());
    QVERIFY(context_->selectRequests.isEmpty());
    // No select request, but the refresh with an empty folder name still happens.
    QCOMPARE(context_->refreshedFolders, QStringList{QString()});
}

void TestCopyPasteRename::renameFolderWithoutASelection()
{
    // With no tree folder set, renameFolder shows no dialog at all yet still refreshes.
    context_->tree.clear();
    CopyPasteRename(*context_).renameFolder();
    QVERIFY(dialogs_->calls().isEmpty());
    QCOMPARE(context_->refreshedFolders, QStringList{QString()});

    // Cancel also ends in the refresh.
    show(QStringLiteral("plain/sub/"));
    dialogs_->expectInputCancel(TextMatch::key(QStringLiteral("msg031c")));
    CopyPasteRename(*context_).renameFolder();
    VERIFY_DIALOGS_DONE(*dialogs_);
    QVERIFY(QFileInfo::exists(data(QStringLiteral("plain/sub/x.txt"))));
    // The cancelled input brings the refresh count to two, one per call.
    QCOMPARE(context_->refreshedFolders.size(), 2);
}

QTEST_GUILESS_MAIN(TestCopyPasteRename)
#include "tst_copypasterename.moc"
