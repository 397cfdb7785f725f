#pragma once
// The Manage page's logic without the main window: a page of its own, an install folder holding the
// fake Git-host scripts, the fake service, the shipped English texts and scripted dialogs.
#include "admin/AdminContext.h"
#include "admin/ManagePageUi.h"
#include "admin/ProjectData.h"
#include "core/Translations.h"
#include "tests/support/FakeGitHostScripts.h"
#include "tests/support/LogicPeers.h"
#include "tests/support/TempInstall.h"
#include "tests/support/TestAreaContext.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>

#include <memory>

// The text shown for a message key in the table installed now: tr(key), or trFmt(key, args).
[[nodiscard]] inline QString msg(const char* key, const QList<FmtArg>& args = {})
{
    return args.isEmpty() ? ::tr(QString::fromLatin1(key)) : trFmt(QString::fromLatin1(key), args);
}

class TestAdminContext final : public TestAreaContext<AdminContext> {
public:
    TestAdminContext() { page.buildManagePage(&pages); }

    [[nodiscard]] ManagePageUi& managePage() override { return page; }
    void focusTokenField() override
    {
        ++focusRequests;
        page.gitlabApiToken1->setFocus(Qt::OtherFocusReason);
    }

    QTabWidget pages;
    ManagePageUi page;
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

    [[nodiscard]] ManagePageUi& page() { return context_->page; }
    // The texts of a list's entries, in their order.
    [[nodiscard]] static QStringList entries(const QListWidget* list)
    {
        QStringList texts;
        for (int row = 0; row < list->count(); ++row)
            texts.append(list->item(row)->text());
        return texts;
    }
    // Selects the entry of the repository list with that text, as a click does.
    void selectRepo(const QString& name)
    {
        const QList<QListWidgetItem*> hits = page().repoList1->findItems(name, Qt::MatchExactly);
        if (!hits.isEmpty()) {
            page().repoList1->setCurrentItem(hits.constFirst());
            hits.constFirst()->setSelected(true);
        }
    }

    std::unique_ptr<TempInstall> install_;
    std::unique_ptr<FakeGitHostScripts> scripts_;
    std::unique_ptr<TestAdminContext> context_;
};
