#pragma once
#include "workfolder/WorkContext.h"

// What the file commands of the Work page's menus need of the main window beyond the Work page's
// context: the file the member points at, the pull offered before a file is opened, and the moves
// of the tree and the page that follow a command. The main window implements it (FormWorkContext).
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
};
