// A backlog of file events built up while the window is busy: the real window with its own watcher
// on the data folder, against the fake service. Thousands of files pasted (each checked with the
// service first) and a burst that comes while a reply is slow: every file is reported, the window
// lives on, and no turn of the watcher's inbox ever begins inside another. Handled one inside the
// other, backlogs of these sizes ran the stack out; bench_eventbacklog takes larger ones.
#include "core/window/MainActions.h"
#include "core/Translations.h"
#include "tests/workfolder/FileCommandsFixture.h"
#include "workfolder/WatcherInbox.h"
#include "workfolder/window/WorkPage.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Files outside the data folder, numbered so that they sort as they were made.
QStringList stageFiles(const QString& folder, const QString& stem, int count)
{
    if (!QDir().mkpath(folder))
        return {};
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files.append(folder + stem + QStringLiteral(" %1.txt").arg(i, 5, 10, QLatin1Char('0')));
        QFile file(files.last());
        if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1)
            return {};
    }
    return files;
}

// The files as the service hears of them: `below` the repository's folder, with their own names.
QSet<QString> namesBelow(const QString& below, const QStringList& files)
{
    QSet<QString> names;
    for (const QString& file : files)
        names.insert(below + QFileInfo(file).fileName());
    return names;
}

// The arrivals the service was told of, read as the reports come in.
class Arrivals {
public:
    explicit Arrivals(const FakeService& api) : api_(api) {}

    // Runs the event loop until every one of `expected` was reported as added; false when that
    // took longer than `timeoutMs`. A loop of its own, as the program's: QTRY's looks sleep between
    // two turns of a backlog, and reading tens of thousands of reports on every look takes long.
    [[nodiscard]] bool waitFor(const QSet<QString>& expected, int timeoutMs)
    {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            read();
            if (added_.contains(expected))
                loop.quit();
        });
        look.start(250);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
        read();
        return added_.contains(expected);
    }
    // How many of `expected` were reported.
    [[nodiscard]] qsizetype reportedOf(const QSet<QString>& expected) const
    {
        return std::count_if(expected.begin(), expected.end(), [this](const QString& name) { return added_.contains(name); });
    }

private:
    void read()
    {
        const QList<RecordedRequest> reports = api_.requests(QStringLiteral("setUserEngagement"));
        for (; read_ < reports.size(); ++read_) {
            const QString type =
                QJsonDocument::fromJson(reports.at(read_).body).object().value(QStringLiteral("engagement_type")).toString();
            if (type.startsWith(QLatin1String("ADDED ")))
                added_.insert(type.mid(6));
        }
    }

    const FakeService& api_;
    qsizetype read_ = 0;
    QSet<QString> added_;
};

// Polls from a thread of the test until `done` holds; false after a minute.
bool pollUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.hasExpired(60000))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

class TestEventBacklog : public QObject, public FileCommandsFixture {
    Q_OBJECT

private slots:
    void init() { setUp(); }
    void cleanup()
    {
        QGuiApplication::clipboard()->clear();
        tearDown();
    }

    void pasteOfManyFiles();
    void burstDuringASlowReply();

private:
    void verifyAllReported(TForm1& form, const QSet<QString>& expected, const char* what);
};

void TestEventBacklog::verifyAllReported(TForm1& form, const QSet<QString>& expected, const char* what)
{
    QElapsedTimer took;
    took.start();
    Arrivals arrivals(*api);
    const bool all = arrivals.waitFor(expected, 240000);
    qInfo("%s: %lld files reported in %lld ms (%d reports in all), the deepest nesting of turns %d", what,
          static_cast<long long>(arrivals.reportedOf(expected)), took.elapsed(),
          api->requestCount(QStringLiteral("setUserEngagement")), form.workPage().watcherInbox->maxDepth());
    QVERIFY2(all, qPrintable(QStringLiteral("%1 of %2 files reported").arg(arrivals.reportedOf(expected)).arg(expected.size())));
    QCOMPARE(form.workPage().watcherInbox->maxDepth(), 1);
    QVERIFY(form.loggedIn());
    VERIFY_NO_UNEXPECTED_REQUESTS(*api);
}

void TestEventBacklog::pasteOfManyFiles()
{
    constexpr int pasted = 5000;
    TForm1* form = startWatching();
    QVERIFY(form);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));
    const QStringList files = stageFiles(install->root() + QStringLiteral("staging/"), QStringLiteral("pasted"), pasted);
    QCOMPARE(files.size(), pasted);
    QList<QUrl> urls;
    for (const QString& file : files)
        urls.append(QUrl::fromLocalFile(file));
    auto* offered = new QMimeData;
    offered->setUrls(urls);
    QGuiApplication::clipboard()->setMimeData(offered);
    dialogs->expectBox(TextMatch::exact(trFmt(QStringLiteral("msg158"), {QString::number(pasted)})), DlgButton::Yes);

    // Each file is checked with the service while the watcher's events of the files before it
    // come in: they wait, thousands of them, until the paste has ended.
    QVERIFY(WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().pasteFile));
    VERIFY_DIALOGS_DONE(*dialogs);
    QCOMPARE(api->requestCount(QStringLiteral("checkFileEngagement")), pasted);
    QCOMPARE(QDir(data(QStringLiteral("repo/docs/"))).entryList(QDir::Files).size(), pasted + 3);

    verifyAllReported(*form, namesBelow(QStringLiteral("docs/"), files), "pasted");
}

void TestEventBacklog::burstDuringASlowReply()
{
    constexpr int burst = 10000;
    QVERIFY(QDir(data()).mkpath(QStringLiteral("repo/burst")));
    TForm1* form = startWatching();
    QVERIFY(form);
    const WatcherInbox& inbox = *form->workPage().watcherInbox;
    const QStringList files = stageFiles(install->root() + QStringLiteral("staging/"), QStringLiteral("burst"), burst);
    QCOMPARE(files.size(), burst);
    const QString slow = install->root() + QStringLiteral("slow.txt");
    QVERIFY(write(slow, "slow"));
    QGuiApplication::clipboard()->setText(slow);
    QVERIFY(form->workPage().selectTreeFolder(data(QStringLiteral("repo/docs/"))));

    // The check of the pasted file is answered only once the whole burst waits in the inbox. The
    // files come in slices, each once the one before has arrived: the system's queue of changes
    // never fills, and nothing of the burst is lost before the window could see it.
    api->enqueue(QStringLiteral("checkFileEngagement"), FakeReply::hanging());
    std::atomic<bool> queuedDuringTheWait{false};
    std::thread mover([&] {
        bool ok = pollUntil([&] { return api->hangingCount() == 1; });
        for (qsizetype first = 0; ok && first < files.size(); first += 1000) {
            const qsizetype end = std::min<qsizetype>(first + 1000, files.size());
            for (qsizetype i = first; ok && i < end; ++i)
                ok = QFile::rename(files.at(i), data(QStringLiteral("repo/burst/")) + QFileInfo(files.at(i)).fileName());
            ok = ok && pollUntil([&] { return inbox.queued() >= end; });
        }
        queuedDuringTheWait = ok;
        api->releaseHanging(FakeReply::text(QStringLiteral("NOTENGAGED")));
    });
    const bool chosen = WindowFixture::chooseFromPopup(form->workPage().ShellListView1, form->workPage().FilesMenu, form->actions().pasteFile);
    mover.join();
    QVERIFY(chosen);
    QVERIFY(queuedDuringTheWait);
    QCOMPARE(read(data(QStringLiteral("repo/docs/slow.txt"))), QByteArray("slow"));

    QSet<QString> expected = namesBelow(QStringLiteral("burst/"), files);
    expected.insert(QStringLiteral("docs/slow.txt"));
    verifyAllReported(*form, expected, "burst");
}

QTEST_MAIN(TestEventBacklog)
#include "tst_eventbacklog.moc"
