/*
 * Saves the Manage page's reports: a repository's sessions report and a hashtag analysis, both
 * fetched from the service and written as CSV files. A reply is written in UTF-8 with each line
 * ended by CRLF, whatever breaks it came with. The hashtag file's lines are joined into one comma
 * list before they are sent. A reply containing "rror:" is translated, logged and shown instead of
 * saved, and an empty reply writes nothing.
 */
#include "admin/Reports.h"

#include "core/Dialogs.h"
#include "core/Translations.h"
#include "core/UserFiles.h"
#include "platform/Paths.h"
#include "platform/SecretFile.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& lineBreak()
{
    // CRLF comes before the lone CR, so a CRLF counts as one break, not two.
    static const QRegularExpression rx(QStringLiteral("\r\n|\r|\n"));
    return rx;
}

const QStringList csvFilters{QStringLiteral("CSV file (*.csv)"), QStringLiteral("Any file (*)")};

} // namespace

QByteArray reportFileBytes(const QString& report)
{
    if (report.isEmpty())
        return {};
    // "a\nb\n" splits into "a", "b" and ""; the trailing empty part is dropped, giving
    // "a\r\nb\r\n". Only one is dropped, so blank lines before the end are kept.
    QStringList lines = report.split(lineBreak());
    if (lines.last().isEmpty())
        lines.removeLast();
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

bool writeReportFile(const QString& path, const QString& report, QString& error)
{
    const QByteArray bytes = reportFileBytes(report);
    return platform::writeFileWhole(path, bytes, &error);
}

QString hashtagList(const QString& fileText)
{
    QString list;
    for (const QString& raw : fileText.split(lineBreak())) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // A comma is added only when the list does not already end with one: lines "a," and " b "
        // give "a,b", not "a,,b".
        if (!list.isEmpty() && !list.endsWith(QLatin1Char(',')))
            list += QLatin1Char(',');
        list += line;
    }
    return list;
}

QString repoNameOfEntry(const QString& entry)
{
    static const QRegularExpression separator(QStringLiteral("[\\\\/:]"));
    // The text after the last backslash, slash or colon; with none, lastIndexOf gives -1 and the
    // whole entry is kept, so "org/repo" gives "repo".
    return entry.mid(entry.lastIndexOf(separator) + 1);
}

bool Reports::refusedBy(const QString& reply)
{
    // True tells the caller to stop; the translated message is both logged and shown.
    if (!reply.contains(QLatin1String("rror:")))
        return false;
    const QString message = translateServerMsg(reply);
    context_.log(message);
    showMsg(message);
    return true;
}

void Reports::saveSessionsReport()
{
    const Session& session = context_.session();
    if (session.orgName.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    // An empty name, from no selection or an entry ending in a separator, leads to the query.
    QString repo = repoNameOfEntry(context_.selectedRepoEntry());
    if (repo.isEmpty()) {
        const std::optional<QString> typed =
            dialogs().inputQuery(::tr(QStringLiteral("msg132")), ::tr(QStringLiteral("msg132a")), QString());
        if (!typed || typed->trimmed().isEmpty()) {
            showMsg(::tr(QStringLiteral("msg114")));
            return;
        }
        repo = typed->trimmed();
    }
    // This catches an organisation name made only of spaces, which the isEmpty test above lets
    // through.
    if (session.orgName.trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    // The file is chosen before the request, so Cancel sends nothing to the service.
    const std::optional<QString> path = dialogs().saveFileName(
        {QStringLiteral("SaveDialog2"), QString(), platform::Paths::exeDir(), QStringLiteral("csv"), csvFilters});
    if (!path)
        return;

    const QString reply =
        context_.post(context_.apiUrl(QStringLiteral("getReposSessions")),
                      JsonBody().str(QStringLiteral("orgname"), session.orgName).str(QStringLiteral("reposname"), repo),
                      session.pbToken);
    if (refusedBy(reply))
        return;
    // No reply is a failed request (already logged), not an empty report: the file the member
    // agreed to replace stays as it was.
    if (reply.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg117")));
        return;
    }
    QString error;
    if (!writeReportFile(*path, reply, error)) {
        context_.log(QStringLiteral("Could not write ") + *path + QStringLiteral(": ") + error);
        showMsg(::tr(QStringLiteral("msg117")));
        return;
    }
    showMsg(trFmt(QStringLiteral("msg115"), {*path}));
}

void Reports::saveHashtagReport()
{
    const Session& session = context_.session();
    if (session.orgName.isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }
    const std::optional<QString> source = dialogs().openFileName(
        {QStringLiteral("OpenDialog1"), QStringLiteral("Open file that has comma-delimited list of hashtags (without #)"),
         QString(), QStringLiteral("txt"), {QStringLiteral("Text file (*.txt)"), QStringLiteral("Any file (*)")}});
    if (!source)
        return;
    // A file that cannot be read ends here through the application's error handler, which names it.
    const QString text = readFileToString(*source);
    // A blank file or one containing '#' is refused before anything is sent.
    if (text.trimmed().isEmpty() || text.contains(QLatin1Char('#'))) {
        showMsg(::tr(QStringLiteral("msg092")));
        return;
    }
    const QString hashtags = hashtagList(text);
    if (session.orgName.trimmed().isEmpty()) {
        showMsg(::tr(QStringLiteral("msg148")));
        return;
    }

    const QString reply =
        context_.post(context_.apiUrl(QStringLiteral("reportOnHashTags")),
                      JsonBody().str(QStringLiteral("hashtags"), hashtags).str(QStringLiteral("orgname"), session.orgName),
                      session.pbToken);
    if (refusedBy(reply))
        return;
    if (reply.isEmpty()) {
        context_.log(QStringLiteral("The hashtag analysis of ") + session.orgName + QStringLiteral(" came back empty"));
        showMsg(::tr(QStringLiteral("msg640")));
        return;
    }
    // Shown before asking where to save; Cancel in the save dialog discards the reply.
    showMsg(::tr(QStringLiteral("msg093")));
    const std::optional<QString> target = dialogs().saveFileName(
        {QStringLiteral("SaveDialog3"), QStringLiteral("Enter file name to save the Hashtag Analysis CSV file"), QString(),
         QStringLiteral("csv"), csvFilters});
    if (!target)
        return;
    QString error;
    if (!writeReportFile(*target, reply, error)) {
        context_.log(QStringLiteral("Could not write ") + *target + QStringLiteral(": ") + error);
        showMsg(::tr(QStringLiteral("msg094")));
    }
}
