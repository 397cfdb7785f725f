#pragma once
#include "admin/ProjectData.h"
#include "core/AreaContext.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the Manage page's commands need of the main window beyond every area's part: the
// repositories on the Git host the page lists, the members of the one selected, the clone address
// it hands to new members, and the owner's token typed into it. Their logic lives in plain classes
// of this folder that take this context; the main window implements it over the Manage page
// (FormAdminContext), tests over plain values.
class AdminContext : public AreaContext {
public:
    // The repository list, in the order the repositories were listed: replaced whole, or one more
    // after the others; the entry the member selected (none: nullopt).
    virtual void showRepos(const QList<ListedRepo>& repos) = 0;
    virtual void addRepo(const ListedRepo& repo) = 0;
    [[nodiscard]] virtual std::optional<ListedRepo> selectedRepo() const = 0;

    // The members list: replaced whole; what it shows; the member selected (none: empty).
    virtual void showMembers(const QStringList& members) = 0;
    [[nodiscard]] virtual QStringList members() const = 0;
    [[nodiscard]] virtual QString selectedMember() const = 0;

    // The clone address new members get. Once it went to the clipboard it shows selected.
    virtual void showCloneUrl(const QString& url) = 0;
    [[nodiscard]] virtual QString cloneUrl() const = 0;
    virtual void markCloneUrlCopied() = 0;

    // The token field: the Git host's token as the owner typed it (a secret: callers wipe their
    // copies), replaced; shown plainly or masked, in turn.
    [[nodiscard]] virtual QString tokenText() const = 0;
    virtual void setTokenText(const QString& text) = 0;
    virtual void toggleTokenMask() = 0;
    // Puts the keyboard focus into the token field (once the running command has ended).
    virtual void focusTokenField() = 0;
};
