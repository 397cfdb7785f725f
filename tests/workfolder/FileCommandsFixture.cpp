#include "tests/workfolder/FileCommandsFixture.h"

#include "core/AppException.h"
#include "core/Translations.h"
#include "workfolder/FileListModel.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

void FileCommandsFixture::setUp()
{
    QLocale::setDefault(QLocale::c());
    platform::installClock(&clock);
    // An earlier window's destruction sends reports to the debug output; this one's go to the member.
    setShutdownReportSink(nullptr);
    api = std::make_unique<FakeService>();
    QVERIFY(api->isListening());
    api->setDefault(QStringLiteral("checkFileEngagement"), FakeReply::text(QStringLiteral("NOTENGAGED")));
    api->setDefault(QStringLiteral("checkReposEngagement"), FakeReply::text(QStringLiteral("ACTION=NotEngaged")));
    api->setDefault(QStringLiteral("addRemoveFileLocks"), FakeReply::text(QStringLiteral("OK")));

    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    options.ini = QStringLiteral("[System]\nTrLanguage=en\nSystemAPIurl=%1\n[Work]\nWorkFolderRoot=${DATA}\n")
                      .arg(api->baseUrl());
    options.extraFiles.insert(QStringLiteral("templates/template.docx"), docxTemplate);
    options.extraFiles.insert(QStringLiteral("templates/template"), plainTemplate);
    install = std::make_unique<TempInstall>(options);
    QVERIFY2(install->isValid(), qPrintable(install->errorString()));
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

    table = std::make_unique<Translations>();
    Translations::install(table.get());
    dialogs = std::make_unique<ScriptedDialogs>();
    installer = std::make_unique<DialogsInstaller>(*dialogs);
    desktop = std::make_unique<RecordingDesktop>();
}

void FileCommandsFixture::tearDown()
{
    desktop.reset();
    installer.reset();
    dialogs.reset();
    Translations::install(nullptr);
    table.reset();
    env.reset();
    install.reset();
    api.reset();
    QLocale::setDefault(QLocale::system());
    platform::installClock(nullptr);
}

std::unique_ptr<TForm1> FileCommandsFixture::start()
{
    auto form = std::make_unique<TForm1>();
    if (form->FormCreate() != StartupResult::Ok)
        return nullptr;
    for (QWidget* page : {form->tsData, form->tsManage2, form->tsLog, form->tsStart})
        form->PageControl1->setTabVisible(form->PageControl1->indexOf(page), true);
    form->PageControl1->setCurrentWidget(form->tsData);
    form->stopDirectoryWatcher();
    form->session().orgName = QStringLiteral("acme");
    form->usernameEdit->setText(QStringLiteral("me"));
    form->session().pulledRepos.markPulled(QStringLiteral("repo"));
    return form;
}

void FileCommandsFixture::selectFiles(TForm1& form, const QStringList& names)
{
    QItemSelection selection;
    for (const QString& name : names) {
        const QModelIndex index = form.fileListModel->index(form.fileListModel->rowOf(name), 0);
        QVERIFY2(index.isValid(), qPrintable(name));
        selection.select(index, index);
    }
    form.ShellListView1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect
                                                                 | QItemSelectionModel::Rows);
}

QStringList FileCommandsFixture::listed(const TForm1& form)
{
    QStringList names;
    for (int row = 0; row < form.fileListModel->rowCount(); ++row)
        names.append(form.fileListModel->fileName(row));
    return names;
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
