#pragma once
#include "core/TForm1.h"
#include "core/Translations.h"
#include "platform/Clock.h"
#include "tests/support/FakeService.h"
#include "tests/support/RecordingDesktop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempInstall.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

// A main window on a real data folder for the tests of the file commands: a repository "repo" with
// docs/a.txt, b.txt and c.txt (and docs/sub), a folder "plain" with x.txt (and plain/sub), the
// templates "template.docx" and "template" beside the program, a trash in a temporary XDG data folder,
// the fake service answering that nobody else is engaged in anything, scripted dialogs and a desktop
// that records what it is asked to open.
class FileCommandsFixture {
public:
    static inline const QByteArray docxTemplate = "DOCX TEMPLATE";
    static inline const QByteArray plainTemplate = "PLAIN TEMPLATE";

    class FixedClock final : public platform::Clock {
    public:
        [[nodiscard]] QDateTime now() const override { return time; }
        void sleepMs(int) override {}
        QDateTime time{QDate(2031, 5, 6), QTime(7, 8, 9)};
    };

    // From a test's init() and cleanup(); set-up failures fail the test.
    void setUp();
    void tearDown();

    // A started window on the Work page with its tabs shown, the organisation "acme", the identity
    // "me", "repo" pulled already and the directory watcher stopped (what the watcher reports of the
    // commands is the change handler's business).
    [[nodiscard]] std::unique_ptr<TForm1> start();
    // Selects the files in the list (the current item stays where it was).
    static void selectFiles(TForm1& form, const QStringList& names);
    [[nodiscard]] static QStringList listed(const TForm1& form);

    [[nodiscard]] QString data(const QString& relative = QString()) const { return install->dataDir() + relative; }
    // Where a file sent to the trash lies.
    [[nodiscard]] QString trashed(const QString& name) const { return xdg + QStringLiteral("Trash/files/") + name; }
    // The fake service's requests to an endpoint whose body holds `part`.
    [[nodiscard]] int requestsHolding(const QString& endpoint, const QString& part) const;

    [[nodiscard]] static bool write(const QString& path, const QByteArray& content);
    [[nodiscard]] static QByteArray read(const QString& path);

    FixedClock clock;
    std::unique_ptr<FakeService> api;
    std::unique_ptr<TempInstall> install;
    std::unique_ptr<ScopedEnvironment> env;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<DialogsInstaller> installer;
    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<Translations> table;
    QString xdg; // the XDG data folder, ending with "/"
};
