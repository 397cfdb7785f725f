#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// Per repository, the event lines ("MODIFIED docs/plan.txt") recorded since its last push, in
// arrival order, duplicates kept. Repository names are compared without regard to case.
class RepoEventsMap {
public:
    void append(const QString& name, const QString& line);
    // Every line of the repository, each followed by CR LF; empty when it has none.
    [[nodiscard]] QString get(const QString& name) const;
    void remove(const QString& name);
    [[nodiscard]] bool isEmpty() const { return entries_.isEmpty(); }

private:
    QHash<QString, QStringList> entries_; // case-folded name -> lines
};

// The program-wide list; null outside the main window's life.
[[nodiscard]] RepoEventsMap* repoEventsMap();
void createRepoEventsMap();
void freeRepoEventsMap();

// The operations on the program-wide list; outside its life they do nothing and find nothing.
void appendRepoEvent(const QString& name, const QString& line);
[[nodiscard]] QString getRepoEvents(const QString& name);
void deleteRepoEvents(const QString& name);
