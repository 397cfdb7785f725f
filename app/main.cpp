/*
 * The client's entry point: it pins the local time zone, creates the application and installs Qt
 * dialogs, then lets the main form start. An aborted start exits before any other window exists;
 * otherwise the remaining windows are built on hosts the main form provides, and the event loop
 * runs until the main form grants its close, after which FormDestroy runs.
 */
#include "admin/window/TForm3.h"
#include "core/window/ClientApplication.h"
#include "core/window/HelpTopics.h"
#include "core/window/QtDialogs.h"
#include "core/window/StayOnTop.h"
#include "core/window/TForm1.h"
#include "git/window/TForm2.h"
#include "platform/AppControl.h"
#include "platform/LocalTimeZone.h"
#include "tools/window/CompanionWindows.h"
#include "tools/TForm4.h"
#include "tools/TForm5.h"
#include "tools/TForm6.h"
#include "tools/TcaptureFrm.h"

int main(int argc, char* argv[])
{
    platform::pinLocalTimeZone();
    ClientApplication app(argc, argv);
    QtDialogs dialogs;
    installDialogs(&dialogs);

    TForm1 form1;
    const StartupResult started = form1.FormCreate();
    if (started == StartupResult::Aborted)
        return 1;
    TForm2 form2(form1.addCommitPushHost());
    TcaptureFrm capture(form1.companions().captureHost());
    TForm4 launcher(form1.companions().launcherHost());
    TForm5 search(form1.companions().searchHost());
    form1.companions().dockSideWindows();
    TForm6 help(form1.helpTopics().helpViewerHost());
    TForm3 form3(form1.orgCodeHost(), &form1);
    TstayOnTop message(&form1);
    // A start that was neither aborted nor fully Ok still builds every window before leaving with
    // 1, as does a termination requested meanwhile.
    if (started != StartupResult::Ok || platform::AppControl::terminateRequested())
        return 1;

    QObject::connect(&form1, &TForm1::closeGranted, &app, &QCoreApplication::quit);
    form1.show();
    const int exitCode = app.exec();
    form1.FormDestroy();
    return exitCode;
}
