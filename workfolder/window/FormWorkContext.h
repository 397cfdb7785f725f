/*
 * Declares the main window's implementation of the Work page's context. The area-wide part and the
 * constructor come from FormAreaContext<FileContext>. It overrides each member of WorkContext,
 * then the selection, file-command, note and clipboard members that its bases also declare
 * virtual. The class is final, and makeWorkPage builds its one instance from the window.
 */
#pragma once
#include "core/window/FormAreaContext.h"
#include "workfolder/FileContext.h"

// The main window as the Work page's logic and its file commands see it.
class FormWorkContext final : public FormAreaContext<FileContext> {
public:
    using FormAreaContext::FormAreaContext;

    RepoLocation findRepoOfPath(const QString& path) override;
    [[nodiscard]] bool checkPrePushHook(bool tell) override;
    [[nodiscard]] bool matchesIgnoreFile(const QString& fileName, const QString& ignoreFile) override;
    void addModifiedRepo(const QString& folder) override;
    void setCurrentFolderCaption(const QString& folder) override;
    void setCurrentFolderText(const QString& text) override;
    void appendRepoEvent(const QString& repoName, const QString& line) override;

    void selectTreeFolder(const QString& folder) override;
    [[nodiscard]] QString treeFolder() const override;
    void setListRoot(const QString& folder) override;
    [[nodiscard]] QString listFolder() const override;
    [[nodiscard]] QStringList selectedFileNames() const override;
    void refreshTreeAndList() override;
    void updateListedFile(const QString& fileName) override;

    // Reads the Work page's own flag rather than asking the watcher.
    [[nodiscard]] bool watcherStopped() const override;

    // The list's current row when that row is selected, else the first selected file, else an
    // empty string.
    [[nodiscard]] QString selectedItem() const override;
    [[nodiscard]] bool askPullIfNotPulled(const QString& repoName) override;
    void refreshAfterFileCommand(const QString& folder) override;
    // Like selectTreeFolder, but the session's current folder is left as it was.
    void moveTreeTo(const QString& folder) override;
    [[nodiscard]] bool workPageShown() const override;
    void showWorkPage() override;
    void selectListedFile(const QString& name) override;

    [[nodiscard]] QString ownNote() const override;
    void showNotes(const QString& own, const QString& others) override;
    // Unlike showNotes, keeps the own note's modified flag as it was.
    void setOwnNoteText(const QString& text) override;
    [[nodiscard]] bool ownNoteChanged() const override;
    void markOwnNoteSaved() override;
    [[nodiscard]] bool autoLoadNotes() const override;
    [[nodiscard]] NotesState& notesState() override;
    void showRefusal(const QString& text) override;

    // Either call may find no clipboard: reading then yields nullptr and writing does nothing.
    [[nodiscard]] const QMimeData* clipboardData() const override;
    void setClipboardText(const QString& text) override;
};
