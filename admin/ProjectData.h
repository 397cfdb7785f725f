#pragma once
#include <QMetaType>
#include <QString>

// What the repository list keeps of each repository on the Git host; each entry owns its record.
struct TProjectData {
    qint64 id = 0;       // the Git host's project id
    QString cloneUrl;    // shown to the owner for new members
    QString namespace_;  // the owner path on the Git host; a member's addition takes it as the owner
};
Q_DECLARE_METATYPE(TProjectData)

// An entry of the repository list: the repository's name and its record.
struct ListedRepo {
    QString name; // lower case
    TProjectData data;
};
