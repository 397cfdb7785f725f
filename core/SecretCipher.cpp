#include "core/SecretCipher.h"

#include <QCryptographicHash>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

namespace {

// Fixed for ever: changing either makes every key already handed out unreadable.
constexpr char kCipherMarker[] = "#MKEY#";
constexpr char kPassPhraseSuffix[] = "|team-admin-keyphrase";
constexpr int kMarkerSize = sizeof(kCipherMarker) - 1;
constexpr int kBlock = 16;
static_assert(kMarkerSize == 6 && sizeof(kPassPhraseSuffix) - 1 == 21);

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

const unsigned char* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes.constData());
}

// Runs one AES-256 pass without padding over whole blocks; false when the library refuses.
bool aesPass(const EVP_CIPHER* cipher, bool encrypt, const QByteArray& key, const unsigned char* iv,
             const QByteArray& in, QByteArray& out)
{
    const CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); // frees cleanse the schedule
    if (!context || key.size() != 32 || in.isEmpty() || in.size() % kBlock != 0)
        return false;
    out.resize(in.size());
    int written = 0;
    int last = 0;
    const bool ok = EVP_CipherInit_ex(context.get(), cipher, nullptr, bytesOf(key), iv, encrypt ? 1 : 0) == 1
                    && EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1
                    && EVP_CipherUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                                        bytesOf(in), int(in.size())) == 1
                    && EVP_CipherFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written,
                                          &last) == 1
                    && written + last == in.size();
    if (!ok)
        wipe(out);
    return ok;
}

// The IV both sides compute: AES of one block of zero bytes under the key.
bool derivedIv(const QByteArray& key, QByteArray& iv)
{
    return aesPass(EVP_aes_256_ecb(), true, key, nullptr, QByteArray(kBlock, '\0'), iv);
}

// The key and the IV of a pass phrase, wiped when they go.
struct KeyMaterial {
    QByteArray key;
    QByteArray iv;
    bool ok = false;

    explicit KeyMaterial(const QString& passPhrase) : key(makeCipherKey(passPhrase)) { ok = derivedIv(key, iv); }
    ~KeyMaterial()
    {
        wipe(key);
        wipe(iv);
    }
    KeyMaterial(const KeyMaterial&) = delete;
    KeyMaterial& operator=(const KeyMaterial&) = delete;
};

// The number of padding bytes at the end of a decrypted text, or 0 when the padding is not exact.
int paddingOf(const QByteArray& plain)
{
    const int pad = static_cast<unsigned char>(plain.back());
    if (pad < 1 || pad > kBlock || pad > plain.size())
        return 0;
    for (qsizetype i = plain.size() - pad; i < plain.size(); ++i)
        if (static_cast<unsigned char>(plain.at(i)) != pad)
            return 0;
    return pad;
}

} // namespace

QString cipherPassPhrase(const QString& userName)
{
    return userName + QLatin1String(kPassPhraseSuffix);
}

QByteArray makeCipherKey(const QString& passPhrase)
{
    QByteArray phrase = passPhrase.toUtf8();
    QByteArray key = QCryptographicHash::hash(phrase, QCryptographicHash::Sha256);
    wipe(phrase);
    return key;
}

QString encryptSecretString(const QString& text, const QString& passPhrase)
{
    const KeyMaterial material(passPhrase);
    if (!material.ok)
        return QString();
    QByteArray plain = QByteArray(kCipherMarker, kMarkerSize) + text.toUtf8();
    const int pad = kBlock - int(plain.size() % kBlock); // a whole block when already aligned
    plain.append(pad, char(pad));
    QByteArray cipher;
    const bool ok = aesPass(EVP_aes_256_cbc(), true, material.key, bytesOf(material.iv), plain, cipher);
    wipe(plain);
    return ok ? QString::fromLatin1(cipher.toBase64()) : QString();
}

QString decryptSecretString(const QString& cipherText, const QString& passPhrase)
{
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        cipherText.trimmed().toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Latin-1 turns characters beyond it into "?", which strict Base64 refuses as well.
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % kBlock != 0)
        return QString();
    const KeyMaterial material(passPhrase);
    if (!material.ok)
        return QString();
    QByteArray plain;
    if (!aesPass(EVP_aes_256_cbc(), false, material.key, bytesOf(material.iv), decoded.decoded, plain))
        return QString();
    QString text;
    const int pad = paddingOf(plain);
    if (pad > 0 && plain.size() - pad >= kMarkerSize && plain.startsWith(QByteArrayView(kCipherMarker, kMarkerSize)))
        text = QString::fromUtf8(plain.constData() + kMarkerSize, plain.size() - pad - kMarkerSize);
    wipe(plain);
    return text;
}

void wipeSecret(QString& text)
{
    text.fill(QChar(0));
    text.clear();
}
