/*
 * Sends usage events to an analytics host, probes network reachability, and checks the files
 * beside the executable against a published checksum list. Each event's body is built when it is
 * made and queued; posts leave one at a time, and each post's completion callback clears the
 * sending flag and starts the next, so order is kept and no caller waits. verifyIntegrity
 * downloads the list for the running version and hashes each named file with MD5. Missing or
 * changed files are reported to the member, the service log and the system API.
 */
#include "core/UsageEvents.h"

#include "core/AppNetworkManager.h"
#include "core/Dialogs.h"
#include "core/OutsideAddresses.h"
#include "core/ServiceClient.h"
#include "core/Translations.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>

#include <deque>
#include <utility>

QString usageDistinctId(const QString& identity, const QString& dashboardUrl)
{
    QString place = dashboardUrl;
    place.remove(QStringLiteral("https://"));
    place.remove(QStringLiteral("/qlogin.html"));
    return (identity.isEmpty() ? QStringLiteral("beforelogin") : identity) + QLatin1Char('_') + place;
}

JsonBody usageEventBody(const QString& apiKey, const QString& eventName, const QString& distinctId,
                        const QString& helpPage, const QString& versionText)
{
    // help_page, app_version and a fixed platform value sit nested under "properties".
    return JsonBody()
        .str(QStringLiteral("api_key"), apiKey)
        .str(QStringLiteral("event"), eventName)
        .str(QStringLiteral("distinct_id"), distinctId)
        .obj(QStringLiteral("properties"), JsonBody()
                                               .str(QStringLiteral("help_page"), helpPage)
                                               .str(QStringLiteral("app_version"), versionText)
                                               .str(QStringLiteral("platform"), QStringLiteral("linux")));
}

namespace {

// Usage events leave one after another, in the order they were made, and nothing waits for them: an
// analytics host that is slow or silent delays no start-up, login or help page.
struct UsageQueue {
    // Each entry pairs the target URL with the body made when the event happened.
    std::deque<std::pair<QString, JsonBody>> waiting;
    // True from a post's start until its completion callback runs; while it is set, no second post
    // starts.
    bool sending = false;
};

UsageQueue& usageQueue()
{
    static UsageQueue queue;
    return queue;
}

void sendNextUsageEvent()
{
    UsageQueue& queue = usageQueue();
    // Returning while a post is in flight is what makes the queue send one event at a time; the
    // completion callback resumes it.
    if (queue.sending || queue.waiting.empty())
        return;
    const auto [url, body] = std::move(queue.waiting.front());
    queue.waiting.pop_front();
    queue.sending = true;
    // The callback ignores the post's outcome and only releases the queue for the next event.
    serviceClient().postJsonLater(url, body, QString(), [] {
        usageQueue().sending = false;
        sendNextUsageEvent();
    });
}

} // namespace

bool usageEventsPending()
{
    // A post still in flight counts as pending even when nothing else waits.
    return usageQueue().sending || !usageQueue().waiting.empty();
}

void sendUsageEvent(const QString& helpPage, const QString& eventName)
{
    const ServiceHost& host = serviceClient().host();
    const OutsideAddresses& outside = outsideAddresses();
    // Made now, so the event says what was true when it happened.
    usageQueue().waiting.emplace_back(outside.analyticsHost + QStringLiteral("/e/"),
                                      usageEventBody(outside.analyticsKey, eventName,
                                                     usageDistinctId(host.identity(), host.settings().dashboardUrl),
                                                     helpPage, host.session().versionText));
    sendNextUsageEvent();
}

void probeConnectivity()
{
    // The manager is kept across calls; the QPointer turns null if it is deleted, and a new one is
    // made on the next call.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = newAppNetworkManager();
    QNetworkRequest request{QUrl(outsideAddresses().probeUrl)};
    // Redirects are not followed, and the transfer is abandoned after 5000 ms without data.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(5000);
    QNetworkReply* reply = manager->get(request);
    // The reply's content is never read; it is only deleted once it finishes.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

QList<IntegrityEntry> parseIntegrityList(const QString& text)
{
    QList<IntegrityEntry> entries;
    QString body = text;
    // A leading U+FEFF is dropped so the first line's name does not start with it.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // CRLF, CR and LF all end a line.
    const QStringList lines = body.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Only the sum is trimmed: the line " a.dll = 9f" gives the name " a.dll " and the sum
        // "9f". Lines whose name or sum is empty are skipped.
        IntegrityEntry entry{line.left(eq), line.mid(eq + 1).trimmed()};
        if (!entry.name.isEmpty() && !entry.sum.isEmpty())
            entries.append(entry);
    }
    return entries;
}

QString getFileMD5(const QString& path)
{
    QFile file(path);
    // An empty result never equals a listed sum, since parseIntegrityList keeps no entry with an
    // empty sum.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    char block[4096];
    for (;;) {
        // A read error (-1) discards the partial hash and returns empty, which counts the file as
        // changed.
        const qint64 n = file.read(block, sizeof block);
        if (n < 0)
            return QString();
        if (n == 0)
            break;
        md5.addData(QByteArrayView(block, n));
    }
    // toHex() gives lowercase hex, and the comparison with the listed sum is case-sensitive.
    return QString::fromLatin1(md5.result().toHex());
}

void verifyIntegrity()
{
    const ServiceHost& host = serviceClient().host();
    const QString list = httpGetJson(outsideAddresses().productSite + QStringLiteral("/gb_checksums")
                                         + host.session().versionText + QStringLiteral(".txt"),
                                     QString());
    // An empty answer means the list could not be fetched; no file is checked then.
    if (list.isEmpty()) {
        serviceLog(QStringLiteral("Could not load integrity check. If this happens repeatedly, please "
                                  "contact the support of DuvArezi."));
        return;
    }
    QStringList report;
    QString failedNames;
    for (const IntegrityEntry& entry : parseIntegrityList(list)) {
        const QString path = platform::Paths::besideExe(entry.name);
        if (!QFileInfo::exists(path)) {
            showMsg(trFmt(QStringLiteral("msg021"), {entry.name}));
            serviceLog(entry.name + QStringLiteral(" is MISSING! This is serious. Some functions will NOT work."));
            // failedNames collects every missing or changed name, each followed by a comma, for
            // example "a.dll,b.exe,".
            failedNames += entry.name + QLatin1Char(',');
            continue;
        }
        // A file that cannot be read (or a folder by that name) counts as changed.
        if (getFileMD5(path) == entry.sum) {
            report.append(entry.name + QStringLiteral("'s integrity is ok"));
        } else {
            report.append(entry.name + QStringLiteral("'s integrity is NOT ok"));
            failedNames += entry.name + QLatin1Char(',');
        }
    }
    // When every listed file is present and matches, nothing is logged or shown.
    if (failedNames.isEmpty())
        return;
    if (!report.isEmpty())
        serviceLog(report.join(QLatin1Char('\n')));
    showMsg(::tr(QStringLiteral("msg023")));
    // The comma list and the member's identity go to the "unintg" call of the system API, sent
    // with the session's pb token.
    httpGetJson(apiUrl(host.settings().systemApiUrl, QStringLiteral("unintg"), {failedNames, host.identity()}),
                host.session().pbToken);
}
