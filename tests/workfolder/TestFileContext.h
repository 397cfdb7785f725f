#pragma once
// The file commands' context over a plain data folder, for the tests of notes, copying, pasting and
// renaming without a main window: the notes panes, the clipboard and the list are plain values.
#include "tests/workfolder/WorkFixture.h"
#include "workfolder/FileContext.h"
#include "workfolder/FileNotes.h"

#include <QMimeData>

#include <memory>

class TestFileContext : public TestWorkContextOf<FileContext> {
public:
    QString item;                       // the file the list points at; empty: the first selected
    QStringList refreshedFolders;       // refreshAfterFileCommand's folders, in order
    QString own;                        // the own note
    QString others;                     // the others' notes
    bool ownChanged = false;            // the member typed since it was shown or saved
    bool autoLoad = true;
    NotesState notes;
    QStringList refusals;               // the refusals shown, in order
    std::unique_ptr<QMimeData> clipboard = std::make_unique<QMimeData>();

    // The member types into the own note.
    void type(const QString& text)
    {
        own = text;
        ownChanged = true;
    }
    // The files selected in the list; notes panes react as the list's change handler makes them.
    void select(const QStringList& names)
    {
        selection = names;
        item.clear();
    }

    QString selectedItem() const override
    {
        if (!item.isEmpty() && selection.contains(item))
            return item;
        return selection.isEmpty() ? QString() : selection.first();
    }
    bool askPullIfNotPulled(const QString&) override { return true; }
    void refreshAfterFileCommand(const QString& folder) override
    {
        refreshedFolders.append(folder);
        ++refreshes;
    }
    void moveTreeTo(const QString& folder) override { tree = folder; }
    bool workPageShown() const override { return true; }
    void showWorkPage() override {}
    void selectListedFile(const QString& name) override { select({name}); }

    QString ownNote() const override { return own; }
    void showNotes(const QString& mine, const QString& theirs) override
    {
        own = mine;
        others = theirs;
        ownChanged = false;
    }
    void setOwnNoteText(const QString& text) override { own = text; }
    bool ownNoteChanged() const override { return ownChanged; }
    void markOwnNoteSaved() override { ownChanged = false; }
    bool autoLoadNotes() const override { return autoLoad; }
    NotesState& notesState() override { return notes; }
    void showRefusal(const QString& text) override { refusals.append(text); }

    const QMimeData* clipboardData() const override { return clipboard.get(); }
    void setClipboardText(const QString& text) override
    {
        clipboard = std::make_unique<QMimeData>();
        clipboard->setText(text);
    }
};

// What the logic tests of notes, copying, pasting and renaming share: a new data folder for each test
// holding the repository "repo" of "acme", the Work page's fixture (fake service, texts, dialogs,
// clock), and the file commands' context signed in to the service on that data folder. A test class
// derives from this beside QObject and reaches the parts by these names.
class FileLogicTest {
protected:
    // From a test's init(); false when a part could not be set up.
    [[nodiscard]] bool makeFixture()
    {
        folder_ = std::make_unique<DataFolder>();
        if (!folder_->isValid() || !folder_->makeRepo(QStringLiteral("repo"), QStringLiteral("acme")) || !work_.setUp())
            return false;
        ownContext_ = std::make_unique<TestFileContext>();
        work_.signIn(*ownContext_);
        ownContext_->settingsValues.workFolderRoot = folder_->root();
        data_ = folder_.get();
        service_ = work_.service.get();
        dialogs_ = work_.dialogs.get();
        context_ = ownContext_.get();
        return true;
    }
    // From a test's cleanup().
    void dropFixture()
    {
        ownContext_.reset();
        work_.tearDown();
        folder_.reset();
    }

    // The data folder + relative.
    [[nodiscard]] QString data(const QString& relative = {}) const { return folder_->path(relative); }
    // The folder (below the data folder) in the tree and the list, with the files selected.
    void show(const QString& folder, const QStringList& selected = {})
    {
        context_->tree = data(folder);
        context_->list = data(folder);
        context_->select(selected);
    }

    WorkFixture work_;
    DataFolder* data_ = nullptr;
    FakeService* service_ = nullptr;
    ScriptedDialogs* dialogs_ = nullptr;
    TestFileContext* context_ = nullptr;

private:
    std::unique_ptr<DataFolder> folder_;
    std::unique_ptr<TestFileContext> ownContext_;
};
