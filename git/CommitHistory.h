#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// The commit history as the Log page shows it, and what a selection in the log picks.

// git's arguments for the history: every commit begins with a delimiter, then hash, author, date and
// message, separated by "|".
[[nodiscard]] QStringList commitHistoryArguments();

// Turns git's output for the history into the lines the log shows, as the output arrives: per
// commit "----------------", "ID:" and the hash, author " @ " date, "Subject: " and the first line of
// the message up to its first "|", then each further non-empty line of the message. Output that is
// no history (git's error text) is passed on line by line. However the output is cut into parts,
// the lines are those of the whole: a part's unfinished last line waits for the next part.
class CommitHistoryFormatter {
public:
    // The next part of git's output.
    void add(QStringView output);
    // The output is complete: its last line counts too.
    void finish();
    // The lines made since the last take, joined by "\n"; empty when there are none.
    [[nodiscard]] QString take();
    // How many characters take() would give now.
    [[nodiscard]] qsizetype pending() const { return lines_.size(); }

private:
    void format(QStringView text);
    void formatLine(QStringView line);

    QString unfinished_; // the output after its last line break so far
    QString lines_;
};

// The same for the whole output at once, as separate lines.
[[nodiscard]] QStringList commitHistoryLines(const QString& gitOutput);

// A commit id as the reverts accept it: 7 to 40 hexadecimal digits. The log holds other members'
// commit messages, so a picked text is checked before it reaches a script.
[[nodiscard]] bool isCommitId(const QString& text);

// What the text selected in the log picks.
struct LogPick {
    QString commitId;       // from a selected "ID:" text on one line; empty when none
    bool signature = false; // the selection is a commit signature in braces
};
// `selection` has its line breaks as "\n".
[[nodiscard]] LogPick pickFromLog(const QString& selection);

// The text of a selected signature between its braces, which the service checks; nullopt when the
// selection is no signature.
[[nodiscard]] std::optional<QString> signatureText(const QString& selection);
