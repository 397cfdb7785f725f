#pragma once
#include "workfolder/WorkContext.h"

class QMimeData;
struct NotesState;

// What the file commands of the Work page's menus need of the main window beyond the Work page's
// context: the file the member points at, the pull offered before a file is opened, the moves of
// the tree and the page that follow a command, the notes panes and the clipboard. The main window
// implements it (FormWorkContext).
class FileContext : public WorkContext {
public:
    // The file the member points at: the current row when selected, else the first selected one.
    [[nodiscard]] virtual QString selectedItem() const = 0;
    // Offers a pull of a repository not pulled in this run; true when the caller may go on. After
    // "Yes" it returns once the pull that started has finished.
    [[nodiscard]] virtual bool askPullIfNotPulled(const QString& repoName) = 0;
    // After a command that began in `folder`: the tree gets the focus and selects that folder
    // again, and the tree and the list are read again.
    virtual void refreshAfterFileCommand(const QString& folder) = 0;
    // Selects the folder as the program, not the member, does: the member's current folder stays.
    virtual void moveTreeTo(const QString& folder) = 0;
    [[nodiscard]] virtual bool workPageShown() const = 0;
    virtual void showWorkPage() = 0;
    // Selects the file in the list when the list shows it; the other files are deselected.
    virtual void selectListedFile(const QString& name) = 0;

    // The notes panes under the list: the member's own note (editable) and the others' notes.
    [[nodiscard]] virtual QString ownNote() const = 0;
    // Fills both panes; the own note counts as unchanged.
    virtual void showNotes(const QString& own, const QString& others) = 0;
    // Replaces the own note's text; whether it counts as changed stays as it was.
    virtual void setOwnNoteText(const QString& text) = 0;
    // The member changed the own note since it was last shown or saved.
    [[nodiscard]] virtual bool ownNoteChanged() const = 0;
    virtual void markOwnNoteSaved() = 0;
    // Notes are loaded whenever the list's selection changes ("Auto Load Notes?").
    [[nodiscard]] virtual bool autoLoadNotes() const = 0;
    [[nodiscard]] virtual NotesState& notesState() = 0;
    // A command refused (no file selected, a blank note): in the status bar, kept until the next
    // text there, when the member has the status bar shown; else in the message window.
    virtual void showRefusal(const QString& text) = 0;

    // The clipboard: what it holds (null when there is no clipboard), and plain text put on it.
    [[nodiscard]] virtual const QMimeData* clipboardData() const = 0;
    virtual void setClipboardText(const QString& text) = 0;
};
