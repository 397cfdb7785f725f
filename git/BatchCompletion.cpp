// What happens when a Git script has ended: its output is logged and judged, the shared lists
// follow, and after a clone the new repository is prepared and its default files offered for a push.
#include "core/TForm1.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/MainThreadGate.h"
#include "core/Translations.h"
#include "git/BatchJudge.h"
#include "git/BatchRun.h"
#include "git/CloneSetup.h"
#include "git/RepoEvents.h"
#include "git/RepoModel.h"
#include "git/TForm2.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <exception>

namespace {

constexpr int delayedPushMs = 500;

// Help pages outside the help viewer open in the default browser; without a help site there is
// no page to open.
void openHelpSitePage(const QString& helpSite, const QString& page)
{
    if (!helpSite.isEmpty())
        platform::desktop().openUrl(QUrl(helpSite + page));
}

} // namespace

void TForm1::logBatchOutput(const BatchRun& run)
{
    const QDateTime now = platform::clock().now();
    const QLocale locale = QLocale::system();
    logLine(locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
            + locale.toString(now.time(), QLocale::LongFormat));
    QString output = run.output;
    if (output.endsWith(QLatin1Char('\n')))
        output.chop(1); // the log line ends there already
    logLine(output);
}

void TForm1::applyBatchJudgement(const BatchRun& run)
{
    const BatchJudgement judgement = judgeBatchOutput(run.script, run.output);
    switch (judgement.report) {
    case BatchJudgement::Report::HostKey:
        showMsg(::tr(QStringLiteral("msg088")));
        openHelpSitePage(settings_.helpSite, QStringLiteral("knownHosts"));
        return;
    case BatchJudgement::Report::Error:
        showMsg(::tr(QStringLiteral("msg089")));
        return;
    case BatchJudgement::Report::None:
        break;
    }
    // The folder and repository the script worked on are those of its start: the member may have
    // browsed elsewhere meanwhile, and the label then keeps showing the folder now in view.
    if (judgement.markClean) {
        removeModifiedRepo(run.folder);
        setCurrentFolderCaption(session_.currentFolder.isEmpty() ? run.folder : session_.currentFolder);
    }
    if (judgement.deleteEvents)
        deleteRepoEvents(run.repoName);
}

void TForm1::OnBatchComplete(const BatchRun& run)
{
    // The runner has put the normal cursor back; let the window show it before the log grows.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    logBatchOutput(run);
    applyBatchJudgement(run);
    // Whatever the output said: a failed pull still fetched what it could, and asking again would
    // not help the member.
    if (marksRepoPulled(run.script))
        session_.pulledRepos.markPulled(run.repoName);
    refreshTreeAndList();
    currentBatch.clear();
    startDirectoryWatcher();
}

void TForm1::OnBatchCompleteForClone(const BatchRun& run)
{
    bool defaultsAdded = false;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    logBatchOutput(run);
    applyBatchJudgement(run);

    const QString repoName = getRepoNameFromUrl(session_.lastCloneUrl);
    // The clone ran in the folder selected when it started, whatever the member selected since.
    const QString parent = run.folder;
    const QString repoFolder = parent + repoName + QLatin1Char('/');
    const QString exeDir = platform::Paths::exeDir();
    QString failure;
    try {
        if (repoName.isEmpty())
            throw AppError(QStringLiteral("the clone URL names no repository: ") + session_.lastCloneUrl);
        failure = writePrePushHook(exeDir + QStringLiteral("prepushscript.txt"), repoFolder,
                                   prePushHookUrl(settings_.systemApiUrl, session_.orgName, repoName, usernameEdit->text()));
        if (failure.isEmpty()) {
            defaultsAdded |= addDefaultFile(exeDir + QStringLiteral("defaultGitIgnore.txt"), repoFolder + QStringLiteral(".gitignore"));
            defaultsAdded |= addDefaultFile(exeDir + QStringLiteral("defaultGitAttributes.txt"),
                                            repoFolder + QStringLiteral(".gitattributes"));
            session_.pulledRepos.markPulled(run.repoName);
            gotoWatchExecute();
            saveOrgNames(session_.orgName);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty()) {
        logLine(QStringLiteral("The new repository was not prepared: ") + failure);
        showMsg(::tr(QStringLiteral("msg097")));
    }

    refreshShellFolder(selectedFolder());
    ShellTreeView1->repaint();
    onAppActivate();
    startDirectoryWatcher();
    refreshTreeAndList();
    if (session_.firstRepo) {
        openHelpSitePage(settings_.helpSite, QStringLiteral("firstrepo"));
        showMsg(::tr(QStringLiteral("msg097a")));
    }

    // The tree shows the whole file system here, so the new folder can be selected at once; where
    // it is missing, the tree stays on the nearest folder above it.
    selectTreeFolder(repoFolder);
    if (selectedFolder() == parent) {
        showMsg(::tr(defaultsAdded ? QStringLiteral("msg097c") : QStringLiteral("msg097b")));
    } else if (defaultsAdded) {
        const DlgButton answer = dialogs().messageBox(DlgIcon::Question, ::tr(QStringLiteral("msg022")),
                                                      ::tr(QStringLiteral("msg022a")), {DlgButton::Yes, DlgButton::Cancel});
        if (answer == DlgButton::Yes)
            doPushImmediately();
    }
    currentBatch.clear();
}

void TForm1::doPushImmediately()
{
    TForm2& dialog = addCommitPushWindow(this);
    dialog.commTitle->setText(QStringLiteral("Added .gitignore and .gitattributes"));
    dialog.CommitMsg->setPlainText(QStringLiteral("These files were added during cloning"));
    // The clone's run ends only when its completion has returned; the push is a run of its own.
    if (PushTimer)
        PushTimer->deleteLater();
    PushTimer = new QTimer(this);
    PushTimer->setObjectName(QStringLiteral("PushTimer"));
    PushTimer->setSingleShot(true);
    PushTimer->setInterval(delayedPushMs);
    connect(PushTimer, &QTimer::timeout, this, [self = QPointer<TForm1>(this)] {
        MainThreadGate::run([self] {
            if (self)
                self->DoSlightlyDelayedPush();
        });
    });
    PushTimer->start();
}

void TForm1::DoSlightlyDelayedPush()
{
    if (PushTimer) {
        PushTimer->stop();
        PushTimer->deleteLater();
        PushTimer = nullptr;
    }
    gitaddSendExecute();
}
