#include "git/BatchJudge.h"

#include "git/Scripts.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {
constexpr int commandNotExecutable = 126;
constexpr int commandNotFound = 127;

// A search that skips ahead by up to the length of the text sought: a script's output can be tens
// of megabytes, and it is searched for several texts.
bool has(const QString& output, const char* text)
{
    const std::u16string needle = QString::fromLatin1(text).toStdU16String();
    const auto* begin = reinterpret_cast<const char16_t*>(output.constData());
    const auto* end = begin + output.size();
    return std::search(begin, end, std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) != end;
}
} // namespace

BatchJudgement judgeBatchOutput(const QString& script, const QString& output, int exitStatus)
{
    BatchJudgement result;
    if (has(output, "Host key verification failed")) {
        result.report = BatchJudgement::Report::HostKey;
        return result;
    }
    // The shell's own failures: a script whose git is missing or cannot run prints no Git text to
    // judge ("git: not found"), and must not count as a clean push or pull.
    if (exitStatus == commandNotExecutable || exitStatus == commandNotFound) {
        result.report = BatchJudgement::Report::Error;
        return result;
    }
    // "working tree clean" excuses an error line (a commit with nothing to do still prints one of
    // its own), but never a push that failed: that would count as pushed and lose the events.
    const bool errorLine = has(output, "rror:") || has(output, "atal:");
    if ((errorLine && !has(output, "working tree clean")) || has(output, "failed to push")) {
        result.report = BatchJudgement::Report::Error;
        return result;
    }
    if ((script == scripts::commit || script == scripts::addAndSend) && has(output, "working tree clean")
        && has(output, "nothing to commit") && !has(output, "Your branch is ahead"))
        result.markClean = true;
    if (script == scripts::pull && has(output, "ready up to date"))
        result.markClean = true;
    if (script == scripts::push || script == scripts::addAndSend) {
        result.markClean = true;
        result.deleteEvents = true;
    }
    return result;
}

bool marksRepoPulled(const QString& script)
{
    return script == scripts::pull || script == scripts::addAndSend || script == scripts::restoreFilesToCommit
        || script == scripts::restoreToCommit;
}
