/*
 * Presents the main window, TForm1, to the Work page's logic through the WorkContext interface.
 * Session and service calls, logging, repository lookups, and the folder tree and file list all go
 * through overrides that the form answers. Only a reference to the form is kept, so the form must
 * outlive every such context.
 */
#pragma once
#include "workfolder/WorkContext.h"

class TForm1;

// The main window as the Work page's logic sees it.
class FormWorkContext final : public WorkContext {
public:
    explicit FormWorkContext(TForm1& form) : form_(form) {}

    [[nodiscard]] WorkSession session() const override;
    [[nodiscard]] QString apiUrl(const QString& endpoint) const override;
    QString post(const QString& url, const JsonBody& body, const QString& token) override;
    void log(const QString& line) override;

    FoundRepo findRepoOfPath(const QString& path) override;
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

    [[nodiscard]] bool watcherStopped() const override;

private:
    // A reference, not a pointer: a context cannot exist without its form and can never be bound
    // to another one.
    TForm1& form_;
};
