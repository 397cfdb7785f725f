#pragma once
#include <QObject>
#include <QString>

#include <functional>

class BatchRunner;
class QActionGroup;
class QTimer;
class TForm1;
enum class BatchEnd;
struct BatchRun;

// The Git scripts the main window runs, one at a time. While one runs the commands that start
// scripts are off, the directory watcher is stopped and the Log page shows (unless the script is
// the clone); its end is judged on the main thread, and TForm1::batchFinished tells it. Also the
// push a moment after a clone, and the pull offered before a file of a repository not pulled in
// this run is opened.
class GitRuns final : public QObject {
public:
    explicit GitRuns(TForm1& form);

    QTimer* PushTimer = nullptr; // made for one delayed push, released when it fires

    // Starts a Git script beside the executable ("\gPush.bat") on the selected folder for the
    // repository named (none for add and commit); its end runs OnBatchComplete or
    // OnBatchCompleteForClone. While another script runs nothing starts (see refuseWhileBatchRuns).
    void RunExeBatch(const QString& name, const QString& argument, const QString& repoName, BatchEnd end);
    void OnBatchComplete(BatchRun& run);
    void OnBatchCompleteForClone(BatchRun& run);
    // True from the start of a Git script until its completion handler has returned.
    [[nodiscard]] bool batchRunning() const;
    // The script running ("\gPush.bat"); empty when none is.
    [[nodiscard]] QString currentBatch() const;
    // While a Git script runs, says so in the log and the status bar and returns true.
    [[nodiscard]] bool refuseWhileBatchRuns();
    // At shutdown: kills the running script with what it started and drops its completion.
    void stopBatchRun();
    // The folder selected in the folder tree, ending with "/".
    [[nodiscard]] QString selectedFolder() const;
    // Before a first clone: the tree shows the whole file system with the selected folder still
    // selected, so that the new repository can be selected in it afterwards.
    void rootTreeAtDrive();
    // Runs add-commit-push 500 ms later, on the texts already put in its window.
    void doPushImmediately();
    void DoSlightlyDelayedPush();

    // Offers a pull of a repository not pulled in this run; true when the caller may go on. After
    // "Yes" it returns once the pull that started has finished.
    [[nodiscard]] bool askPullIfNotPulled(const QString& repoName);
    // The same with the pull given: `pull` either starts a batch or starts nothing.
    [[nodiscard]] bool askPullIfNotPulledWith(const QString& repoName, const std::function<void()>& pull);
    // Waits, without user input, until the running batch's completion was handled.
    void waitForBatchEnd();

private:
    TForm1& form_;
    BatchRunner* batchRunner_ = nullptr;
    QActionGroup* gitActionGroup_ = nullptr; // the commands that start Git scripts
};
