#pragma once
#include <QByteArray>
#include <QString>

// The cipher of the encrypted manager key: every client reads every other client's keys, so the
// construction and its two constants never change once shipped.
//   key  = SHA-256 of the pass phrase's UTF-8 bytes
//   iv   = AES-256 of 16 zero bytes under the key
//   text = Base64 (one line, "=" padded) of AES-256-CBC(marker + UTF-8 text + PKCS #7 padding)
// The key holds no salt and the IV is fixed per key: a cipher text is as good as the text it hides
// to anyone who knows the pass phrase. None of these functions throws or logs.

// The pass phrase of a user: the user name followed by this fixed phrase.
[[nodiscard]] QString cipherPassPhrase(const QString& userName);

// The 32 raw digest bytes.
[[nodiscard]] QByteArray makeCipherKey(const QString& passPhrase);

// The Base64 cipher text of `text`; equal inputs give equal outputs.
[[nodiscard]] QString encryptSecretString(const QString& text, const QString& passPhrase);

// The text, or an empty text when the cipher text does not check out: a wrong pass phrase,
// anything but strict Base64 (surrounding blanks and line breaks aside), a length that is not a
// positive multiple of 16, bad padding, or a missing marker.
[[nodiscard]] QString decryptSecretString(const QString& cipherText, const QString& passPhrase);

// Overwrites the characters of a text that held a secret, then empties it. Best effort: copies the
// text shared with others keep their characters.
void wipeSecret(QString& text);
