#pragma once
#include <QString>

class AdminContext;

// The Manage page's members list: a repository's members as the service knows them, and the
// repository chosen in the repository list, shown with its clone URL and its members. Choosing a
// repository shows it; the member commands show it again after what they change.
class RepoMembers {
public:
    explicit RepoMembers(AdminContext& context) : context_(context) {}

    // Shows the selected repository's clone URL and its active members.
    void showSelected();
    // Fills the members list with the repository's active members.
    void list(const QString& repo);
    // True when an organisation is in use; otherwise the member is told.
    [[nodiscard]] bool organisationSet();

private:
    AdminContext& context_;
};
