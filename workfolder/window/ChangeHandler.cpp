// The directory watcher on the data folder: started at start-up and after every batch, stopped
// before every batch and when the window goes. Its events reach OnDirectoryChange on the main
// thread through the watcher inbox.
#include "workfolder/window/WorkPage.h"

#include "watcher/WatcherFactory.h"
#include "watcher/WatcherThreads.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileEventHandler.h"
#include "workfolder/FileListModel.h"
#include "workfolder/window/PaintPacer.h"
#include "workfolder/WatcherInbox.h"

namespace {

// How long the window's destruction waits for the watcher threads to end.
constexpr std::chrono::milliseconds watcherThreadsGrace(1000);
// How often the Work page is drawn at most while file events come in a burst (ten times a second).
constexpr int eventPaintIntervalMs = 100;

QString unwatchedFoldersLine(const QString& firstFolder, int count)
{
    return QStringLiteral("Directory watcher: the system's limit of watched folders is reached, so %1 folder(s) are not "
                          "watched, the first of them %2. Changes in them are not reported until the limit is raised "
                          "(the setting fs.inotify.max_user_watches, for example with sudo sysctl "
                          "fs.inotify.max_user_watches=524288) or folders are removed, and the client watches again.")
        .arg(count)
        .arg(firstFolder);
}

} // namespace

void WorkPage::startDirectoryWatcher()
{
    watcherStopped = false;
    directoryWatcher.reset();
    if (!watcherInbox) {
        watcherInbox = new WatcherInbox(
            [this](const WatcherInbox::Item& item) {
                if (item.kind == WatcherInbox::Item::Kind::Overflow)
                    context_.log(QStringLiteral("Directory watcher: too many changes at once below ") + item.path
                                 + QStringLiteral(", so the folder was read again; the files added, removed or "
                                                  "changed meanwhile are reported, each once."));
                else if (item.kind == WatcherInbox::Item::Kind::Unwatched)
                    context_.log(unwatchedFoldersLine(item.path, item.count));
                else
                    OnDirectoryChange(item.path, item.type);
            },
            this);
        watcherInbox->setFailureReport([this](const QString& line) { context_.log(line); });
    }
    const quint64 generation = watcherInbox->open();
    // Git's own folders are left out: nothing in them is ever reported, and they hold most of the
    // folders of a repository.
    directoryWatcher = newDirectoryWatcherBuilder()
                           ->WatchDirectory(context_.settings().workFolderRoot)
                           .Recursively(true)
                           .SkipFoldersNamed({QStringLiteral(".git")})
                           .OnChangeTrigger(watcherInbox->eventCallback(generation))
                           .OnOverflow(watcherInbox->overflowCallback(generation))
                           .OnUnwatchedFolders(watcherInbox->unwatchedCallback(generation))
                           .Build();
    directoryWatcher->Start();
}

void WorkPage::stopDirectoryWatcher(bool closing)
{
    watcherStopped = true;
    if (watcherInbox)
        watcherInbox->close();
    directoryWatcher.reset();
    // The threads end on their own within moments; at exit they must be gone before the
    // application object.
    if (closing)
        (void)waitUntilWatcherThreadsEnd(watcherThreadsGrace);
}

void WorkPage::OnDirectoryChange(const QString& path, TDirectoryEventType type)
{
    if (!eventPaints)
        eventPaints = new PaintPacer(eventPaintIntervalMs, this, [this] {
            if (fileListModel)
                fileListModel->applyQueuedUpdates();
            if (frame_.flushLog)
                frame_.flushLog();
        });
    eventPaints->beforeChange();
    FileEventHandler(context_).handle(path, type);
}
