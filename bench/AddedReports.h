#pragma once
// Which of the files a benchmark moved in the window has reported as added, read from the fake
// service's records; each look reads only the reports that came since the one before, so that
// looking often stays cheap while thousands come in.
#include "tests/support/FakeService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <algorithm>
#include <utility>

namespace bench {

class AddedReports {
public:
    // `expected`: paths below the repository, as the reports name them.
    AddedReports(const FakeService& api, QSet<QString> expected) : api_(api), expected_(std::move(expected)) {}

    // Reads what came since the last look; true once every expected file was reported.
    bool look()
    {
        // Every look runs on the window's own thread: copying all earlier reports again at each one
        // would take that thread from the window as they pile up.
        const qsizetype all = api_.requestCount();
        const QList<RecordedRequest> reports = api_.requestsSince(read_, QStringLiteral("setUserEngagement"));
        read_ = all;
        for (const RecordedRequest& report : reports) {
            const QString type =
                QJsonDocument::fromJson(report.body).object().value(QStringLiteral("engagement_type")).toString();
            if (type.startsWith(QLatin1String("ADDED ")) && expected_.contains(type.mid(6))) {
                added_.insert(type.mid(6));
                lastNs_ = std::max(lastNs_, report.receivedNs);
            }
        }
        return added_.size() == expected_.size();
    }
    // Expected files reported so far.
    [[nodiscard]] int count() const { return int(added_.size()); }
    // When the last of them came in, on the service's clock (RecordedRequest::receivedNs).
    [[nodiscard]] qint64 lastNs() const { return lastNs_; }

private:
    const FakeService& api_;
    const QSet<QString> expected_;
    QSet<QString> added_;
    qsizetype read_ = 0;
    qint64 lastNs_ = 0;
};

} // namespace bench
