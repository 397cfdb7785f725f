#pragma once
#include <QString>

#include "git/BatchJudge.h"

class GitContext;
struct BatchRun;

// What happens on the main thread when a Git script has ended: its output, which the log shows
// already (BatchRunner), is judged, the shared lists follow, and after a clone the new repository is
// prepared and its default files offered for a push. The folder and repository judged are those of
// the run's start, whatever the member selected meanwhile.
class BatchCompletion {
public:
    explicit BatchCompletion(GitContext& context) : context_(context) {}

    // Every script but the clone: judge, mark pulled, refresh, watch again.
    void everyday(BatchRun& run);
    // The clone: judge, then, when the clone reported no error and made the folder itself,
    // the new repository's hook and default files, the folder tree moved into it, and the offer to
    // push the defaults.
    void clone(BatchRun& run);

    // Judges the run's whole output, tells the member what it reported and updates the lists for
    // the run's folder and repository; returns the judgement.
    BatchJudgement judge(const BatchRun& run);

private:
    // The new repository's hook and default files; true when default files were added.
    bool prepareClonedRepo(const BatchRun& run, const QString& repoFolder);

    GitContext& context_;
};
