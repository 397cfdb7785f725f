// The names members type for new folders and files, and the template each new file takes.
#include "workfolder/NewEntryNames.h"

#include <QTest>

class TestNewEntryNames : public QObject {
    Q_OBJECT

private slots:
    void folderNames_data();
    void folderNames();
    void separators();
    void templates_data();
    void templates();
};

// Names are checked after trimming. Either slash may separate levels, but a name must not be
// empty, must not start with a separator and must not contain a colon, as in c:d or notes:.
void TestNewEntryNames::folderNames_data()
{
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<bool>("acceptable");
    QTest::newRow("plain") << "drafts" << true;
    QTest::newRow("two levels with a backslash") << "a\\b" << true;
    QTest::newRow("two levels with a slash") << "a/b" << true;
    QTest::newRow("blank inside") << "my notes" << true;
    QTest::newRow("dots") << ".hidden" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("leading backslash") << "\\x" << false;
    QTest::newRow("leading slash") << "/x" << false;
    QTest::newRow("drive letter") << "c:d" << false;
    QTest::newRow("colon at the end") << "notes:" << false;
}

void TestNewEntryNames::folderNames()
{
    QFETCH(QString, trimmed);
    QFETCH(bool, acceptable);
    QCOMPARE(isAcceptableFolderName(trimmed), acceptable);
}

void TestNewEntryNames::separators()
{
    // Backslashes become slashes and nothing else changes, not even the blanks around a name.
    QCOMPARE(withFolderSeparators(QStringLiteral("a\\b\\c")), QStringLiteral("a/b/c"));
    QCOMPARE(withFolderSeparators(QStringLiteral("a/b")), QStringLiteral("a/b"));
    QCOMPARE(withFolderSeparators(QStringLiteral(" x ")), QStringLiteral(" x "));
}

// The extension runs from the last dot of the last path part to its end, blanks included, so "
// x.txt " gives ".txt ". A part whose only dot comes first has no extension, and dots in folder
// parts never count.
void TestNewEntryNames::templates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::newRow("document") << "report.docx" << ".docx";
    QTest::newRow("no extension") << "notes" << "";
    QTest::newRow("leading dot only") << ".gitignore" << "";
    QTest::newRow("leading dot and an extension") << ".config.json" << ".json";
    QTest::newRow("two dots") << "archive.tar.gz" << ".gz";
    QTest::newRow("blanks kept") << "  x.txt " << ".txt ";
    QTest::newRow("dot in a folder, none in the name") << "v1.2\\notes" << "";
    QTest::newRow("dot in a folder, slash") << "v1.2/readme" << "";
    QTest::newRow("sub-folder and extension") << "docs\\plan.odt" << ".odt";
    QTest::newRow("leading dot in a sub-folder") << "docs/.gitignore" << "";
    QTest::newRow("trailing dot") << "draft." << ".";
}

void TestNewEntryNames::templates()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QCOMPARE(newFileExtension(name), extension);
    // The template is the templates folder plus template plus the extension, so a name with no
    // extension maps to a file called just template.
    const QString folder = templatesFolder(QStringLiteral("/opt/client/"));
    QCOMPARE(folder, QStringLiteral("/opt/client/templates/"));
    QCOMPARE(templateFileFor(folder, name), QStringLiteral("/opt/client/templates/template") + extension);
}

QTEST_GUILESS_MAIN(TestNewEntryNames)
#include "tst_newentrynames.moc"
