#pragma once
#include <QStringView>

#include <optional>

// Where a script's output, as it grows, can be cut for the log while the script runs, so that the
// log shows each line once it is complete and still reads, when the script has ended, exactly as one
// entry of the whole output (its last line feed dropped) would: every line break of the output ends
// a paragraph of the log, and each entry the log takes starts one. Entries are therefore cut only at
// line breaks whose kind is known: a line feed (with the carriage return before it, if any), or a
// carriage return followed by anything but a line feed. A carriage return at the very end waits for
// the next character.
class BatchLogLines {
public:
    // `output` is all of the output so far: the same text each time, grown. The lines completed since
    // the last call, each with its line break; consecutive results follow each other in the output.
    // nullopt while no line is complete.
    [[nodiscard]] std::optional<QStringView> completed(QStringView output);
    // The output has ended (and `completed` has seen all of it): the last entry for the log, the text
    // after the last line break given out, also when that is empty; nullopt when the output ended
    // with a line feed of its own, whose line the log has already.
    [[nodiscard]] std::optional<QStringView> rest(QStringView output) const;
    // The entry for the log that the lines `completed` gave (one or more results joined) make: the
    // same text without its last line break.
    [[nodiscard]] static qsizetype entrySize(QStringView lines);

private:
    qsizetype given_ = 0;       // the output up to here is given out, with its line break
    qsizetype looked_ = 0;      // how much of the output was looked at for line breaks
    bool lineFeedLast_ = false; // the last line break given out is a line feed without a carriage return
};
