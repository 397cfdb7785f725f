#pragma once

class GitContext;

// "Clone into...": a repository of the organisation cloned below the selected folder. The steps
// before the script: the organisation code, the data folder, the Git host in "config.txt" and the
// member's known hosts, the URL asked, the membership the service confirms, the member's key.
class CloneCommand {
public:
    explicit CloneCommand(GitContext& context) : context_(context) {}

    void run();

private:
    GitContext& context_;
};
