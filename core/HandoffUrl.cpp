/*
 * Draws random strings from randomAlphabet and builds the hand-off URL, whose fragment holds three
 * Base64 parts joined by commas.
 */
#include "core/HandoffUrl.h"

#include <QByteArray>
#include <QRandomGenerator>

QString makeRandomString(int length, QRandomGenerator& generator)
{
    // sizeof counts the literal's terminating zero, which must not be drawn: 63 - 1 gives 62
    // choices.
    constexpr int alphabetSize = int(sizeof(randomAlphabet)) - 1;
    QString text;
    // qMax keeps reserve from getting a negative length; the loop then runs zero times and the
    // result is empty.
    text.reserve(qMax(length, 0));
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(randomAlphabet[generator.bounded(alphabetSize)]);
    return text;
}

QString handoffUrlWith(QRandomGenerator& generator, const QString& dashboardUrl, const QString& identity,
                       const QString& password)
{
    const auto b64 = [](const QString& text) { return QString::fromLatin1(text.toUtf8().toBase64()); };
    return dashboardUrl + QLatin1Char('#') + b64(identity) + QLatin1Char(',') + b64(makeRandomString(500, generator))
           + QLatin1Char(',') + b64(password);
}
