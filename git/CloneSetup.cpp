/*
 * Builds and installs what a fresh clone needs. prePushHookUrl makes the address, prePushHookText
 * fills the template with it and normalises line ends, and writePrePushHook reads the template
 * file and writes the result as an executable ".git/hooks/pre-push". addDefaultFile copies a
 * default file only where none exists yet.
 */
#include "git/CloneSetup.h"

#include "platform/SecretFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

QString prePushHookUrl(const QString& systemApiUrl, const QString& orgName, const QString& repoName,
                       const QString& identity)
{
    return systemApiUrl + QStringLiteral("handlePrePush/") + orgName + QLatin1Char('/') + repoName + QLatin1Char('/')
        + identity;
}

QByteArray prePushHookText(const QString& templateText, const QString& url)
{
    QString text = templateText;
    text.replace(QStringLiteral("<THEURL>"), url);
    // "\r\n" is tried before a lone "\r", so a Windows line end counts as one break and not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    // A final line break ends the last line; it does not start another one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + '\n';
    return bytes;
}

QString writePrePushHook(const QString& templatePath, const QString& repoFolder, const QString& url)
{
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + templatePath + QStringLiteral(": ") + source.errorString();
    QByteArray templateBytes = source.readAll();
    // A UTF-8 byte order mark is dropped, so the hook's first bytes are the template's own text.
    if (templateBytes.startsWith("\xEF\xBB\xBF"))
        templateBytes.remove(0, 3);

    const QString gitFolder = repoFolder + QStringLiteral(".git");
    if (!QFileInfo(gitFolder).isDir())
        return QStringLiteral("no repository at ") + repoFolder;
    const QString hooks = gitFolder + QStringLiteral("/hooks");
    // mkpath also succeeds when the hooks folder already exists.
    if (!QDir().mkpath(hooks))
        return QStringLiteral("cannot make the folder ") + hooks;

    const QString hookPath = hooks + QStringLiteral("/pre-push");
    QString error;
    if (!platform::writeFileWhole(hookPath, prePushHookText(QString::fromUtf8(templateBytes), url), &error))
        return QStringLiteral("cannot write ") + hookPath + QStringLiteral(": ") + error;
    // Equivalent to mode 0755.
    constexpr QFileDevice::Permissions executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    if (!QFile::setPermissions(hookPath, executable))
        return QStringLiteral("cannot make ") + hookPath + QStringLiteral(" executable");
    return {};
}

bool addDefaultFile(const QString& source, const QString& target)
{
    // An existing file is never overwritten.
    if (QFileInfo::exists(target))
        return false;
    (void)QFile::copy(source, target);
    return true;
}
