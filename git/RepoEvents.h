#pragma once
#include <QMap>
#include <QString>
#include <QStringList>

// Per repository, the event lines recorded since its last push.
using RepoEventsMap = QMap<QString, QStringList>;

// The program-wide list; null outside the main window's life.
[[nodiscard]] RepoEventsMap* repoEventsMap();
void createRepoEventsMap();
void freeRepoEventsMap();
