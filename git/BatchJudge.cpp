#include "git/BatchJudge.h"

#include "git/Scripts.h"

#include <QtAlgorithms>

#include <array>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
constexpr int commandNotExecutable = 126;
constexpr int commandNotFound = 127;

using Text = BatchOutputScan::Text;

// A text sought, and where in it the pair of characters lies that a search looks for first: two
// neighbours seldom seen together in Git's output, so that few places need a closer look.
struct Sought {
    QLatin1StringView text;
    qsizetype pairEnd; // the index of the pair's second character
};
// In the order of BatchOutputScan::Text.
constexpr std::array<Sought, 8> sought{{
    {QLatin1StringView("Host key verification failed"), 1}, // "Ho"
    {QLatin1StringView("rror:"), 4},                        // "r:"
    {QLatin1StringView("atal:"), 4},                        // "l:"
    {QLatin1StringView("working tree clean"), 1},           // "wo"
    {QLatin1StringView("failed to push"), 1},               // "fa"
    {QLatin1StringView("nothing to commit"), 14},           // "mm"
    {QLatin1StringView("Your branch is ahead"), 1},         // "Yo"
    {QLatin1StringView("ready up to date"), 4},             // "dy"
}};
constexpr quint32 allTexts = (1U << sought.size()) - 1;

// The texts of `active` whose pair ends at `pairEnd`.
quint32 textsAt(QStringView region, qsizetype pairEnd, quint32 active)
{
    quint32 found = 0;
    for (int text = 0; text < int(sought.size()); ++text) {
        const Sought& s = sought[text];
        const qsizetype start = pairEnd - s.pairEnd;
        if ((active >> text) & 1U && start >= 0 && start + s.text.size() <= region.size()
            && region.sliced(start, s.text.size()) == s.text)
            found |= 1U << text;
    }
    return found;
}

// The texts found in `region`. One pass looks at every place for the pairs of all texts not found
// yet, sixteen characters at a time where the processor allows (each
// character narrowed to a byte: one beyond Latin-1 is never part of a text sought); only where a
// pair stands is the text compared.
quint32 textsIn(QStringView region)
{
    quint32 found = 0;
    const auto* at = reinterpret_cast<const char16_t*>(region.data());
    const qsizetype size = region.size();
    qsizetype p = 1;
#ifdef __SSE2__
    // Sixteen characters from `from` on, as bytes; those beyond Latin-1 become 0 or 255.
    const auto narrowed = [at](qsizetype from) {
        return _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + from + 8)));
    };
    while (p + 16 <= size && found != allTexts) {
        // The pairs still sought, each character in every lane.
        __m128i first[sought.size()];
        __m128i second[sought.size()];
        int pairs = 0;
        const quint32 active = allTexts & ~found;
        for (int text = 0; text < int(sought.size()); ++text) {
            if (!((active >> text) & 1U))
                continue;
            const Sought& s = sought[text];
            first[pairs] = _mm_set1_epi8(char(s.text[s.pairEnd - 1].unicode()));
            second[pairs] = _mm_set1_epi8(char(s.text[s.pairEnd].unicode()));
            ++pairs;
        }
        const quint32 before = found;
        for (; p + 16 <= size && found == before; p += 16) {
            const __m128i ends = narrowed(p);
            const __m128i starts = narrowed(p - 1);
            __m128i hits = _mm_setzero_si128();
            for (int i = 0; i < pairs; ++i)
                hits = _mm_or_si128(hits, _mm_and_si128(_mm_cmpeq_epi8(starts, first[i]), _mm_cmpeq_epi8(ends, second[i])));
            for (unsigned lanes = unsigned(_mm_movemask_epi8(hits)); lanes != 0; lanes &= lanes - 1)
                found |= textsAt(region, p + qCountTrailingZeroBits(lanes), active);
        }
    }
#endif
    for (; p < size && found != allTexts; ++p) {
        const quint32 active = allTexts & ~found;
        for (int text = 0; text < int(sought.size()); ++text) {
            const Sought& s = sought[text];
            if ((active >> text) & 1U && at[p - 1] == s.text[s.pairEnd - 1].unicode() && at[p] == s.text[s.pairEnd].unicode()) {
                found |= textsAt(region, p, active);
                break;
            }
        }
    }
    return found;
}
} // namespace

BatchOutputScan BatchOutputScan::of(QStringView output)
{
    BatchOutputScan scan;
    scan.found_ = textsIn(output);
    return scan;
}

BatchJudgement judgeBatchOutput(const QString& script, const QString& output, int exitStatus)
{
    const BatchOutputScan found = BatchOutputScan::of(output);
    const auto has = [&found](Text text) { return found.found(text); };
    BatchJudgement result;
    if (has(Text::HostKeyFailed)) {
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
    const bool errorLine = has(Text::ErrorWord) || has(Text::FatalWord);
    if ((errorLine && !has(Text::TreeClean)) || has(Text::PushFailed)) {
        result.report = BatchJudgement::Report::Error;
        return result;
    }
    if ((script == scripts::commit || script == scripts::addAndSend) && has(Text::TreeClean) && has(Text::NothingToCommit)
        && !has(Text::BranchAhead))
        result.markClean = true;
    if (script == scripts::pull && has(Text::UpToDate))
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
