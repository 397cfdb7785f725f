#pragma once
// What the developer tools that make pictures of the main window share (they are not tests): the
// picture's path from the command line, an install whose data folder is the work folder, the window
// shown as a login leaves it, and the picture saved.
#include "core/window/BottomBar.h"
#include "core/OutsideAddresses.h"
#include "core/window/TForm1.h"
#include "tests/support/FakeService.h"
#include "tests/support/TempInstall.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cstdio>

namespace shot {

// The picture's path, the one argument; empty after the usage was told.
[[nodiscard]] inline QString pictureArgument(int argc, char* argv[])
{
    if (argc == 2)
        return QString::fromLocal8Bit(argv[1]);
    std::fprintf(stderr, "usage: %s <picture.png>\n", argv[0]);
    return {};
}

// English texts, no greeting, the install's data folder as the work folder.
[[nodiscard]] inline TempInstallOptions installOptions()
{
    TempInstallOptions options;
    options.languages = QStringList{QStringLiteral("en")};
    options.ini = QStringLiteral("[System]\nTrLanguage=en\nGreeting=0\n[Work]\nWorkFolderRoot=${DATA}\n");
    return options;
}

// The install of a picture tool (by default the one above). Usage events are accepted on 127.0.0.1
// as a deployment's analytics service accepts them, so that the picture's log shows no failed post.
class Install : public TempInstall {
public:
    explicit Install(const TempInstallOptions& options = installOptions())
        : TempInstall(options), analytics_(QStringLiteral("/"))
    {
        analytics_.setDefault(QStringLiteral("e"), FakeReply::text(QStringLiteral("{\"status\":1}")));
        OutsideAddresses outside = outsideAddresses();
        outside.analyticsHost = QStringLiteral("http://127.0.0.1:%1").arg(analytics_.port());
        setOutsideAddresses(outside);
    }

private:
    FakeService analytics_;
};

// Starts the window and shows it with what a login reveals; false when it did not come up.
[[nodiscard]] inline bool showAsAfterLogin(TForm1& form)
{
    if (form.FormCreate() != StartupResult::Ok)
        return false;
    form.showPageTabs();
    for (QWidget* control : {static_cast<QWidget*>(form.currFolder), static_cast<QWidget*>(form.bottomBar().dataFolderBtn),
                             static_cast<QWidget*>(form.bottomBar().search)})
        control->show();
    form.resize(1100, 680);
    form.show();
    return QTest::qWaitForWindowExposed(&form);
}

// Saves the window's picture and ends the window; the tool's exit code.
[[nodiscard]] inline int save(TForm1& form, const QString& path)
{
    QTest::qWait(200);
    const bool saved = form.grab().save(path);
    if (!saved)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    form.FormDestroy();
    return saved ? 0 : 1;
}

} // namespace shot
