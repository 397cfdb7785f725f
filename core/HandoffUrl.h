#pragma once
#include <QString>

class QRandomGenerator;

// The 62 characters a random string is drawn from: "A" to "Z", "a" to "z", "0" to "9".
inline constexpr char randomAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// `length` characters of randomAlphabet, each drawn with equal chance; empty for length <= 0.
[[nodiscard]] QString makeRandomString(int length, QRandomGenerator& generator);

// The dashboard URL, "#", then the identity, 500 random characters and the password, each as
// standard Base64 of its UTF-8 bytes (with padding; an empty text gives an empty part), joined by ",".
[[nodiscard]] QString handoffUrlWith(QRandomGenerator& generator, const QString& dashboardUrl,
                                     const QString& identity, const QString& password);
