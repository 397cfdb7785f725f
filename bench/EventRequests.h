#pragma once
// The two requests a file event costs the window, the engagement check and the report, with the
// bodies it sends for an added file of the repository "repo", logged in as the window fixture logs
// in: sent straight through the service client, the reference of the benchmarks of file events.
#include "core/JsonBody.h"
#include "core/ServiceClient.h"
#include "tests/support/FakeService.h"

#include <QString>

namespace bench {

class EventRequests {
public:
    // `file`: its path below the repository.
    EventRequests(const FakeService& api, const QString& file)
        : checkUrl_(api.url(QStringLiteral("checkFileEngagement"))), reportUrl_(api.url(QStringLiteral("setUserEngagement"))),
          checkBody_(JsonBody()
                         .str(QStringLiteral("orgname"), QStringLiteral("acme"))
                         .str(QStringLiteral("username"), QStringLiteral("ann"))
                         .str(QStringLiteral("reposname"), QStringLiteral("repo"))
                         .str(QStringLiteral("filepath"), file)),
          reportBody_(JsonBody()
                          .str(QStringLiteral("orgname"), QStringLiteral("acme"))
                          .str(QStringLiteral("reposname"), QStringLiteral("repo"))
                          .str(QStringLiteral("username"), QStringLiteral("ann"))
                          .str(QStringLiteral("filepath"), file)
                          .str(QStringLiteral("engagement_type"), QStringLiteral("ADDED ") + file)
                          .str(QStringLiteral("sessionid"), QStringLiteral("s1"))
                          .str(QStringLiteral("lat"), QString())
                          .str(QStringLiteral("long"), QString())
                          .str(QStringLiteral("version"), QStringLiteral("1.0.0.0")))
    {
    }
    void check() const { (void)httpPostJson(checkUrl_, checkBody_, token()); }
    void report() const { (void)httpPostJson(reportUrl_, reportBody_, token()); }

private:
    static QString token() { return QStringLiteral("tok-1"); }

    const QString checkUrl_;
    const QString reportUrl_;
    const JsonBody checkBody_;
    const JsonBody reportBody_;
};

} // namespace bench
