/*
 * Finds the repository a path lies in and checks the files around it: the Git configuration for a
 * renamed working folder, the pre-push hook for the session's organisation, an ignore file, and
 * the known SSH hosts. Repository files are read through repoFileCache. RepoModel remembers the
 * root of the repository it found last, and checkPrePushHook works on that root, so findRepoOfPath
 * has to run before it. Logging and remembering the organisation go through callbacks that are
 * called only when set.
 */
#include "git/RepoModel.h"

#include "core/AppErrors.h"
#include "core/Dialogs.h"
#include "core/Session.h"
#include "core/Translations.h"
#include "git/IgnoreList.h"
#include "git/Regex.h"
#include "git/RepoFileCache.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace {

bool isFolder(const QString& path)
{
    return QFileInfo(path).isDir();
}

// Hashed entries hide the host names from a text search; ssh-keygen hashes the name and compares.
bool sshKeygenFindsHost(const QString& host, const QString& knownHosts)
{
    const QString keygen = QStandardPaths::findExecutable(QStringLiteral("ssh-keygen"));
    if (keygen.isEmpty())
        return false;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(keygen, {QStringLiteral("-F"), host, QStringLiteral("-f"), knownHosts});
    // Each wait is capped at 5 s; an ssh-keygen that hangs is killed and counts as not found.
    if (!process.waitForStarted(5000))
        return false;
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    // A zero exit means ssh-keygen found the host; a crash counts as not found.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A "url = ..." line of a Git configuration whose value ends in "/<name>".
bool configHasUrlEndingIn(const QString& configText, const QString& name)
{
    const QString tail = QLatin1Char('/') + name;
    const QStringList lines = configText.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // "  url = git@host:org/proj.git" gives the key "url" and the value
        // "git@host:org/proj.git"; lines without "=" or with another key are passed over.
        if (eq < 0 || line.left(eq).trimmed() != QLatin1String("url"))
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // Trailing slashes go first, so ".../proj/" still ends in "/proj".
        while (value.endsWith(QLatin1Char('/')))
            value.chop(1);
        if (value.endsWith(tail))
            return true;
    }
    return false;
}

} // namespace

QString asciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        // Only A to Z are lowered; every other character stays as it is.
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

RepoLocation locateRepo(const QString& path)
{
    // For "/home/u/repos/proj/src/a.txt" with a "/home/u/repos/proj/.git" folder: name "proj",
    // root "/home/u/repos/proj", below "src/a.txt", folder the root plus "/". The walk goes from
    // the top down, so an outer repository wins over one nested in it.
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // The file-system root itself is not asked: a repository there would have no name.
    QString current = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            current += QLatin1Char('/');
        current += names.at(i);
        if (!isFolder(current + QStringLiteral("/.git")) && !isFolder(current + QStringLiteral("/.stfolder")))
            continue;
        RepoLocation hit;
        hit.name = names.at(i);
        hit.root = current;
        hit.below = names.mid(i + 1).join(QLatin1Char('/'));
        hit.folder = current + QLatin1Char('/');
        return hit;
    }
    return {};
}

bool repoFolderLooksRenamed(const QString& gitFolder, const QString& name)
{
    const std::optional<QString> text = repoFileCache().read(gitFolder + QStringLiteral("/config"));
    if (!text)
        return false;
    // A clone from an address without ".git" names the repository only in its URL.
    return !text->contains(name + QStringLiteral(".git")) && !configHasUrlEndingIn(*text, name);
}

bool checkPrePushHookAt(const QString& repoRoot, const QString& orgName, QString& lastHookOrg, bool tell,
                        const std::function<void()>& saveOrgNames)
{
    const std::optional<QString> hookText = repoFileCache().read(repoRoot + QStringLiteral("/.git/hooks/pre-push"));
    // A repository without a pre-push hook passes.
    if (!hookText)
        return true;
    const QString& hook = *hookText;
    // The final "/" keeps "acme" from matching a hook of "acme2".
    if (!hook.contains(QStringLiteral("handlePrePush/") + orgName + QLatin1Char('/'))) {
        if (tell) {
            // A hook holding "/handlePrePush/acme/" gives "acme" for msg018a; with no such part
            // msg018b is shown without it.
            QString found = regexCapture(hook, QStringLiteral("/handlePrePush/"));
            if (!found.isEmpty())
                found = trFmt(QStringLiteral("msg018a"), {found});
            showMsg(trFmt(QStringLiteral("msg018b"), {repoRoot, orgName, found}));
        }
        return false;
    }
    // The organisation is saved only when it differs from the last one that passed, so repeated
    // checks of the same one save once.
    if (orgName != lastHookOrg) {
        if (saveOrgNames)
            saveOrgNames();
        lastHookOrg = orgName;
    }
    return true;
}

RepoLocation RepoModel::findRepoOfPath(const QString& path)
{
    const RepoLocation hit = locateRepo(path);
    if (!hit.found())
        return {};
    // The warning is logged on every lookup of such a repository, not once.
    if (repoFolderLooksRenamed(hit.root + QStringLiteral("/.git"), hit.name) && log_)
        log_(QStringLiteral("WARNING: The Repository working folder was renamed. This can cause errors!"));
    lastRepoRoot_ = hit.root;
    return hit;
}

bool RepoModel::checkPrePushHook(bool tell)
{
    return checkPrePushHookAt(lastRepoRoot_, session_.orgName, session_.lastHookOrg, tell, [this] {
        if (rememberOrgName_)
            rememberOrgName_(session_.orgName);
    });
}

bool RepoModel::matchesIgnoreFile(const QString& name, const QString& ignoreFile)
{
    std::optional<QStringList> lines = readIgnoreFile(ignoreFile);
    if (!lines)
        return false;
    session_.ignoreLines = std::move(*lines);
    return matchesIgnoreLines(name, session_.ignoreLines, [&](const QString& line, const QString& reason) {
        const QString key = ignoreFile + QLatin1Char('\n') + line;
        if (session_.reportedIgnorePatterns.contains(key))
            return;
        session_.reportedIgnorePatterns.insert(key);
        if (log_)
            log_(QStringLiteral("The ignore file %1 has a line that is not a usable pattern and is passed over: %2 (%3)")
                     .arg(ignoreFile, line, reason));
    });
}

QString regexCapture(const QString& text, const QString& prefix)
{
    // The prefix is pasted into the pattern unescaped, so its characters count as pattern syntax;
    // the match is unanchored and captures up to the next "/".
    const QRegularExpression rx = compileRegex(prefix + QStringLiteral("([^/]+)/"));
    const QRegularExpressionMatch match = rx.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString getRepoNameFromUrl(const QString& url)
{
    const qsizetype slash = url.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    return url.mid(slash + 1).remove(QStringLiteral(".git"));
}

QString getHostFromUrl(const QString& url)
{
    static const QRegularExpression rx = compileRegex(QStringLiteral("^https?://([^/]+)"));
    const QRegularExpressionMatch match = rx.match(url);
    return match.hasMatch() ? match.captured(1) : QString();
}

bool isHostInKnownHosts(const QString& host)
{
    if (host.isEmpty())
        return false;
    const QString profile = platform::Paths::profileDir();
    if (profile.isEmpty())
        return false;
    const QString knownHosts = profile + QStringLiteral(".ssh/known_hosts");
    if (!QFileInfo::exists(knownHosts))
        return false;
    const QString wanted = asciiLower(host);
    try {
        // A text search of the whole file, without regard to ASCII case, settles plain entries
        // without starting a process; a file that cannot be read is false with no call to
        // ssh-keygen.
        if (asciiLower(readRepoFile(knownHosts)).contains(wanted))
            return true;
    } catch (const AppError&) {
        return false;
    }
    // ssh stores host names in lower case before hashing them.
    return sshKeygenFindsHost(wanted, knownHosts);
}

int countSubfolders(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    int count = 0;
    // Hidden and system folders are listed too, and only a leading dot counts a folder out.
    const auto entries = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (!entry.fileName().startsWith(QLatin1Char('.')))
            ++count;
    }
    return count;
}

bool isInsideGitWorkingFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    // The walk is textual, so folders that do not exist (any more) are passed through too.
    QString current = QDir::cleanPath(QDir(folder).absolutePath());
    for (;;) {
        const QString sep = current.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
        if (isFolder(current + sep + QStringLiteral(".git")))
            return true;
        if (current == QLatin1String("/"))
            return false;
        const qsizetype slash = current.lastIndexOf(QLatin1Char('/'));
        // A slash at index 0, as in "/a", leaves the root "/" for the last check.
        current = slash <= 0 ? QStringLiteral("/") : current.left(slash);
    }
}

bool startsWithIgnoreCase(const QString& prefix, const QString& text)
{
    // The prefix comes first; both sides are compared upper-cased.
    return text.left(prefix.size()).toUpper() == prefix.toUpper();
}

void refreshShellFolder(const QString&) {}
