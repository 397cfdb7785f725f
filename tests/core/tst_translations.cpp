/*
 * Tests the translation layer: reading key=value files into a Translations table, lookups through
 * tr, trDefault and trOrEmpty, Pascal-style formatting with pascalFormat and trFmt, cutting server
 * message codes, translating widget captions and hints, and finding language files by name. Before
 * each test (and each data row), init installs a fresh table, a fresh temporary directory and
 * RecordingDialogs as the global dialog handler, and clears the terminate flag. cleanup uninstalls
 * them and drops the exe-directory override, so no test sees another's state. Most tests write a
 * small file, load it, then check results through the free functions that read the installed
 * table.
 */
#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "widgets/TranslateControls.h"
#include "core/Translations.h"
#include "platform/AppControl.h"
#include "platform/Paths.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(QList<FmtArg>)

namespace {
// Records every message box; answers OK. Any other kind of dialog fails the test.
class RecordingDialogs final : public Dialogs {
public:
    // One captured messageBox call, kept whole so missingRequiredFile can check icon, caption,
    // text and buttons.
    struct Box {
        DlgIcon icon;
        QString caption;
        QString text;
        QList<DlgButton> buttons;
    };
    QList<Box> boxes;

    void showMsg(const QString& text) override
    {
        QTest::qFail(qPrintable(QStringLiteral("unexpected message: ") + text), __FILE__, __LINE__);
    }
    DlgButton messageBox(DlgIcon icon, const QString& caption, const QString& text,
                         const QList<DlgButton>& buttons) override
    {
        boxes.append({icon, caption, text, buttons});
        // Answering Ok lets the code under test carry on as if the user had confirmed.
        return DlgButton::Ok;
    }
    std::optional<QString> inputQuery(const QString& caption, const QString&, const QString&) override
    {
        QTest::qFail(qPrintable(QStringLiteral("unexpected input query: ") + caption), __FILE__, __LINE__);
        // qFail only records the failure and returns, so a value is still needed here.
        return std::nullopt;
    }
};

// Writes the bytes exactly as given, with no text-mode conversion, so rows can put a BOM, CRLF or
// raw UTF-8 into a file; a failed open or short write ends the whole test program through qFatal.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loader_data();
    void loader();
    void laterFilesOverride();
    void lookups_data();
    void lookups();
    void format_data();
    void format();
    void formatErrors_data();
    void formatErrors();
    void trFmtFormatsTheTranslation();
    void serverMessages_data();
    void serverMessages();
    void controls();
    void missingRequiredFile();
    void filePath_data();
    void filePath();

private:
    // Replaced in each init and installed globally, because ::tr, trFmt and the other free
    // functions read the installed table, not this member.
    std::unique_ptr<Translations> table_;
    // A new directory per test or row, so files from one row never leak into the next.
    std::unique_ptr<QTemporaryDir> dir_;
    // One instance for the whole run; init clears its recorded boxes.
    RecordingDialogs dialogs_;
};

void TestTranslations::init()
{
    // The old table is destroyed here while nothing is installed, because cleanup uninstalled it
    // first.
    table_ = std::make_unique<Translations>();
    Translations::install(table_.get());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    dialogs_.boxes.clear();
    installDialogs(&dialogs_);
    // missingRequiredFile sets the terminate request, so every test starts from a cleared flag.
    platform::AppControl::reset();
}

void TestTranslations::cleanup()
{
    Translations::install(nullptr);
    installDialogs(nullptr);
    // laterFilesOverride and filePath point exeDir at their temporary directory; an empty value
    // removes that override.
    platform::Paths::setExeDirOverride({});
    platform::AppControl::reset();
}

void TestTranslations::loader_data()
{
    // Each row writes one file and asks for one key; expected is what tr returns for it.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("blanks around key, = and value") << QByteArray("  msg001 \t=  Hello world \t\n") << "msg001"
                                                    << "Hello world";
    // The two characters backslash and n in the file become CR LF in the value.
    QTest::newRow("\\n becomes a line break") << QByteArray("msg002=First.\\nSecond.") << "msg002"
                                              << "First.\r\nSecond.";
    QTest::newRow("second = belongs to the value") << QByteArray("msg003=a = b") << "msg003" << "a = b";
    // A line starting with # defines nothing, so tr falls back to returning the key itself.
    QTest::newRow("# line is skipped") << QByteArray("#msg004=x") << "#msg004" << "#msg004";
    QTest::newRow("indented # line is skipped") << QByteArray("   #msg004=x") << "#msg004" << "#msg004";
    QTest::newRow("CRLF line ends") << QByteArray("a=1\r\nb=2\r\n") << "a" << "1";
    // The UTF-8 BOM must not become part of the first key, or "first" would not be found.
    QTest::newRow("BOM before the first key") << QByteArray("\xEF\xBB\xBF" "first=1\n") << "first" << "1";
    QTest::newRow("UTF-8 text") << QByteArray("msg005=Grüße") << "msg005" << QString::fromUtf8("Grüße");
    // Lookup ignores case, so "MSG001" finds "msg001" and a later "KEY" replaces "Key".
    QTest::newRow("key in capitals finds small letters") << QByteArray("msg001=x") << "MSG001" << "x";
    QTest::newRow("same key in other case replaces") << QByteArray("Key=1\nKEY=2") << "key" << "2";
    // An empty value makes the key behave as undefined, so tr returns "a", but a later non-empty
    // value wins again.
    QTest::newRow("later empty value masks") << QByteArray("a=1\na=") << "a" << "a";
    QTest::newRow("value after an empty one") << QByteArray("a=\na=3") << "a" << "3";
    // A blank or empty key is looked up as the key "empty"; the entry with the empty key "=x" is
    // not what it finds.
    QTest::newRow("entry with empty key; blank asks for \"empty\"")
        << QByteArray("=x\nempty=(nothing)") << " " << "(nothing)";
    QTest::newRow("empty key asks for \"empty\"") << QByteArray("=x\nempty=(nothing)") << "" << "(nothing)";
    // With no "empty" entry, a blank key gives an empty string, not the key itself.
    QTest::newRow("no \"empty\" entry") << QByteArray("=x") << "  " << "";
}

void TestTranslations::loader()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // One file name serves every row, since dir_ is new for each row.
    const QString path = dir_->filePath(QStringLiteral("xx.translations.txt"));
    writeFile(path, file);
    QVERIFY(table_->loadFile(path));
    QCOMPARE(table_->tr(key), expected);
}

// The four files of a language merge in their order: a later one overrides, also with an empty value.
void TestTranslations::laterFilesOverride()
{
    // translationFilePath looks under exeDir()/translations/, so redirecting exeDir to the
    // temporary directory makes it find these files.
    platform::Paths::setExeDirOverride(dir_->path());
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("translations")));
    const QString folder = dir_->filePath(QStringLiteral("translations/"));
    writeFile(folder + QStringLiteral("en.translations.txt"), "lblA=from translations\nmsg010=Ten\nmsg011=Eleven\n");
    writeFile(folder + QStringLiteral("en.popups.txt"), "pfldr01=Add and send\n");
    // "LBLA" differs from "lblA" only in case, so it replaces it; "msg011=" empties msg011, which
    // then reads as undefined.
    writeFile(folder + QStringLiteral("en.labels.txt"), "LBLA=from labels\nmsg011=\n");

    // No hints file is written. The loop loads .translations.txt in any case and the others only
    // when they exist, so the absent .hints.txt is skipped instead of triggering the fatal error.
    for (const char* suffix : {".translations.txt", ".popups.txt", ".hints.txt", ".labels.txt"}) {
        const QString path = translationFilePath(QStringLiteral("en"), QString::fromLatin1(suffix));
        if (QString::fromLatin1(suffix) == QLatin1String(".translations.txt") || QFileInfo::exists(path))
            QVERIFY(loadTranslations(path, QStringLiteral("en")));
    }
    QCOMPARE(::tr(QStringLiteral("lblA")), QStringLiteral("from labels"));
    QCOMPARE(::tr(QStringLiteral("msg010")), QStringLiteral("Ten"));
    QCOMPARE(::tr(QStringLiteral("msg011")), QStringLiteral("msg011"));
    QCOMPARE(::tr(QStringLiteral("pfldr01")), QStringLiteral("Add and send"));
    // No box and no terminate request show that the missing hints file was never passed to
    // loadTranslations.
    QVERIFY(dialogs_.boxes.isEmpty());
    QVERIFY(!platform::AppControl::terminateRequested());
}

void TestTranslations::lookups_data()
{
    // Each row runs once with debugTransMsg off and once with it on. lastKey is the expected
    // lastTranslatedKey: the key as asked after a hit, unchanged "before" after any miss.
    QTest::addColumn<bool>("debug");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("lastKey");

    const QString before = QStringLiteral("before");
    for (const bool debug : {false, true}) {
        // In debug mode a hit gets two line breaks and the key in brackets appended.
        const QString hit = debug ? QStringLiteral("Hi there\n\n(msg001)") : QStringLiteral("Hi there");
        const QByteArray tag = debug ? "debug " : "";
        QTest::newRow(tag + "tr hit") << debug << "tr" << "msg001" << hit << "msg001";
        QTest::newRow(tag + "tr hit keeps the key as asked")
            << debug << "tr" << "MSG001" << (debug ? QStringLiteral("Hi there\n\n(MSG001)") : hit) << "MSG001";
        QTest::newRow(tag + "tr miss") << debug << "tr" << "msg999" << "msg999" << before;
        // A blank key resolves through the "empty" entry to "nothing", yet counts as a miss: no
        // debug suffix and lastTranslatedKey is left alone.
        QTest::newRow(tag + "tr blank") << debug << "tr" << " " << "nothing" << before;
        QTest::newRow(tag + "trDefault hit") << debug << "trDefault" << "msg001" << hit << "msg001";
        QTest::newRow(tag + "trDefault miss") << debug << "trDefault" << "msg999" << "built-in" << before;
        QTest::newRow(tag + "trOrEmpty hit") << debug << "trOrEmpty" << "msg001" << hit << "msg001";
        QTest::newRow(tag + "trOrEmpty miss") << debug << "trOrEmpty" << "msg999" << "" << before;
        // msg002 is defined with an empty value, so trDefault treats it as missing and returns the
        // built-in text.
        QTest::newRow(tag + "empty value is a miss") << debug << "trDefault" << "msg002" << "built-in" << before;
    }
}

void TestTranslations::lookups()
{
    QFETCH(bool, debug);
    QFETCH(QString, call);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(QString, lastKey);
    const QString path = dir_->filePath(QStringLiteral("t.txt"));
    writeFile(path, "msg001=Hi there\nmsg002=\nempty=nothing\n");
    QVERIFY(table_->loadFile(path));
    table_->debugTransMsg = debug;
    // A marker value, so each row can tell whether the lookup wrote this field.
    table_->lastTranslatedKey = QStringLiteral("before");

    QString result;
    if (call == QLatin1String("tr"))
        result = ::tr(key);
    else if (call == QLatin1String("trDefault"))
        result = trDefault(key, QStringLiteral("built-in"));
    else
        result = trOrEmpty(key);
    QCOMPARE(result, expected);
    QCOMPARE(table_->lastTranslatedKey, lastKey);
}

void TestTranslations::format_data()
{
    // Rows for pascalFormat: %s takes text, %d a number, %% is a literal percent sign, and "N:"
    // picks the argument by index counted from 0.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<FmtArg>>("args");
    QTest::addColumn<QString>("expected");

    // s and n wrap text and a number into FmtArg, so rows can mix both kinds in one list.
    const auto s = [](const char* text) { return FmtArg(QString::fromUtf8(text)); };
    const auto n = [](qint64 value) { return FmtArg(value); };
    QTest::newRow("text") << "File %s is locked" << QList<FmtArg>{s("a.txt")} << "File a.txt is locked";
    QTest::newRow("number") << "%d repositories" << QList<FmtArg>{n(42)} << "42 repositories";
    QTest::newRow("negative") << "%d" << QList<FmtArg>{n(-5)} << "-5";
    QTest::newRow("percent sign") << "100%% done %s" << QList<FmtArg>{s("now")} << "100% done now";
    QTest::newRow("no placeholders") << "plain" << QList<FmtArg>{} << "plain";
    QTest::newRow("index") << "%1:s before %0:s" << QList<FmtArg>{s("a"), s("b")} << "b before a";
    // After "%1:s" takes b, the plain "%s" continues with the next index, 2, which is c; "%0:s"
    // then takes a.
    QTest::newRow("index then next") << "%1:s %s %0:s" << QList<FmtArg>{s("a"), s("b"), s("c")} << "b c a";
    QTest::newRow("extra arguments ignored") << "%s" << QList<FmtArg>{s("a"), s("b")} << "a";
    // A width pads on the left, "-" pads on the right, and text longer than the width is never
    // cut: "abc" with width 1 stays "abc".
    QTest::newRow("width") << "[%5d]" << QList<FmtArg>{n(42)} << "[   42]";
    QTest::newRow("left aligned") << "[%-5s]" << QList<FmtArg>{s("ab")} << "[ab   ]";
    QTest::newRow("index and left aligned") << "[%0:-4s]" << QList<FmtArg>{s("ab")} << "[ab  ]";
    QTest::newRow("narrower than the text") << "[%1s]" << QList<FmtArg>{s("abc")} << "[abc]";
    // On %d the precision is a minimum number of digits with the sign kept in front: -7 with .3
    // gives "-007". On %s it cuts the text: "abc" with .2 gives "ab".
    QTest::newRow("digits") << "%.3d" << QList<FmtArg>{n(7)} << "007";
    QTest::newRow("digits of a negative") << "%.3d" << QList<FmtArg>{n(-7)} << "-007";
    QTest::newRow("cut text") << "%.2s" << QList<FmtArg>{s("abc")} << "ab";
    // Hex output is in capitals: 255 gives "FF".
    QTest::newRow("hex") << "%x" << QList<FmtArg>{n(255)} << "FF";
    QTest::newRow("unsigned") << "%u" << QList<FmtArg>{n(7)} << "7";
    QTest::newRow("capital type") << "%S=%D" << QList<FmtArg>{s("a"), n(1)} << "a=1";
    // Argument text is inserted as is and never scanned for placeholders.
    QTest::newRow("placeholder text in an argument") << "%s" << QList<FmtArg>{s("%d%s")} << "%d%s";
}

void TestTranslations::format()
{
    QFETCH(QString, format);
    QFETCH(QList<FmtArg>, args);
    QFETCH(QString, expected);
    QCOMPARE(pascalFormat(format, args), expected);
}

void TestTranslations::formatErrors_data()
{
    // Every row must make pascalFormat throw FormatError.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QList<FmtArg>>("args");

    const FmtArg text = QStringLiteral("x");
    const FmtArg number = qint64(1);
    QTest::newRow("missing argument") << "%s and %s" << QList<FmtArg>{text};
    QTest::newRow("%d given text") << "%d" << QList<FmtArg>{text};
    QTest::newRow("%s given a number") << "%s" << QList<FmtArg>{number};
    // Indices start at 0, so with two arguments index 2 is past the end.
    QTest::newRow("index out of range") << "%2:s" << QList<FmtArg>{text, text};
    QTest::newRow("unknown type") << "%q" << QList<FmtArg>{text};
    // An argument is supplied, so the error comes from the trailing lone % and not from a missing
    // argument.
    QTest::newRow("lone % at the end") << "50%" << QList<FmtArg>{text};
    QTest::newRow("precision without digits") << "%.s" << QList<FmtArg>{text};
}

void TestTranslations::formatErrors()
{
    QFETCH(QString, format);
    QFETCH(QList<FmtArg>, args);
    QVERIFY_THROWS_EXCEPTION(FormatError, (void)pascalFormat(format, args));
}

void TestTranslations::trFmtFormatsTheTranslation()
{
    const QString path = dir_->filePath(QStringLiteral("t.txt"));
    writeFile(path, "msg050=%s has %d files\nmsg051=%s and %s\n");
    QVERIFY(table_->loadFile(path));
    // The braced list mixes a QString and a qint64, each turned into a FmtArg, matching the %s and
    // %d of msg050.
    QCOMPARE(trFmt(QStringLiteral("msg050"), {QStringLiteral("shop"), qint64(3)}), QStringLiteral("shop has 3 files"));
    // An untranslated key is its own format string.
    QCOMPARE(trFmt(QStringLiteral("msg999"), {QStringLiteral("x")}), QStringLiteral("msg999"));
    // msg051 needs two arguments but gets one, and the FormatError passes out through trFmt.
    QVERIFY_THROWS_EXCEPTION(FormatError, (void)trFmt(QStringLiteral("msg051"), {QStringLiteral("one")}));
}

void TestTranslations::serverMessages_data()
{
    // translateServerMsg looks for markers "/smsg/CODE/". When the first non-empty code has a
    // non-empty translation under "smsg" + CODE, found without regard to case, the whole reply
    // becomes that text. Otherwise every marker carrying that same code, matched case-sensitively,
    // is cut out and the rest is left.
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected");

    QTest::newRow("translated code") << "Error: /smsg/E12/ quota" << "Quota reached";
    QTest::newRow("code found without regard to case") << "/smsg/e12/" << "Quota reached";
    QTest::newRow("untranslated: marker cut out") << "Error: /smsg/X9/ quota" << "Error:  quota";
    QTest::newRow("untranslated: every marker cut out") << "A/smsg/X9/B/smsg/X9/C" << "ABC";
    QTest::newRow("cut is case-sensitive") << "a/smsg/X9/b/SMSG/X9/c/smsg/x9/" << "ab/SMSG/X9/c/smsg/x9/";
    // X1 comes first and has an empty translation, so it is cut; the later E12 marker is never
    // looked at.
    QTest::newRow("only the first code counts") << "/smsg/X1/ and /smsg/E12/" << " and /smsg/E12/";
    QTest::newRow("empty code is no code") << "see /smsg//x" << "see /smsg//x";
    QTest::newRow("no closing /") << "see /smsg/abc" << "see /smsg/abc";
    QTest::newRow("no marker") << "OK" << "OK";
    // The empty code is skipped and the search goes on to "/smsg/k1/", which is untranslated and
    // cut, leaving the first "/smsg/".
    QTest::newRow("code after an empty one") << "/smsg//smsg/k1/" << "/smsg/";
    // The code is matched as literal text, not as a pattern: "a.b" does not remove "aXb", and "("
    // causes no failure.
    QTest::newRow("code with pattern characters") << "x/smsg/a.b/y/smsg/aXb/" << "xy/smsg/aXb/";
    QTest::newRow("code that is no valid pattern") << "[/smsg/(/]" << "[]";
    QTest::newRow("code with blanks") << "/smsg/not found/" << "Nothing here";
}

void TestTranslations::serverMessages()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    const QString path = dir_->filePath(QStringLiteral("t.txt"));
    // Keys are "smsg" followed by the code; smsgX1 is empty, so X1 counts as untranslated.
    writeFile(path, "smsgE12=Quota reached\nsmsgnot found=Nothing here\nsmsgX1=\n");
    QVERIFY(table_->loadFile(path));
    QCOMPARE(translateServerMsg(reply), expected);
}

void TestTranslations::controls()
{
    // Each key matches a widget's objectName; qt_tabwidget_tabbar matches the internal tab bar
    // that QTabWidget creates.
    const QString path = dir_->filePath(QStringLiteral("t.txt"));
    writeFile(path, "lblA=Caption A\ncurrFolder=Folder hint\nbtnB=Button hint\nlblHtml=<b>bold</b>\n"
                    "lblInPage=Page label\ntsPage=Page hint\nqt_tabwidget_tabbar=internal\nlblDeep=Deep\n"
                    "lblOther=Other window\n");
    QVERIFY(table_->loadFile(path));

    QWidget form;
    auto* column = new QVBoxLayout(&form);
    // Names a widget and either parents it to the given widget or adds it to the form's layout,
    // which makes it a child of form.
    const auto make = [&](QWidget* widget, const char* name, QWidget* parent = nullptr) {
        widget->setObjectName(QString::fromLatin1(name));
        if (parent)
            widget->setParent(parent);
        else
            column->addWidget(widget);
        return widget;
    };
    auto* lblA = static_cast<QLabel*>(make(new QLabel(QStringLiteral("orig")), "lblA"));
    auto* currFolder = static_cast<QLabel*>(make(new QLabel(QStringLiteral("/data/shop")), "currFolder"));
    auto* btnB = static_cast<QPushButton*>(make(new QPushButton(QStringLiteral("Push")), "btnB"));
    auto* lblHtml = static_cast<QLabel*>(make(new QLabel, "lblHtml"));
    auto* lblNone = static_cast<QLabel*>(make(new QLabel(QStringLiteral("keep")), "lblNone"));
    lblNone->setToolTip(QStringLiteral("old tip"));
    auto* tabs = static_cast<QTabWidget*>(make(new QTabWidget, "tabs"));
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsPage"));
    tabs->addTab(page, QStringLiteral("Page"));
    auto* lblInPage = static_cast<QLabel*>(make(new QLabel, "lblInPage", page));
    // A child with an empty objectName, so the test can show that widgets under it are still
    // reached.
    auto* unnamed = make(new QWidget, "");
    auto* lblDeep = static_cast<QLabel*>(make(new QLabel, "lblDeep", unnamed));
    // A dialog parented to form is a separate window; the test expects translateControls not to
    // descend into it.
    QDialog other(&form);
    auto* lblOther = static_cast<QLabel*>(make(new QLabel(QStringLiteral("mine")), "lblOther", &other));

    // The exclusion list keeps currFolder's caption, which holds a path, not a translatable text.
    translateControls(&form, {QStringLiteral("currFolder")});

    // A translated label gets the text as caption, tooltip and status tip.
    QCOMPARE(lblA->text(), QStringLiteral("Caption A"));
    QCOMPARE(lblA->toolTip(), QStringLiteral("Caption A"));
    QCOMPARE(lblA->statusTip(), QStringLiteral("Caption A"));
    QCOMPARE(currFolder->text(), QStringLiteral("/data/shop")); // excluded: caption kept...
    QCOMPARE(currFolder->toolTip(), QStringLiteral("Folder hint")); // ...hint still set
    // The button's caption stays while its hint is set.
    QCOMPARE(btnB->text(), QStringLiteral("Push"));
    QCOMPARE(btnB->toolTip(), QStringLiteral("Button hint"));
    QCOMPARE(btnB->statusTip(), QStringLiteral("Button hint"));
    QCOMPARE(lblHtml->text(), QStringLiteral("<b>bold</b>"));
    // The label is switched to plain text, so markup from a translation is shown literally.
    QCOMPARE(lblHtml->textFormat(), Qt::PlainText);
    // Without an entry, both caption and existing tooltip stay as they were.
    QCOMPARE(lblNone->text(), QStringLiteral("keep"));
    QCOMPARE(lblNone->toolTip(), QStringLiteral("old tip"));
    QCOMPARE(page->toolTip(), QStringLiteral("Page hint"));
    QCOMPARE(lblInPage->text(), QStringLiteral("Page label"));
    // The tab bar is skipped although a key with its name exists.
    QCOMPARE(tabs->findChild<QWidget*>(QStringLiteral("qt_tabwidget_tabbar"))->toolTip(), QString());
    QCOMPARE(lblDeep->text(), QStringLiteral("Deep"));
    QCOMPARE(lblOther->text(), QStringLiteral("mine"));
    QCOMPARE(lblOther->toolTip(), QString());
}

void TestTranslations::missingRequiredFile()
{
    // A good file is loaded first, so the test can check that a failed load keeps the entries
    // already present.
    const QString path = dir_->filePath(QStringLiteral("ok.txt"));
    writeFile(path, "msg001=kept\n");
    QVERIFY(table_->loadFile(path));

    const QString missing = dir_->filePath(QStringLiteral("translations/xx.translations.txt"));
    // The file is never created. The expected outcome is a false result, exactly one Warning box
    // captioned "Fatal Error" with only OK that names the path and the TrLanguage=xx setting, and
    // a terminate request.
    QVERIFY(!loadTranslations(missing, QStringLiteral("xx")));

    QCOMPARE(dialogs_.boxes.size(), 1);
    const RecordingDialogs::Box& box = dialogs_.boxes.first();
    QCOMPARE(box.icon, DlgIcon::Warning);
    QCOMPARE(box.caption, QStringLiteral("Fatal Error"));
    QCOMPARE(box.buttons, QList<DlgButton>{DlgButton::Ok});
    QVERIFY2(box.text.contains(QStringLiteral("translations/xx.translations.txt")), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("TrLanguage=xx")), qPrintable(box.text));
    QVERIFY(platform::AppControl::terminateRequested());
    QCOMPARE(::tr(QStringLiteral("msg001")), QStringLiteral("kept"));
}

void TestTranslations::filePath_data()
{
    // present lists files to create in translations/; expected is the name translationFilePath
    // should return inside that folder.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected"); // name inside "translations/"

    QTest::newRow("exact name") << QStringList{"en.translations.txt"} << "en" << ".translations.txt"
                                << "en.translations.txt";
    // The match ignores case and returns the file's own spelling.
    QTest::newRow("code typed in capitals") << QStringList{"en.translations.txt"} << "EN" << ".translations.txt"
                                            << "en.translations.txt";
    QTest::newRow("file named in capitals") << QStringList{"De.Labels.txt"} << "de" << ".labels.txt"
                                            << "De.Labels.txt";
    // When several files match, the one spelled exactly as asked wins.
    QTest::newRow("exact name wins") << QStringList{"en.hints.txt", "EN.hints.txt"} << "EN" << ".hints.txt"
                                     << "EN.hints.txt";
    // With no match, the name is made from the code and suffix as given.
    QTest::newRow("nothing matches") << QStringList{"en.translations.txt"} << "fr" << ".translations.txt"
                                     << "fr.translations.txt";
    QTest::newRow("other suffix does not match") << QStringList{"en.hints.txt"} << "en" << ".labels.txt"
                                                 << "en.labels.txt";
}

void TestTranslations::filePath()
{
    QFETCH(QStringList, present);
    QFETCH(QString, code);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    platform::Paths::setExeDirOverride(dir_->path());
    QVERIFY(QDir(dir_->path()).mkdir(QStringLiteral("translations")));
    for (const QString& name : present)
        writeFile(dir_->filePath(QStringLiteral("translations/") + name), "k=v\n");
    QCOMPARE(translationFilePath(code, suffix), platform::Paths::exeDir() + QStringLiteral("translations/") + expected);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
