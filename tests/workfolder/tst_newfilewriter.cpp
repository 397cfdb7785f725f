// Writing new files: a template copied over an existing file, the modification time, empty files,
// and what a failure leaves behind.
#include "workfolder/NewFileWriter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reports success only when the file opened and every byte went out in one write; used to set up
// the files the checks then read.
bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestNewFileWriter : public QObject {
    Q_OBJECT

private slots:
    void init();
    void copiesIntoANewFile();
    void replacesALongerExistingFile();
    void copiesALargeFileWhole();
    void missingTemplateLeavesTheTargetAlone();
    void targetInAMissingFolder();
    void stampsTheModificationTime();
    void stampingAMissingFile();
    void emptyFileCreatedOrEmptied();
    void emptyFileInAMissingFolder();

private:
    // Full path of a name inside this test's own temporary folder.
    [[nodiscard]] QString at(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestNewFileWriter::init()
{
    // Assigning a new temporary folder deletes the previous test's folder, so each test starts
    // with only the template, which holds TEMPLATE.
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(write(at(QStringLiteral("template.docx")), "TEMPLATE"));
}

void TestNewFileWriter::copiesIntoANewFile()
{
    // The new file gets the template's exact bytes, and the template is left as it was.
    const WriteResult result = copyFileOver(at(QStringLiteral("template.docx")), at(QStringLiteral("report.docx")));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(readAll(at(QStringLiteral("report.docx"))), QByteArray("TEMPLATE"));
    QCOMPARE(readAll(at(QStringLiteral("template.docx"))), QByteArray("TEMPLATE"));
}

void TestNewFileWriter::replacesALongerExistingFile()
{
    // QFile::copy refuses an existing target; the old content must not shine through either.
    QVERIFY(write(at(QStringLiteral("report.docx")), "A MUCH LONGER OLD CONTENT"));
    const WriteResult result = copyFileOver(at(QStringLiteral("template.docx")), at(QStringLiteral("report.docx")));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(readAll(at(QStringLiteral("report.docx"))), QByteArray("TEMPLATE"));
}

void TestNewFileWriter::copiesALargeFileWhole()
{
    // The numbers 0 to 49999, one per line, come to 288890 bytes, enough that a copy cut short
    // would show up in the comparison.
    QByteArray big;
    for (int i = 0; i < 50000; ++i)
        big += QByteArray::number(i) + '\n';
    QVERIFY(write(at(QStringLiteral("big")), big));
    QVERIFY(copyFileOver(at(QStringLiteral("big")), at(QStringLiteral("copy"))).ok);
    QCOMPARE(readAll(at(QStringLiteral("copy"))), big);
}

void TestNewFileWriter::missingTemplateLeavesTheTargetAlone()
{
    // After the failed copy the target still holds MINE, and the error text is not empty.
    QVERIFY(write(at(QStringLiteral("report.docx")), "MINE"));
    const WriteResult result = copyFileOver(at(QStringLiteral("gone.docx")), at(QStringLiteral("report.docx")));
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(readAll(at(QStringLiteral("report.docx"))), QByteArray("MINE"));
}

void TestNewFileWriter::targetInAMissingFolder()
{
    // The copy fails with a message and does not create the missing folder.
    const WriteResult result = copyFileOver(at(QStringLiteral("template.docx")), at(QStringLiteral("nowhere/r.docx")));
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("nowhere"))));
}

void TestNewFileWriter::stampsTheModificationTime()
{
    QVERIFY(write(at(QStringLiteral("report.docx")), "x"));
    // The time read back must equal the one set, and the content must stay x.
    const QDateTime when(QDate(2031, 5, 6), QTime(7, 8, 9));
    const WriteResult result = stampModified(at(QStringLiteral("report.docx")), when);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(QFileInfo(at(QStringLiteral("report.docx"))).lastModified(), when);
    QCOMPARE(readAll(at(QStringLiteral("report.docx"))), QByteArray("x"));
}

void TestNewFileWriter::stampingAMissingFile()
{
    // Stamping a missing file fails and does not create it.
    const WriteResult result = stampModified(at(QStringLiteral("gone")), QDateTime::currentDateTime());
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("gone"))));
}

void TestNewFileWriter::emptyFileCreatedOrEmptied()
{
    // A new file is created empty, and an existing file is cut to zero bytes; both calls report
    // ok.
    QVERIFY(createEmptyFile(at(QStringLiteral("new.txt"))).ok);
    QVERIFY(QFileInfo(at(QStringLiteral("new.txt"))).isFile());
    QCOMPARE(QFileInfo(at(QStringLiteral("new.txt"))).size(), 0);
    QVERIFY(write(at(QStringLiteral("full.txt")), "content"));
    QVERIFY(createEmptyFile(at(QStringLiteral("full.txt"))).ok);
    QCOMPARE(QFileInfo(at(QStringLiteral("full.txt"))).size(), 0);
}

void TestNewFileWriter::emptyFileInAMissingFolder()
{
    // No folders are made for the empty file either, so the missing folder gives an error.
    const WriteResult result = createEmptyFile(at(QStringLiteral("nowhere/new.txt")));
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
}

QTEST_GUILESS_MAIN(TestNewFileWriter)
#include "tst_newfilewriter.moc"
