#pragma once
#include <QString>

class AdminContext;

// The members of a repository, on the Manage page.
class MemberCommands {
public:
    explicit MemberCommands(AdminContext& context) : context_(context) {}

    // Fills the members list with the repository's active members, as the service knows them.
    void listActive(const QString& repo);

private:
    AdminContext& context_;
};
