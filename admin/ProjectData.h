#pragma once
#include <QMetaType>
#include <QString>

class QListWidget;
class QListWidgetItem;

// What the repository list keeps of each repository on the Git host; each entry owns its record.
struct TProjectData {
    qint64 id = 0;       // the Git host's project id
    QString cloneUrl;    // shown to the owner for new members
    QString namespace_;  // the owner path on the Git host; a member's addition takes it as the owner
};
Q_DECLARE_METATYPE(TProjectData)

// The repository list in the order entries were added (it is not sorted).
void addRepoEntry(QListWidget* list, const QString& name, const TProjectData& data);
// The record of an entry; a default one for an entry without.
[[nodiscard]] TProjectData projectDataOf(const QListWidgetItem* item);
// The entry the member selected, or nullptr.
[[nodiscard]] QListWidgetItem* selectedEntry(const QListWidget* list);
// Empties a list box.
void clearListControl(QListWidget* list);
