#pragma once
#include "core/window/TForm1.h"
#include "core/Translations.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/WindowFixture.h"
#include "workfolder/window/WorkPage.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

// A main window on a real data folder for the tests of the file commands: a repository "repo" with
// docs/a.txt, b.txt and c.txt (and docs/sub), a folder "plain" with x.txt (and plain/sub), the
// templates "template.docx" and "template" beside the program, a trash in a temporary XDG data folder,
// the fake service answering that nobody else is engaged in anything, and the window fixture's
// scripted dialogs and recording desktop.
class FileCommandsFixture {
public:
    static inline const QByteArray docxTemplate = "DOCX TEMPLATE";
    static inline const QByteArray plainTemplate = "PLAIN TEMPLATE";

    // From a test's init() and cleanup(); set-up failures fail the test.
    void setUp();
    void tearDown();

    // A started window logged in as "me" of "acme", on the Work page, with "repo" pulled already and
    // the directory watcher stopped (what the watcher reports of the commands is the change
    // handler's business). `ini` holds settings of the test's own.
    [[nodiscard]] TForm1* start(const QString& ini = QString()) { return startWindow(ini, false); }
    // start(), but the directory watcher keeps running and reports what the commands change (the
    // service takes the reports). Null also when the watcher did not begin reporting in time.
    [[nodiscard]] TForm1* startWatching() { return startWindow(QString(), true); }
    // start(), showing the folder (below the data folder) in the tree and the list.
    [[nodiscard]] TForm1* startIn(const QString& folder)
    {
        TForm1* form = start();
        return form && form->workPage().selectTreeFolder(data(folder)) ? form : nullptr;
    }
    // The same with files opened locked.
    [[nodiscard]] TForm1* startLockingOnLaunch() { return start(QStringLiteral("[System]\nLockOnLaunch=1\n")); }
    static void selectFiles(TForm1& form, const QStringList& names) { WindowFixture::selectFiles(form, names); }
    // The folder (below the data folder) in the tree and the list, with the files selected.
    void showFiles(TForm1& form, const QString& folder, const QStringList& names)
    {
        QVERIFY(form.workPage().selectTreeFolder(data(folder)));
        selectFiles(form, names);
    }
    [[nodiscard]] static QStringList listed(const TForm1& form) { return WindowFixture::listed(form); }

    [[nodiscard]] QString data(const QString& relative = QString()) const { return install->dataDir() + relative; }
    // Where a file sent to the trash lies.
    [[nodiscard]] QString trashed(const QString& name) const { return xdg + QStringLiteral("Trash/files/") + name; }
    // The fake service's requests to an endpoint whose body holds `part`.
    [[nodiscard]] int requestsHolding(const QString& endpoint, const QString& part) const;

    [[nodiscard]] static bool write(const QString& path, const QByteArray& content);
    [[nodiscard]] static QByteArray read(const QString& path);

    std::unique_ptr<WindowFixture> window;
    FakeService* api = nullptr;
    TempInstall* install = nullptr;
    ScriptedDialogs* dialogs = nullptr;
    RecordingDesktop* desktop = nullptr;
    std::unique_ptr<ScopedEnvironment> env;
    QString xdg; // the XDG data folder, ending with "/"

private:
    [[nodiscard]] TForm1* startWindow(const QString& ini, bool watching);
    // Waits until the watcher has begun reporting (a sentinel file's report) and that is settled.
    [[nodiscard]] bool watcherReports(TForm1& form);
};
