#pragma once
#include "git/RepoModel.h"

#include <QString>

class WorkContext;

// What the service says about a file or repository.
enum class Engagement {
    Free,    // nobody else is engaged (or the repository belongs to another organisation)
    Engaged, // another member is, and the reply says who
    Unknown, // no usable answer: the request failed (already logged) or the reply names nobody
};

// The questions to the coordination service before the member acts on a file or a repository.
// Engaged answers are told to the member; the client keeps no engagement state of its own.
class EngagementChecks {
public:
    explicit EngagementChecks(WorkContext& context) : context_(context) {}

    // Asks about the file (full path). A path in no repository is asked about with an empty
    // repository name. When the repository's hook names another organisation (the hook check
    // tells the member), nothing is asked and the file counts as free. "msg069" names who is
    // engaged.
    [[nodiscard]] Engagement file(const QString& fullPath);
    // The same question for a file whose repository the caller has looked up and whose hook it has
    // found to name this organisation (or that lies in no repository): asked without either again.
    [[nodiscard]] Engagement fileIn(const RepoLocation& repo);

    // Asks about the repository. The hook checked is that of the repository the caller looked up
    // last (WorkContext::findRepoOfPath): call it for the same repository right before. A hook
    // naming another organisation makes the repository free without a word. True when free;
    // otherwise "msg070" names who is engaged, or "msg147" says that nobody could be named.
    [[nodiscard]] bool repositoryFree(const QString& repoName);

    // The service's answers, as the two questions read them.
    [[nodiscard]] static bool fileReplyMeansFree(const QString& reply);
    [[nodiscard]] static bool repositoryReplyMeansFree(const QString& reply);

private:
    WorkContext& context_;
};
