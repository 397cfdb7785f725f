#pragma once
#include <QString>

class FileContext;

// Copying the selected files' paths to the clipboard, pasting files from the clipboard into the
// folder the list shows, and renaming a file or a folder, from the Work page's menus. Nothing is
// ever overwritten: an existing target is reported and left as it is.
class CopyPasteRename {
public:
    explicit CopyPasteRename(FileContext& context) : context_(context) {}

    // The selected files' full paths, one a line, as the clipboard's plain text.
    void copyFiles();
    // Copies the clipboard's files (or the files its text names) into the list's folder, after a
    // question when there are five or more. Each copy is a new file with a fresh modification time.
    // A progress window counts the files; its Cancel stops after the file in hand and the member is
    // told how many were pasted.
    void pasteFiles();
    // Asks a new name for the selected file and renames it; a "\" or "/" in the name moves the file
    // into that sub-folder. The renamed file stays selected.
    void renameFile();
    // Renames the listed file `name` to the `entered` name after the engagement check, and tells the
    // service. Returns the new full path; empty when nothing was renamed (the member was told why).
    QString renameListedFile(const QString& name, const QString& entered);
    // Asks a new path for the folder selected in the tree and moves it there. Repository folders and
    // the data folder (or a folder holding it) are refused before the question.
    void renameFolder();

    // `outer` is `inner` or a folder above it, also through links.
    [[nodiscard]] static bool holdsFolder(const QString& outer, const QString& inner);
    // The path a folder is moved to: the typed path, a relative one taken from the folder's parent.
    [[nodiscard]] static QString folderTarget(const QString& folder, const QString& typed);

private:
    // Copies one source into the folder `into`; true when it was copied, else the member was told
    // why not (or the engagement check did).
    bool pasteFile(const QString& source, const QString& into);

    FileContext& context_;
};
