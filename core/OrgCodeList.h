#pragma once
#include <QString>
#include <QStringList>

// The organisation codes the member has used, the current one first, as kept in "orgname.txt"
// beside the executable: one line of codes joined by ",".
class OrgCodeList {
public:
    // Takes the file's text: trimmed, split at ",", each code as written; the first is selected.
    void load(const QString& fileText);
    // A trimmed code not yet listed (compared with case) goes to the top and is selected; a listed
    // one is neither moved nor selected.
    void save(const QString& code);
    // Selects the listed code (trimmed, compared with case); nothing changes for a code not listed.
    void select(const QString& code);

    // The file's line: the selected code first, then the others in list order, each trimmed.
    [[nodiscard]] QString line() const;
    // The selected code, trimmed; empty when none is.
    [[nodiscard]] QString current() const;
    [[nodiscard]] const QStringList& entries() const { return entries_; }
    [[nodiscard]] int selected() const { return selected_; }

private:
    QStringList entries_;
    int selected_ = -1;
};
