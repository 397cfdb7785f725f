#pragma once
#include "admin/AdminContext.h"
#include "core/window/FormAreaContext.h"

// The main window as the Manage page's logic sees it: what the logic asks of the page goes to the
// Manage page.
class FormAdminContext final : public FormAreaContext<AdminContext> {
public:
    using FormAreaContext::FormAreaContext;

    void showRepos(const QList<ListedRepo>& repos) override;
    void addRepo(const ListedRepo& repo) override;
    [[nodiscard]] std::optional<ListedRepo> selectedRepo() const override;
    void showMembers(const QStringList& members) override;
    [[nodiscard]] QStringList members() const override;
    [[nodiscard]] QString selectedMember() const override;
    void showCloneUrl(const QString& url) override;
    [[nodiscard]] QString cloneUrl() const override;
    void markCloneUrlCopied() override;
    [[nodiscard]] QString tokenText() const override;
    void setTokenText(const QString& text) override;
    void toggleTokenMask() override;
    void focusTokenField() override;
};
