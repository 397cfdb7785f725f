// The organisation codes the member has used, kept in "orgname.txt" beside the executable.
#include "core/window/TForm1.h"

#include "core/window/BottomBar.h"
#include "core/Dialogs.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "platform/Paths.h"
#include "platform/SecretFile.h"

#include <QFileInfo>
#include <QLabel>

namespace {
QString orgNamesPath()
{
    return platform::Paths::besideExe(QStringLiteral("orgname.txt"));
}
} // namespace

void TForm1::setOrgName()
{
    session_.orgName.clear();
    const QString path = orgNamesPath();
    session_.orgCodes.load(QFileInfo::exists(path) ? readFileToString(path) : QString());
    session_.orgName = session_.orgCodes.current();
    const QString hint = ::tr(session_.orgName.isEmpty() ? QStringLiteral("msg155") : QStringLiteral("msg155b"));
    QLabel* org = bottomBar_->org;
    org->setText(session_.orgName.isEmpty() ? QStringLiteral("???") : session_.orgName);
    org->setToolTip(hint);
    org->setStatusTip(hint);
    session_.lastHookOrg = session_.orgName;
}

void TForm1::saveOrgNames(const QString& code)
{
    session_.orgCodes.save(code);
    const QByteArray bytes = (session_.orgCodes.line() + QLatin1Char('\n')).toUtf8();
    QString error;
    if (platform::writeFileWhole(orgNamesPath(), bytes, &error))
        return;
    logLine(QStringLiteral("Could not write ") + orgNamesPath() + QStringLiteral(": ") + error);
    // The next start would open another organisation than the member chose, without a word why.
    showMsg(trFmt(QStringLiteral("msg672"), {orgNamesPath(), error}));
}
