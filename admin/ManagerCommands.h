#pragma once

class AdminContext;

// Managers act for a repository's owner without seeing the owner's Git-host token: the owner makes
// an encrypted manager key for a named manager and designates (or drops) the manager with the
// service.
class ManagerCommands {
public:
    explicit ManagerCommands(AdminContext& context) : context_(context) {}

    // Encrypts the token field's text for a registered manager, puts the key on the clipboard and
    // offers the designation.
    void makeKey();
    // Shows the token field's text plainly, or masks it again.
    void toggleTokenMask();
    // Designates or drops a repository's manager, with the key on the clipboard as proof that it was
    // made for that manager.
    void designate();

private:
    AdminContext& context_;
};
