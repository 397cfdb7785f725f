// The organisation codes the member has used, kept in "orgname.txt" beside the executable.
#include "core/TForm1.h"

#include "core/Translations.h"
#include "core/UserFiles.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>

namespace {
QString orgNamesPath()
{
    return platform::Paths::besideExe(QStringLiteral("orgname.txt"));
}
} // namespace

// Clears orgName before loading the codes, so nothing from the previous name is left in it.
void TForm1::setOrgName()
{
    orgName.clear();
    const QString path = orgNamesPath();
    // A missing file loads as an empty text rather than failing.
    orgCodes.load(QFileInfo::exists(path) ? readFileToString(path) : QString());
    orgName = orgCodes.current();
    const QString hint = ::tr(orgName.isEmpty() ? QStringLiteral("msg155") : QStringLiteral("msg155b"));
    org->setText(orgName.isEmpty() ? QStringLiteral("???") : orgName);
    org->setToolTip(hint);
    org->setStatusTip(hint);
    lastHookOrg = orgName;
}

void TForm1::saveOrgNames(const QString& code)
{
    orgCodes.save(code);
    const QByteArray bytes = (orgCodes.line() + QLatin1Char('\n')).toUtf8();
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the previous list in place.
    QSaveFile file(orgNamesPath());
    // orgCodes already holds the new code; a failed open, short write or commit is only logged.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        logLine(QStringLiteral("Could not write ") + file.fileName() + QStringLiteral(": ") + file.errorString());
}
