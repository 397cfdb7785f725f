#pragma once
#include <QString>
#include <QStringView>

// What a Git script's output says, judged only from the text (exit codes are never read).
struct BatchJudgement {
    enum class Report {
        None,
        HostKey, // the Git host's key is unknown: "msg088" and the help page "knownHosts"
        Error,   // Git or SSH reported an error: "msg089"
    };
    Report report = Report::None;
    bool markClean = false;    // the folder the script ran in has nothing left to push
    bool deleteEvents = false; // the recorded file events of the repository were pushed

    friend bool operator==(const BatchJudgement&, const BatchJudgement&) = default;
};

// Which of the texts that the judging looks for an output holds, found in one pass over it: a
// script's output can be tens of megabytes, and the judging asks for several texts.
class BatchOutputScan {
public:
    // The texts sought.
    enum Text : int {
        HostKeyFailed,   // "Host key verification failed"
        ErrorWord,       // "rror:"
        FatalWord,       // "atal:"
        TreeClean,       // "working tree clean"
        PushFailed,      // "failed to push"
        NothingToCommit, // "nothing to commit"
        BranchAhead,     // "Your branch is ahead"
        UpToDate,        // "ready up to date"
    };

    [[nodiscard]] static BatchOutputScan of(QStringView output);
    [[nodiscard]] bool found(Text text) const { return (found_ >> text) & 1U; }

private:
    quint32 found_ = 0;
};

// Judges the output of `script` (the name with its leading "\", compared whole and case-sensitively)
// by case-sensitive substring tests, and by the one exit status that says more than the output:
// 1. "Host key verification failed": HostKey, nothing else.
// 2. Exit status 126 or 127 (the shell could not run a command: not executable, not found): Error,
//    whatever was printed. Other exit statuses are not read.
// 3. "rror:" or "atal:" without "working tree clean", or "failed to push" at all: Error, nothing else.
// 4. commit or add-commit-push with "working tree clean" and "nothing to commit": clean, unless the
//    output also says "Your branch is ahead" (local commits still wait to be pushed).
// 5. pull with "ready up to date": clean.
// 6. push or add-commit-push: clean, and the recorded events go.
[[nodiscard]] BatchJudgement judgeBatchOutput(const QString& script, const QString& output, int exitStatus);

// The scripts after which the repository counts as pulled, whatever their output said.
[[nodiscard]] bool marksRepoPulled(const QString& script);
