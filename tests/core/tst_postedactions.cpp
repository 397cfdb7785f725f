// What the web application posts: reading the name=value lines, the checks on the values that
// reach scripts and files, the four actions, and who may post at all.
#include "core/LocalServerPolicy.h"
#include "core/PostedActions.h"
#include "core/Translations.h"
#include "tests/support/ShippedEnglish.h"

#include <QTest>

namespace {

// Records every effect as one line, in order.
class RecordingTarget final : public PostedActionTarget {
public:
    void logLine(const QString& line) override { effects << QStringLiteral("log ") + line; }
    void appendToSessionFile(const QString& text) override { effects << QStringLiteral("session ") + text; }
    void setPosition(const QString& latitude, const QString& longitude) override
    {
        effects << QStringLiteral("position ") + latitude + QLatin1Char(' ') + longitude;
    }
    void forgetPulledRepo(const QString& repo) override { effects << QStringLiteral("forget ") + repo; }
    bool buildScriptExists() override { return scriptExists; }
    int runBuildScript(const QString& repo) override
    {
        effects << QStringLiteral("run ") + repo;
        return runResult;
    }
    void showMessage(const QString& text) override { effects << QStringLiteral("msg ") + text; }
    void requestLoginErrorNotice() override { effects << QStringLiteral("loginerror"); }
    void requestSaasHelpPage(const QString& topic) override { effects << QStringLiteral("help ") + topic; }

    QStringList effects;
    bool scriptExists = true;
    int runResult = 33;
};

} // namespace

class TestPostedActions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void postedValueLines_data();
    void postedValueLines();
    void repoNames_data();
    void repoNames();
    void coordinates_data();
    void coordinates();
    void actions_data();
    void actions();
    void positionRange_data();
    void positionRange();

    void origins_data();
    void origins();
    void hosts_data();
    void hosts();

private:
    std::unique_ptr<ShippedEnglish> english_;
};

void TestPostedActions::init()
{
    english_ = std::make_unique<ShippedEnglish>();
    QVERIFY(english_->loaded());
}

void TestPostedActions::cleanup()
{
    english_.reset();
}

void TestPostedActions::postedValueLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("CR LF") << "action=pushed\r\nRepo=alpha\r\nMsg=done" << "Repo" << "alpha";
    QTest::newRow("LF") << "action=pushed\nRepo=alpha" << "repo" << "alpha";
    QTest::newRow("CR") << "action=pushed\rRepo=alpha" << "REPO" << "alpha";
    QTest::newRow("first line wins") << "Repo=one\nrepo=two" << "Repo" << "one";
    QTest::newRow("value after the first =") << "Msg=a=b=c" << "Msg" << "a=b=c";
    QTest::newRow("value not trimmed") << "Msg=  spaced  \n" << "Msg" << "  spaced  ";
    QTest::newRow("name not trimmed") << " Msg=x" << "Msg" << "";
    QTest::newRow("missing") << "action=pushed" << "Repo" << "";
    QTest::newRow("line without =") << "Repo\nRepo=x" << "Repo" << "x";
    QTest::newRow("empty value") << "Repo=\nRepo=x" << "Repo" << "";
}

void TestPostedActions::postedValueLines()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(PostedValue(text).value(name), expected);
}

void TestPostedActions::repoNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("letters") << "alpha" << true;
    QTest::newRow("all allowed") << "My_Repo-2.web" << true;
    QTest::newRow("100 characters") << QString(100, QLatin1Char('a')) << true;
    QTest::newRow("101 characters") << QString(101, QLatin1Char('a')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("shell") << "a;rm -rf" << false;
    QTest::newRow("substitution") << "$(id)" << false;
    QTest::newRow("blank") << "my repo" << false;
    QTest::newRow("slash") << "../etc" << false;
    QTest::newRow("option") << "-rf" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("three dots") << "..." << false;
    QTest::newRow("many dots") << QString(100, QLatin1Char('.')) << false;
    QTest::newRow("dots around a name") << "..a.." << true;
    QTest::newRow("line break") << "alpha\n" << false;
    QTest::newRow("non-ASCII letter") << QStringLiteral("r\u00e9po") << false;
}

void TestPostedActions::repoNames()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(isPlainRepoName(name), plain);
}

void TestPostedActions::coordinates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("fraction") << "12.9" << true;
    QTest::newRow("negative") << "-77.6021" << true;
    QTest::newRow("whole") << "180" << true;
    QTest::newRow("four digits") << "1000" << false;
    QTest::newRow("comma") << "12,9" << false;
    QTest::newRow("exponent") << "1e5" << false;
    QTest::newRow("trailing dot") << "12." << false;
    QTest::newRow("blank") << " 12.9" << false;
    QTest::newRow("text after") << "12.9;x" << false;
    QTest::newRow("line break after") << "12.9\n" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << false;
}

void TestPostedActions::coordinates()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QCOMPARE(isDecimalCoordinate(text), accepted);
}

void TestPostedActions::actions_data()
{
    QTest::addColumn<QString>("posted");
    QTest::addColumn<bool>("scriptExists");
    QTest::addColumn<int>("runResult");
    QTest::addColumn<QStringList>("effects");

    const QString msg099 = QStringLiteral("msg The build script for the pushed repository could not be started (result %1).");

    QTest::newRow("setlatlong") << "action=setlatlong\r\nLat=12.9\r\nLong=77.6" << true << 33
                                << QStringList{"session ,12.9,77.6", "position 12.9 77.6"};
    QTest::newRow("setlatlong, names in any case") << "ACTION=setlatlong\nlat=-1.5\nLONG=2" << true << 33
                                                   << QStringList{"session ,-1.5,2", "position -1.5 2"};
    QTest::newRow("setlatlong in capitals") << "action=SETLATLONG\nLat=1\nLong=2" << true << 33 << QStringList{};
    QTest::newRow("setlatlong, not a number")
        << "action=setlatlong\nLat=12.9,99\nLong=77.6" << true << 33
        << QStringList{"log A position that is not a pair of decimal numbers was ignored"};
    QTest::newRow("setlatlong, missing Long")
        << "action=setlatlong\nLat=12.9" << true << 33
        << QStringList{"log A position that is not a pair of decimal numbers was ignored"};
    QTest::newRow("pushed") << "action=pushed\nRepo=alpha\nMsg=Ann pushed alpha" << true << 33
                            << QStringList{"log Ann pushed alpha", "forget alpha",
                                           "log Attempting to run build.sh for alpha", "run alpha"};
    QTest::newRow("pushed, no build script") << "action=pushed\nRepo=alpha\nMsg=done" << false << 33
                                             << QStringList{"log done", "forget alpha"};
    QTest::newRow("pushed, no message") << "action=pushed\nRepo=alpha" << false << 33
                                        << QStringList{"log ", "forget alpha"};
    QTest::newRow("pushed, hostile repository")
        << "action=pushed\nRepo=a;rm -rf ~\nMsg=x" << true << 33
        << QStringList{"log x", "forget a;rm -rf ~", "log build.sh was not run: \"a;rm -rf ~\" is not a plain repository name"};
    QTest::newRow("pushed, script cannot start")
        << "action=pushed\nRepo=alpha\nMsg=x" << true << 2
        << QStringList{"log x", "forget alpha", "log Attempting to run build.sh for alpha", "run alpha", msg099.arg(2)};
    QTest::newRow("pushed, script not readable")
        << "action=pushed\nRepo=alpha\nMsg=x" << true << 5
        << QStringList{"log x", "forget alpha", "log Attempting to run build.sh for alpha", "run alpha", msg099.arg(5)};
    QTest::newRow("LOGINERROR") << "action=LOGINERROR" << true << 33 << QStringList{"loginerror"};
    QTest::newRow("loginerror in small letters") << "action=loginerror" << true << 33 << QStringList{};
    QTest::newRow("help") << "action=help:gitpush" << true << 33 << QStringList{"help gitpush"};
    QTest::newRow("help, every marker removed") << "action=xhelp:githelp:push" << true << 33
                                                << QStringList{"help xgitpush"};
    // The topic becomes a path on the help site, followed by the export marker.
    const QString notATopic = QStringLiteral("log A help page was not opened: \"%1\" is not a help topic");
    QTest::newRow("help, up the help site") << "action=help:../../x#" << true << 33 << QStringList{notATopic.arg("../../x#")};
    QTest::newRow("help, another path") << "action=help:wiki/start" << true << 33 << QStringList{notATopic.arg("wiki/start")};
    QTest::newRow("help, a backslash") << "action=help:wiki\\start" << true << 33 << QStringList{notATopic.arg("wiki\\start")};
    QTest::newRow("help, a query of its own") << "action=help:start?do=edit" << true << 33
                                              << QStringList{notATopic.arg("start?do=edit")};
    QTest::newRow("help, a blank (once a marker is removed)") << "action=xhelp:git help:push" << true << 33
                                                              << QStringList{notATopic.arg("xgit push")};
    QTest::newRow("help, no topic") << "action=help:" << true << 33 << QStringList{notATopic.arg("")};
    QTest::newRow("unknown action") << "action=dance" << true << 33 << QStringList{};
    QTest::newRow("no action") << "Repo=alpha" << true << 33 << QStringList{};
    QTest::newRow("empty") << "" << true << 33 << QStringList{};
}

void TestPostedActions::actions()
{
    QFETCH(QString, posted);
    QFETCH(bool, scriptExists);
    QFETCH(int, runResult);
    QFETCH(QStringList, effects);

    RecordingTarget target;
    target.scriptExists = scriptExists;
    target.runResult = runResult;
    processPostedValue(posted, target);
    QCOMPARE(target.effects, effects);
}

void TestPostedActions::positionRange_data()
{
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lng");
    QTest::addColumn<bool>("kept");

    QTest::newRow("ordinary") << "12.9" << "77.6" << true;
    QTest::newRow("poles and date line") << "-90" << "180" << true;
    QTest::newRow("edges with fraction zero") << "90.000" << "-180.0" << true;
    QTest::newRow("latitude past the pole") << "90.0001" << "0" << false;
    QTest::newRow("latitude far south") << "-91" << "0" << false;
    QTest::newRow("longitude past the date line") << "0" << "180.5" << false;
    QTest::newRow("longitude far west") << "0" << "-999" << false;
    QTest::newRow("swapped") << "120" << "45" << false;
}

void TestPostedActions::positionRange()
{
    QFETCH(QString, lat);
    QFETCH(QString, lng);
    QFETCH(bool, kept);
    QCOMPARE(isLatitude(lat) && isLongitude(lng), kept);
    RecordingTarget target;
    processPostedValue(QStringLiteral("action=setlatlong\nLat=") + lat + QStringLiteral("\nLong=") + lng, target);
    if (kept)
        QCOMPARE(target.effects, (QStringList{QStringLiteral("session ,") + lat + QLatin1Char(',') + lng,
                                               QStringLiteral("position ") + lat + QLatin1Char(' ') + lng}));
    else
        QCOMPARE(target.effects, QStringList{QStringLiteral(
                                     "log A position outside latitude -90..90 or longitude -180..180 was ignored")});
}

void TestPostedActions::origins_data()
{
    QTest::addColumn<QByteArray>("origin");
    QTest::addColumn<bool>("allowed");

    // Allowed sites: the dashboard, the API, the help wiki and a SaaS help site on its own port.
    QTest::newRow("dashboard") << QByteArray("https://app.test") << true;
    QTest::newRow("API host") << QByteArray("https://api.test") << true;
    QTest::newRow("help") << QByteArray("https://help.test") << true;
    QTest::newRow("SaaS help with port") << QByteArray("https://help.test:8443") << true;
    QTest::newRow("upper-case host") << QByteArray("https://APP.test") << true;
    QTest::newRow("other scheme") << QByteArray("http://app.test") << false;
    QTest::newRow("other port") << QByteArray("https://app.test:444") << false;
    QTest::newRow("sub-domain") << QByteArray("https://evil.app.test") << false;
    QTest::newRow("suffix") << QByteArray("https://app.test.evil.example") << false;
    QTest::newRow("foreign") << QByteArray("https://evil.example") << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("with path") << QByteArray("https://app.test/dashboard.html") << false;
    QTest::newRow("user information") << QByteArray("https://x@app.test") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestPostedActions::origins()
{
    QFETCH(QByteArray, origin);
    QFETCH(bool, allowed);

    LocalServerPolicy policy;
    policy.setAllowedSites({QStringLiteral("https://app.test/dashboard.html"), QStringLiteral("https://api.test:443/v1/api/"),
                            QStringLiteral("https://help.test/"), QStringLiteral("https://help.test:8443/saas/"),
                            QStringLiteral("not a url"), QString()});
    QCOMPARE(policy.allowedOrigins(),
             (QStringList{"https://app.test", "https://api.test", "https://help.test", "https://help.test:8443"}));
    QCOMPARE(policy.originAllowed(origin), allowed);
}

void TestPostedActions::hosts_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("loopback") << QByteArray("127.0.0.1:9919") << true;
    QTest::newRow("localhost") << QByteArray("localhost:9919") << true;
    QTest::newRow("localhost in capitals") << QByteArray("LocalHost:9919") << true;
    QTest::newRow("rebinding name") << QByteArray("evil.example:9919") << false;
    QTest::newRow("other port") << QByteArray("127.0.0.1:9920") << false;
    QTest::newRow("no port") << QByteArray("127.0.0.1") << false;
    QTest::newRow("other loopback") << QByteArray("127.0.0.2:9919") << false;
    QTest::newRow("name ending in localhost") << QByteArray("evillocalhost:9919") << false;
    QTest::newRow("missing") << QByteArray() << false;
}

void TestPostedActions::hosts()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, allowed);

    LocalServerPolicy policy;
    policy.setPort(9919);
    QCOMPARE(policy.hostAllowed(host), allowed);
}

QTEST_GUILESS_MAIN(TestPostedActions)
#include "tst_postedactions.moc"
