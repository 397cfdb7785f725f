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

// The secrets a Git-host script works with. They reach the script in its environment, the token as
// DUV_GITHOST_TOKEN and the webhook secret as DUV_WEBHOOK_SECRET, never on its command line (which
// every user of the machine can read, with ps); one left empty is not set for the script at all.
struct GitHostSecrets {
    QString token;
    QString webhookSecret;
};
inline const QString kGitHostTokenVariable = QStringLiteral("DUV_GITHOST_TOKEN");
inline const QString kWebhookSecretVariable = QStringLiteral("DUV_WEBHOOK_SECRET");

// Runs one of them to its end with `args` as its arguments and `secrets` in its environment. What
// it printed comes back with each of the secrets masked wherever it shows, so that a script that
// echoes one (a failing request dumped with its headers) does not put it into the log or a message.
// A missing script has shown "msg006" and did not run.
[[nodiscard]] CapturedRun runGitHostScript(const QString& script, const QStringList& args,
                                           const GitHostSecrets& secrets = {});
