#pragma once
#include "git/CommitHistoryReader.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class GitContext;

// Brings commit histories into the log while the window goes on answering: git runs on a thread of
// its own, and its lines go into the log in large pieces as they come, the first commits at once.
// Histories asked for while one loads follow it, each whole, in the order asked.
class CommitHistoryLoader : public QObject {
    Q_OBJECT
public:
    explicit CommitHistoryLoader(GitContext& context);
    // Ends a history still loading (git is ended); what is in the log stays.
    ~CommitHistoryLoader() override;

    // The history of the repository that `folder` lies in, after those asked for before.
    void load(const QString& folder);
    // True until every history asked for is in the log.
    [[nodiscard]] bool loading() const { return reader_ != nullptr; }

    void setLimits(const CommitHistoryReader::Limits& limits) { limits_ = limits; }

signals:
    // The history of `folder` is in the log, or what stopped it was told.
    void loaded(const QString& folder);

private:
    void startNext();
    void takePiece(QString lines);
    void ended(const CommitHistoryReader::End& end);

    GitContext& context_;
    CommitHistoryReader::Limits limits_;
    QStringList waiting_;
    QString folder_;
    std::unique_ptr<CommitHistoryReader> reader_;
};
