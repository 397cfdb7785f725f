#pragma once
#include <QString>
#include <QStringList>

class FileContext;
class JsonBody;

// What the notes panes remember from one change of the list's selection to the next.
struct NotesState {
    QStringList selection; // the full paths selected when the panes were last cleared or filled
    QString file;          // the file the own note is written for: the one a save would go to
    bool asking = false;   // the question about an unsaved note is open
    // The selection the list had moved to when a note that could not be saved was kept in the
    // pane: the list read again with it is no new move that asks again.
    QStringList keptOver;
};

// The notes the coordination service keeps on files of a repository: the member's own note on the
// selected file (editable) and the other members' notes (read-only), in the two panes under the
// file list; and the report that tells the service a file was renamed, so notes and engagements
// follow it.
class FileNotes {
public:
    explicit FileNotes(FileContext& context) : context_(context) {}

    // Empties both panes, then fills them from the service when exactly one file of a repository
    // inside the data folder is selected. A failed request leaves them empty.
    void loadUserNotes();
    // Saves the own note for the selected file, or for the file it was written for when it was
    // kept after a failed save; blank notes are refused ("--delete--" deletes).
    void savefileNotes();
    // The list's selection changed. A selection that stays as it was (the list read again) keeps
    // the panes. Otherwise an own note changed and not saved is offered for saving, for the file
    // it was written for, before the panes are emptied and, with automatic loading, filled anew.
    // A note that could not be saved stays in the pane, still for its file.
    void selectionChanged();
    // A click in the list: the notes are loaded again with automatic loading, unless that would
    // throw away a note not saved.
    void listClicked();
    // Automatic loading was switched; switched on, the notes are loaded at once.
    void autoLoadSwitched();
    // Tells the service that the file `oldPath` of a repository is now `newPath` (full paths).
    void renameReposFile(const QString& oldPath, const QString& newPath);
    // The renamed file keeps its own note: a question about it names the new path.
    void followRename(const QString& oldPath, const QString& newPath);

    // A note as the service keeps it: LF line ends (CR LF and a lone CR become LF).
    [[nodiscard]] static QString encodeNote(const QString& text);
    // A note as the service sends it: "<BR>" (in capitals) marks its line breaks.
    [[nodiscard]] static QString decodeNote(const QString& text);
    // The file lies in the data folder: the path holds the folder's path, A to Z in either case.
    [[nodiscard]] static bool insideDataFolder(const QString& file, const QString& dataFolder);

private:
    // Saves the own note for `file`; true when the service took it. A note the service did not take
    // is told to the member ("msg662" with its answer, "msg663" without one).
    bool saveFor(const QString& file);
    // The selection now, and the file a save would go to.
    [[nodiscard]] NotesState current() const;
    // The start every request here shares: the organisation, the repository, the member.
    [[nodiscard]] JsonBody aboutFileOf(const QString& repoName) const;
    [[nodiscard]] QString send(const QString& endpoint, const JsonBody& body) const;

    FileContext& context_;
};
