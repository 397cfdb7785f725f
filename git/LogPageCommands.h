#pragma once
#include <QString>

class GitContext;

// The commit history and the Log page's own commands: what a selection in the log picks, the check
// of a commit signature with the service, saving, clearing and restoring the log.
class LogPageCommands {
public:
    explicit LogPageCommands(GitContext& context) : context_(context) {}

    // The history of the selected folder's repository appended to the log, the Log page in front.
    // A folder in no repository of the data folder is told with "msg090" and runs no git.
    void showCommitHistory();
    // Runs git's history in `folder` and appends what it prints, formatted, to the log: the first
    // commits at once, the rest as git prints them, while the window answers (the context's history
    // loader); an error of git reaches the log as it is.
    void loadCommitHistory(const QString& folder);

    // A mouse button was released in the log: the picked commit id and the two buttons follow the
    // selection.
    void selectionReleased();
    // Sends the selected signature to the service and shows its answer as it comes.
    void checkSignature();

    // Asks for a file and writes the log there (UTF-8, CR LF line ends); "msg096" when it fails.
    void saveLog();
    // Keeps the log's text, then empties the log.
    void clearLog();
    // The text kept by the last clear comes back (nothing when it is empty).
    void restoreLog();

private:
    GitContext& context_;
};

// Writes `text` to `path` as UTF-8 lines, each ended by CR LF, replacing the file as a whole; true
// when the file was written.
[[nodiscard]] bool writeLogFile(const QString& path, const QString& text);
