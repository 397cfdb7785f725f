// The pull offered before a file of a repository not pulled in this run is opened.
#include "core/TForm1.h"

#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"

#include <QEventLoop>
#include <QTimer>

bool TForm1::askPullIfNotPulled(const QString& repoName)
{
    return askPullIfNotPulledWith(repoName, [this] { GitPullExecute(); });
}

bool TForm1::askPullIfNotPulledWith(const QString& repoName, const std::function<void()>& pull)
{
    if (session_.pulledRepos.isPulled(repoName))
        return true;
    const DlgButton answer =
        dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg008")), ::tr(QStringLiteral("msg008a")),
                             {DlgButton::Yes, DlgButton::No, DlgButton::Cancel});
    if (answer == DlgButton::No)
        return true;
    if (answer != DlgButton::Yes)
        return false;
    // The pull's guards may refuse it; a batch running already is not this pull.
    const bool runningBefore = batchRunning();
    pull();
    // The file is opened once the pull has finished, not while Git may still be writing it.
    if (!runningBefore && batchRunning())
        waitForBatchEnd();
    return true;
}

void TForm1::waitForBatchEnd()
{
    // The batch's completion reaches this thread through the main-thread gate: under a wait that
    // holds the gate it could not arrive before that wait ends, so waiting here would never end.
    if (MainThreadGate::busy() || !batchRunning())
        return;
    QEventLoop loop;
    connect(this, &TForm1::batchFinished, &loop, &QEventLoop::quit);
    // A batch dropped at shutdown ends without its completion signal.
    QTimer dropped;
    dropped.setInterval(100);
    connect(&dropped, &QTimer::timeout, &loop, [this, &loop] {
        if (!batchRunning())
            loop.quit();
    });
    dropped.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}
