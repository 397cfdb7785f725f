#include "admin/GitHostScripts.h"

#include "platform/Paths.h"

#include <QStringList>

#include <utility>

namespace {

// A secret as it shows in captured output, where each line ends in CR LF: a bare LF echoed by the
// script comes back as CR LF.
QString asCaptured(const QString& secret)
{
    QStringList lines = secret.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].endsWith(QLatin1Char('\r')))
            lines[i].chop(1);
    return lines.join(QLatin1String("\r\n"));
}

// `text` with every occurrence of a non-empty secret replaced by a mask; the longer one first, so
// that no part of it is left beside the mask of a shorter one inside it.
QString maskSecrets(QString text, const GitHostSecrets& secrets)
{
    static const QString mask = QStringLiteral("********");
    const bool tokenFirst = secrets.token.size() >= secrets.webhookSecret.size();
    for (const QString* secret : {tokenFirst ? &secrets.token : &secrets.webhookSecret,
                                  tokenFirst ? &secrets.webhookSecret : &secrets.token}) {
        if (secret->isEmpty())
            continue;
        text.replace(asCaptured(*secret), mask);
        text.replace(*secret, mask);
    }
    return text;
}

} // namespace

CapturedRun runGitHostScript(const QString& script, const QStringList& args, const GitHostSecrets& secrets)
{
    // Both always named: a value the client itself was started with must not reach the script.
    const ChildVariables variables{{kGitHostTokenVariable, secrets.token}, {kWebhookSecretVariable, secrets.webhookSecret}};
    CapturedRun run = runAndCaptureRun(platform::Paths::besideExe(script), args, QString(), variables);
    run.output = maskSecrets(std::move(run.output), secrets);
    return run;
}
