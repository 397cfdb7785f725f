#include "tests/workfolder/FileCommandsFixture.h"
#include "workfolder/window/WorkPage.h"

#include "workfolder/FileListModel.h"
#include "workfolder/WatcherInbox.h"
#include "workfolder/WorkContext.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

void FileCommandsFixture::setUp()
{
    QLocale::setDefault(QLocale::c());
    WindowOptions options;
    options.shippedEnglish = false;
    options.install.extraFiles.insert(QStringLiteral("templates/template.docx"), docxTemplate);
    options.install.extraFiles.insert(QStringLiteral("templates/template"), plainTemplate);
    window = std::make_unique<WindowFixture>(options);
    QVERIFY2(window->isValid(), qPrintable(window->errorString()));
    window->clock().current = QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9));
    api = &window->api();
    install = &window->install();
    dialogs = &window->dialogs();
    desktop = &window->desktop();
    api->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    api->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    api->setDefault(QStringLiteral("addRemoveFileLocks"), FakeReply::text(QStringLiteral("OK")));
    for (const char* folder : {"repo/.git", "repo/docs/sub", "plain/sub"})
        QVERIFY(QDir(data()).mkpath(QString::fromLatin1(folder)));
    // Each file holds its own path, so a file found anywhere says where it came from.
    for (const char* file : {"repo/docs/a.txt", "repo/docs/b.txt", "repo/docs/c.txt", "plain/x.txt"})
        QVERIFY(write(data(QString::fromLatin1(file)), QByteArray(file)));

    // With the home folder on the same disk as the data folder, Qt takes the trash of this XDG folder.
    xdg = install->root() + QStringLiteral("xdg/");
    env = std::make_unique<ScopedEnvironment>();
    env->set("XDG_DATA_HOME", xdg);
    env->set("HOME", install->root());
}

void FileCommandsFixture::tearDown()
{
    window.reset();
    env.reset();
    QLocale::setDefault(QLocale::system());
}

TForm1* FileCommandsFixture::startWindow(const QString& ini, bool watching)
{
    if (!window->setIni(ini))
        return nullptr;
    LoginValues me;
    me.identity = QStringLiteral("me");
    TForm1* form = window->startLoggedIn(me);
    if (!form)
        return nullptr;
    form->PageControl1->setCurrentWidget(&form->workPage());
    if (!watching)
        form->workPage().stopDirectoryWatcher();
    else if (!watcherReports(*form))
        return nullptr;
    form->workContext().session().pulledRepos.markPulled(QStringLiteral("repo"));
    desktop->opened.clear(); // the web application opened at the login
    api->clearRequests();    // and its requests
    dialogs->clearRecord();
    return form;
}

bool FileCommandsFixture::watcherReports(TForm1& form)
{
    api->setDefault(QStringLiteral("setUserEngagement"), FakeReply::text(QStringLiteral("OK")));
    // The watcher reads the tree on its own thread first: a file that arrives before it got there
    // goes unseen, so another comes until one is reported.
    const QString sentinel = data(QStringLiteral("repo/watcher sentinel.txt"));
    for (int i = 0; i < 100; ++i) {
        if (!write(sentinel, QByteArray::number(i)))
            return false;
        if (QTest::qWaitFor([this] { return api->requestCount(QStringLiteral("setUserEngagement")) > 0; }, 200))
            break;
    }
    const bool reported = api->requestCount(QStringLiteral("setUserEngagement")) > 0;
    // Its report drawn and settled, so nothing of it is left to come during the test.
    return reported && QFile::remove(sentinel)
           && QTest::qWaitFor([&] { return form.workPage().watcherInbox && form.workPage().watcherInbox->queued() == 0
                                             && requestsHolding(QStringLiteral("setUserEngagement"), QStringLiteral("REMOVED")) > 0; });
}

int FileCommandsFixture::requestsHolding(const QString& endpoint, const QString& part) const
{
    int count = 0;
    for (const RecordedRequest& request : api->requests(endpoint))
        if (request.bodyText().contains(part))
            ++count;
    return count;
}

bool FileCommandsFixture::write(const QString& path, const QByteArray& content)
{
    return TempInstall::writeFile(path, content);
}

QByteArray FileCommandsFixture::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
