#pragma once
#include <QString>

class AdminContext;
struct CreationRecord;
struct GitHostToken;

// The repositories on the Git host, on the Manage page: listing them, choosing one, creating one
// with its push webhook. The Git-host work is done by the scripts beside the executable.
class GitHostRepos {
public:
    explicit GitHostRepos(AdminContext& context) : context_(context) {}

    // Lists the repositories the token in the token field can see ("listRepos.bat").
    void list();
    // Shows the selected repository's clone URL and its active members.
    void select();
    // Creates a repository: credits, a free name, "create_repos.bat", the webhook's secret from the
    // service, "add_webhook.bat". With a pasted manager key the repository is the owner's and does
    // not join the list.
    void create();

private:
    // The push webhook of the repository just created, with the secret the service hands out.
    void addPushWebhook(const QString& name, const CreationRecord& record, const GitHostToken& token,
                        const QString& creationOutput);

    AdminContext& context_;
};
