#pragma once
#include "git/RunAndCapture.h"

#include <QString>
#include <QStringList>

// The Git-host scripts beside the executable, by the names the client gives them.
namespace githostscripts {
inline const QString listRepos = QStringLiteral("listRepos.bat");
inline const QString createRepo = QStringLiteral("create_repos.bat");
inline const QString addWebhook = QStringLiteral("add_webhook.bat");
inline const QString genKey = QStringLiteral("genkey.bat");
inline const QString createDeployKey = QStringLiteral("create-deploy-key.bat");
inline const QString deleteDeployKey = QStringLiteral("delete-deploy-key.bat");
} // namespace githostscripts

// Runs one of them to its end. Its arguments carry tokens and secrets: nothing here logs them.
// A missing script has shown "msg006" and did not run.
[[nodiscard]] CapturedRun runGitHostScript(const QString& script, const QStringList& args);
