// The date label of the selected file.
#include "workfolder/FileDateText.h"

#include <QTest>

// Checks the date label text for several locales, and that the long time format with its zone
// removed still shows seconds and prints no zone.
class TestFileDateText : public QObject {
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void zoneLeftOutOfTheLongTime_data();
    void zoneLeftOutOfTheLongTime();
};

// Each row pairs a locale and a modification time with the exact label expected, so a change to
// the locale data or the format rules shows up here.
void TestFileDateText::texts_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("modified");
    QTest::addColumn<QString>("expected");

    const QDate day(2024, 3, 5);
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    QTest::newRow("date and time") << c << QDateTime(day, QTime(13, 4, 5)) << "5 Mar 2024 13:04:05";
    // A time of exactly midnight shows the date alone.
    QTest::newRow("exactly midnight") << c << QDateTime(day, QTime(0, 0)) << "5 Mar 2024";
    // Midnight is compared to the millisecond, so 00:00:00.001 still counts as a time and is
    // shown, although the text reads 00:00:00.
    QTest::newRow("a millisecond after midnight") << c << QDateTime(day, QTime(0, 0, 0, 1)) << "5 Mar 2024 00:00:00";
    QTest::newRow("one second after midnight") << c << QDateTime(day, QTime(0, 0, 1)) << "5 Mar 2024 00:00:01";
    QTest::newRow("US") << us << QDateTime(day, QTime(13, 4, 5)) << "3/5/24 1:04:05 PM";
    QTest::newRow("German") << de << QDateTime(day, QTime(13, 4, 5)) << "05.03.24 13:04:05";
    // A default QDateTime is invalid, and the label for it is empty.
    QTest::newRow("unreadable") << c << QDateTime() << "";
}

void TestFileDateText::texts()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, modified);
    QFETCH(QString, expected);
    QCOMPARE(fileDateText(modified, locale), expected);
}

void TestFileDateText::zoneLeftOutOfTheLongTime_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan);
}

void TestFileDateText::zoneLeftOutOfTheLongTime()
{
    QFETCH(QLocale, locale);
    const QString format = longTimeFormatWithoutZone(locale);
    QVERIFY2(format.contains(QLatin1Char('s')), qPrintable(format)); // the seconds stay
    const QDateTime utc(QDate(2024, 3, 5), QTime(13, 4, 5), Qt::UTC);
    const QString shown = locale.toString(utc, format); // a zone field would show "UTC"
    // The trailing blank check catches a format that lost its zone field but kept the separator in
    // front of it.
    QVERIFY2(!shown.contains(QLatin1String("UTC")) && !shown.endsWith(QLatin1Char(' ')), qPrintable(shown));
}

// Only locale formatting runs here, so no application object is created.
QTEST_APPLESS_MAIN(TestFileDateText)
#include "tst_filedatetext.moc"
