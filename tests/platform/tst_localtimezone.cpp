// The time zone named for the C library at start: named only when the environment names none,
// and local times read as the machine's `date` reads them, before and after.
#include "platform/LocalTimeZone.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDateTime>
#include <QProcess>
#include <QTest>

#include <ctime>
#include <optional>

namespace {
// Instants in winter and summer, and one on a day many zones move their clocks.
const QList<qint64> instants{1767225600, 1782864000, 1774746000};

// What `date` prints as the offset from UTC at `instant`, with TZ as given (nullopt: unset).
QString dateOffset(qint64 instant, const std::optional<QByteArray>& tz)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("TZ"));
    if (tz)
        environment.insert(QStringLiteral("TZ"), QString::fromUtf8(*tz));
    QProcess date;
    date.setProcessEnvironment(environment);
    date.start(QStringLiteral("date"), {QStringLiteral("-d"), QStringLiteral("@%1").arg(instant), QStringLiteral("+%z")});
    if (!date.waitForFinished(10000) || date.exitCode() != 0)
        return QStringLiteral("date failed: ") + QString::fromLocal8Bit(date.readAllStandardError());
    return QString::fromLatin1(date.readAllStandardOutput()).trimmed();
}

// The same offset as this process reads it, through the C library and through Qt.
QString ownOffset(qint64 instant)
{
    const time_t at = time_t(instant);
    tm local{};
    if (localtime_r(&at, &local) == nullptr)
        return QStringLiteral("localtime_r failed");
    const long minutes = local.tm_gmtoff / 60;
    const QString c = QStringLiteral("%1%2%3")
                          .arg(minutes < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                          .arg(qAbs(minutes) / 60, 2, 10, QLatin1Char('0'))
                          .arg(qAbs(minutes) % 60, 2, 10, QLatin1Char('0'));
    const int qtSeconds = QDateTime::fromSecsSinceEpoch(instant).offsetFromUtc();
    if (qtSeconds != local.tm_gmtoff)
        return c + QStringLiteral(" but Qt says %1 s").arg(qtSeconds);
    return c;
}
} // namespace

class TestLocalTimeZone : public QObject {
    Q_OBJECT

private slots:
    void namedOnlyWhenUnset_data();
    void namedOnlyWhenUnset();
};

void TestLocalTimeZone::namedOnlyWhenUnset_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("unset: the machine's zone file") << false << QByteArray() << QByteArray(":/etc/localtime");
    QTest::newRow("empty (UTC) stays empty") << true << QByteArray("") << QByteArray("");
    QTest::newRow("a zone name stays") << true << QByteArray("Asia/Tokyo") << QByteArray("Asia/Tokyo");
    QTest::newRow("a zone file stays") << true << QByteArray(":/usr/share/zoneinfo/America/New_York")
                                       << QByteArray(":/usr/share/zoneinfo/America/New_York");
    QTest::newRow("a rule stays") << true << QByteArray("EST5EDT,M3.2.0,M11.1.0") << QByteArray("EST5EDT,M3.2.0,M11.1.0");
}

void TestLocalTimeZone::namedOnlyWhenUnset()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    ScopedEnvironment environment;
    if (set)
        environment.set("TZ", before);
    else
        environment.unset("TZ");
    tzset();
    const std::optional<QByteArray> original = set ? std::optional<QByteArray>(before) : std::nullopt;

    platform::pinLocalTimeZone();

    QVERIFY(qEnvironmentVariableIsSet("TZ"));
    QCOMPARE(qgetenv("TZ"), after);
    for (const qint64 instant : instants)
        QCOMPARE(ownOffset(instant), dateOffset(instant, original));
    // Asked again, nothing changes.
    platform::pinLocalTimeZone();
    QCOMPARE(qgetenv("TZ"), after);
    environment.restore();
    tzset();
}

QTEST_GUILESS_MAIN(TestLocalTimeZone)
#include "tst_localtimezone.moc"
