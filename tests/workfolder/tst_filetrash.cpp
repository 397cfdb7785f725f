// The trash on a temporary XDG data folder: files moved there and findable, and every kind of
// refusal keeping the file where it was.
#include "tests/support/ScopedEnvironment.h"
#include "workfolder/FileTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestFileTrash : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void movesFilesToTheTrash();
    void nothingToMove();
    void refusedTrash_data();
    void refusedTrash();
    void aFileGoneMeanwhile();

private:
    [[nodiscard]] QString at(const QString& relative) const { return dir_->filePath(relative); }
    [[nodiscard]] QString trash(const QString& relative = QString()) const
    {
        return at(QStringLiteral("xdg/Trash/") + relative);
    }
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ScopedEnvironment> env_;
    QString previousCurrent_;
};

void TestFileTrash::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("work")));
    QVERIFY(QDir(dir_->path()).mkpath(QStringLiteral("cwd")));
    // The home folder decides which trash Qt picks: with both on the temporary folder's disk it is
    // the one in the XDG data folder.
    env_ = std::make_unique<ScopedEnvironment>();
    env_->set("HOME", dir_->path());
    env_->set("XDG_DATA_HOME", at(QStringLiteral("xdg")));
    // Qt 6.4 builds a trash in the current folder when it finds none: watch an empty one.
    previousCurrent_ = QDir::currentPath();
    QVERIFY(QDir::setCurrent(at(QStringLiteral("cwd"))));
}

void TestFileTrash::cleanup()
{
    QDir::setCurrent(previousCurrent_);
    env_.reset();
    dir_.reset();
}

void TestFileTrash::movesFilesToTheTrash()
{
    const QStringList files = {at(QStringLiteral("work/a.txt")), at(QStringLiteral("work/my notes.odt"))};
    for (const QString& file : files)
        QVERIFY(write(file, "content"));
    // The XDG data folder does not exist yet: it is made.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("xdg"))));

    const TrashOutcome outcome = moveFilesToTrash(files);
    QCOMPARE(outcome.moved, files);
    QVERIFY(outcome.refused.isEmpty());
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("my notes.odt")}) {
        QVERIFY(!QFileInfo::exists(at(QStringLiteral("work/")) + name));
        QVERIFY2(QFileInfo(trash(QStringLiteral("files/")) + name).isFile(), qPrintable(name));
        // The desktop's file manager restores from what the info file says.
        QFile info(trash(QStringLiteral("info/")) + name + QStringLiteral(".trashinfo"));
        QVERIFY(info.open(QIODevice::ReadOnly));
        QVERIFY(info.readAll().contains("Path="));
    }
    QVERIFY(QDir(at(QStringLiteral("cwd"))).isEmpty());
}

void TestFileTrash::nothingToMove()
{
    const TrashOutcome outcome = moveFilesToTrash({});
    QVERIFY(outcome.moved.isEmpty());
    QVERIFY(outcome.refused.isEmpty());
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("xdg"))));
}

void TestFileTrash::refusedTrash_data()
{
    QTest::addColumn<QString>("blocker"); // a plain file put where the trash needs a folder
    QTest::newRow("data folder is a file") << "xdg";
    QTest::newRow("trash folder is a file") << "xdg/Trash";
    QTest::newRow("trash's files folder is a file") << "xdg/Trash/files";
}

void TestFileTrash::refusedTrash()
{
    QFETCH(QString, blocker);
    QVERIFY(QDir(dir_->path()).mkpath(QFileInfo(at(blocker)).path()));
    QVERIFY(write(at(blocker), "in the way"));
    const QStringList files = {at(QStringLiteral("work/a.txt")), at(QStringLiteral("work/b.txt"))};
    for (const QString& file : files)
        QVERIFY(write(file, "keep me"));

    const TrashOutcome outcome = moveFilesToTrash(files);
    QVERIFY(outcome.moved.isEmpty());
    QCOMPARE(outcome.refused.size(), 2);
    for (int i = 0; i < files.size(); ++i) {
        QCOMPARE(outcome.refused[i].path, files[i]);
        QVERIFY(!outcome.refused[i].reason.isEmpty());
        QFile kept(files[i]);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep me"));
    }
    // No trash of its own in the working folder either.
    QVERIFY(QDir(at(QStringLiteral("cwd"))).isEmpty());
}

void TestFileTrash::aFileGoneMeanwhile()
{
    QVERIFY(write(at(QStringLiteral("work/a.txt")), "x"));
    const QStringList files = {at(QStringLiteral("work/gone.txt")), at(QStringLiteral("work/a.txt"))};
    const TrashOutcome outcome = moveFilesToTrash(files);
    QCOMPARE(outcome.moved, QStringList{at(QStringLiteral("work/a.txt"))});
    QCOMPARE(outcome.refused.size(), 1);
    QCOMPARE(outcome.refused.first().path, at(QStringLiteral("work/gone.txt")));
    QVERIFY(!outcome.refused.first().reason.isEmpty());
    QVERIFY(QFileInfo(trash(QStringLiteral("files/a.txt"))).isFile());
}

QTEST_GUILESS_MAIN(TestFileTrash)
#include "tst_filetrash.moc"
