#pragma once
// The Manage page's logic without the main window: what the page shows kept as plain values, an
// install folder holding the fake Git-host scripts, the fake service, the shipped English texts and
// scripted dialogs.
#include "admin/AdminContext.h"
#include "admin/ProjectData.h"
#include "core/Translations.h"
#include "tests/support/FakeGitHostScripts.h"
#include "tests/support/LogicPeers.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestAreaContext.h"

#include <memory>

// The text shown for a message key in the table installed now: tr(key), or trFmt(key, args).
[[nodiscard]] inline QString msg(const char* key, const QList<FmtArg>& args = {})
{
    return args.isEmpty() ? ::tr(QString::fromLatin1(key)) : trFmt(QString::fromLatin1(key), args);
}

// What the page shows, as the logic left it. A list replaced loses its selection, as a list box's
// does; a clone address shown again is no longer selected.
class TestAdminContext final : public TestAreaContext<AdminContext> {
public:
    void showRepos(const QList<ListedRepo>& list) override
    {
        repos = list;
        selectedRepoRow = -1;
    }
    void addRepo(const ListedRepo& repo) override { repos.append(repo); }
    [[nodiscard]] std::optional<ListedRepo> selectedRepo() const override
    {
        if (selectedRepoRow < 0 || selectedRepoRow >= repos.size())
            return std::nullopt;
        return repos.at(selectedRepoRow);
    }
    void showMembers(const QStringList& list) override
    {
        memberList = list;
        selectedMemberRow = -1;
    }
    [[nodiscard]] QStringList members() const override { return memberList; }
    [[nodiscard]] QString selectedMember() const override { return memberList.value(selectedMemberRow); }
    void showCloneUrl(const QString& url) override
    {
        cloneUrlText = url;
        cloneUrlCopied = false;
    }
    [[nodiscard]] QString cloneUrl() const override { return cloneUrlText; }
    void markCloneUrlCopied() override { cloneUrlCopied = true; }
    [[nodiscard]] QString tokenText() const override { return token; }
    void setTokenText(const QString& text) override { token = text; }
    void toggleTokenMask() override { tokenMasked = !tokenMasked; }
    void focusTokenField() override { ++focusRequests; }

    QList<ListedRepo> repos;
    int selectedRepoRow = -1;
    QStringList memberList;
    int selectedMemberRow = -1;
    QString cloneUrlText;
    bool cloneUrlCopied = false;
    QString token;
    bool tokenMasked = true;
    int focusRequests = 0;
};

// A test class derives from this beside QObject: init() calls makeWorld(), cleanup() dropWorld().
// Signed in as "ann" (full name Ann Lee, session S1) of "acme" with the login token "tok-1"; the Git
// host kind is "Gitlab".
class AdminLogicTest : public LogicPeers {
protected:
    [[nodiscard]] bool makeWorld()
    {
        TempInstallOptions options;
        options.languages = QStringList{QStringLiteral("en")};
        install_ = std::make_unique<TempInstall>(options);
        scripts_ = std::make_unique<FakeGitHostScripts>(install_->exeDir());
        const bool peers = makePeers();
        context_ = std::make_unique<TestAdminContext>();
        context_->signIn(api_->baseUrl(), QStringLiteral("acme"), QStringLiteral("ann"), QStringLiteral("tok-1"));
        context_->settingsValues.gitSys = QStringLiteral("Gitlab");
        context_->sessionValues.fullName = QStringLiteral("Ann Lee");
        context_->sessionValues.sessionId = QStringLiteral("S1");
        return install_->isValid() && peers;
    }
    void dropWorld()
    {
        context_.reset();
        dropPeers();
        scripts_.reset();
        install_.reset();
    }

    // The names the repository list shows, in their order.
    [[nodiscard]] QStringList repoNames() const
    {
        QStringList names;
        for (const ListedRepo& repo : std::as_const(context_->repos))
            names.append(repo.name);
        return names;
    }
    // Selects the entry of the repository list with that name, as a click does.
    void selectRepo(const QString& name) { context_->selectedRepoRow = int(repoNames().indexOf(name)); }

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<FakeGitHostScripts> scripts_;
    std::unique_ptr<TestAdminContext> context_;
};
