#include "core/window/StartPageLoader.h"

#include "core/AppErrors.h"
#include "core/ServiceClient.h"
#include "platform/Paths.h"
#include "platform/SecretFile.h"
#include "tools/ThtmlViewHelper.h"

#include <QFile>
#include <QFileInfo>

StartPageLoader::StartPageLoader(HtmlPageView& viewer, std::function<void(const QString&)> log)
    : viewer_(viewer), log_(std::move(log))
{
}

bool StartPageLoader::showFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    viewer_.showHtml(decodeHtml(file.readAll()));
    return true;
}

void StartPageLoader::load(QString& page, const QString& cacheName)
{
    const QString localPage = platform::Paths::besideExe(QStringLiteral("duvarezi.html"));
    if (!page.startsWith(QLatin1String("http"))) {
        if (!showFile(page) && !showFile(localPage))
            throw AppError(QStringLiteral("The start page \"%1\" could not be read.").arg(localPage));
        return;
    }
    const std::optional<QByteArray> reply = fetchWebResource(page, true);
    if (!reply) {
        log_(QStringLiteral("Could not load ") + page);
        return;
    }
    const QString cache = platform::Paths::besideExe(cacheName);
    if (!reply->isEmpty() && !platform::writeFileWhole(cache, *reply)) {
        // A folder the client may not write to must not make it show an older page as this one:
        // the page shows from what arrived, and the address stays to be fetched next time.
        log_(QStringLiteral("Could not keep the page in ") + cache);
        viewer_.showHtml(decodeHtml(*reply));
        return;
    }
    page = QFileInfo::exists(cache) ? cache : localPage;
    if (!showFile(page))
        log_(QStringLiteral("Could not load ") + page);
}
