#pragma once
#include <QString>

#include <optional>

class AdminContext;

// The members of a repository, on the Manage page: their key pairs in the members folder beside the
// executable, their deploy keys on the Git host ("genkey.bat", "create-deploy-key.bat",
// "delete-deploy-key.bat") and their record with the service.
class MemberCommands {
public:
    explicit MemberCommands(AdminContext& context) : context_(context) {}

    // Makes a member's key pair, asking before it replaces one.
    void makeKeyPair();
    // Adds a member: the public key becomes a deploy key on the Git host, the service records them.
    void add();
    // Removes a member: the deploy key goes, then the service forgets them.
    void remove();
    // Deletes the member's deploy key of the repository on the Git host; true when the script says
    // it is done.
    [[nodiscard]] bool deleteDeployKey(const QString& repo, const QString& member);
    // Fills the members list with the repository's active members, as the service knows them.
    void listActive(const QString& repo);
    // On an empty members list: asks for a repository and lists its members.
    void listAskedRepo();
    void clearList();
    // Puts the member clone URL on the clipboard for the member to pass on.
    void copyCloneUrl();

private:
    // The repository of the selected list entry, else the member's answer to the query; empty on Cancel.
    [[nodiscard]] QString chosenRepo(const QString& captionKey, const QString& promptKey, const QString& initial);
    // The member to add to `repo` and the owner the service names for them, as the member confirms it;
    // both empty when no member was given; nullopt when the addition stops here.
    struct NamedMember {
        QString member;
        QString owner;
    };
    [[nodiscard]] std::optional<NamedMember> askMember(const QString& repo, const QString& kind);
    // Has the service record the member of `repo` whose deploy key was just made.
    void recordMember(const QString& repo, const QString& member);

    AdminContext& context_;
};

// The members folder holds the members' private keys: only this user may enter it. Narrows the
// rights of a folder there from an earlier version; the member is told ("msg631") when that fails.
void keepMembersFolderPrivate();
