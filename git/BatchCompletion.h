#pragma once
#include <QString>

#include "git/BatchJudge.h"

class GitContext;
struct BatchRun;

// What happens on the main thread when a Git script has ended: its output is logged and judged,
// the shared lists follow, and after a clone the new repository is prepared and its default files
// offered for a push. The folder and repository judged are those of the run's start, whatever the
// member selected meanwhile.
class BatchCompletion {
public:
    explicit BatchCompletion(GitContext& context) : context_(context) {}

    // Every script but the clone: log, judge, mark pulled, refresh, watch again. The log takes the
    // run's output (the run keeps the rest).
    void everyday(BatchRun& run);
    // The clone: log and judge, then, when the clone reported no error and made the folder itself,
    // the new repository's hook and default files, the folder tree moved into it, and the offer to
    // push the defaults.
    void clone(BatchRun& run);

    // Judges the run's output, writes the date and time line and the output to the log (which takes
    // it), then tells the member what the output reported and updates the lists for the run's folder
    // and repository; returns the judgement.
    BatchJudgement logAndJudge(BatchRun& run);

private:
    // The new repository's hook and default files; true when default files were added.
    bool prepareClonedRepo(const BatchRun& run, const QString& repoFolder);

    GitContext& context_;
};
