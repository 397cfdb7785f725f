#pragma once
#include <QString>
#include <QStringList>

class SortedStringList;

// The repositories pulled, reverted, cloned or sent with add-commit-push since the program started.
// Names are whole items compared exactly: "alphabet" being pulled says nothing about "alpha".
class PulledRepos {
public:
    // A path outside every repository has an empty name: there is nothing to pull, so it counts as pulled.
    [[nodiscard]] bool isPulled(const QString& name) const { return name.isEmpty() || names_.contains(name); }
    // Adds the name unless it is empty or listed already.
    void markPulled(const QString& name);
    // Removes the name, so the next file opened in that repository offers a pull again.
    void forget(const QString& name) { names_.removeAll(name); }
    [[nodiscard]] const QStringList& names() const { return names_; }
    // The names as one text: each with a leading ",", in the order they were marked (",alpha,beta").
    [[nodiscard]] QString text() const;
    void clear() { names_.clear(); }

private:
    QStringList names_;
};

// Removes every listed folder that no longer exists on the disk.
void pruneMissingFolders(SortedStringList& folders);
