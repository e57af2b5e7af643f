/*
 * Turns PEM key text into an RSA key and uses it to sign and check messages with SHA-1. Key text
 * passes through normalisedPem and readKey, so one-line and multi-line keys behave alike and an
 * unusable key is simply null. Signing and checking both turn the message into bytes with
 * ansiBytes, so the two sides agree on what was signed. The rest finds, reads and stores the
 * installation's key file, and builds the message text that links a document to the previous
 * signature.
 */
#include "signer.h"
#include "fiscalvalues.h"
#include "fiscalsettings.h"
#include "modregistry.h"
#include "safefile.h"
#include "shell.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <memory>

namespace qv::fiscal {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// Without this callback OpenSSL falls back to its own, which asks for the passphrase on the
// terminal.
int noPassphrase(char*, int, int, void*)
{
    return -1; // an encrypted key is refused, never prompted for
}

/** The PEM text with its body re-wrapped at 64 characters; "" when the markers are missing. */
QByteArray normalisedPem(const QString& keyText)
{
    // The \1 makes the END label match the BEGIN label. The lazy body stops at the first such END,
    // so text around the first complete block is ignored.
    static const QRegularExpression block(QStringLiteral("-----BEGIN ([A-Z ]+)-----(.*?)-----END \\1-----"),
                                          QRegularExpression::DotMatchesEverythingOption);
    const auto m = block.match(keyText);
    if (!m.hasMatch())
        return {};
    QString body = m.captured(2);
    body.remove(QRegularExpression(QStringLiteral("\\s")));
    QByteArray out = "-----BEGIN " + m.captured(1).toLatin1() + "-----\n";
    // A body of 812 characters becomes twelve lines of 64 and a last one of 44.
    for (qsizetype i = 0; i < body.size(); i += 64)
        out += body.mid(i, 64).toLatin1() + '\n';
    out += "-----END " + m.captured(1).toLatin1() + "-----\n";
    return out;
}

Pkey readKey(const QString& keyText)
{
    const QByteArray pem = normalisedPem(keyText);
    if (pem.isEmpty())
        return {};
    // The BIO reads straight from pem without copying it, so pem must live until BIO_free.
    BIO* bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return {};
    Pkey key(PEM_read_bio_PrivateKey(bio, nullptr, noPassphrase, nullptr));
    BIO_free(bio);
    ERR_clear_error(); // nothing of the key stays in the error queue
    // Another kind of key, such as an elliptic-curve one, parses without error. Dropping it here
    // lets callers test only for null.
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        key.reset();
    return key;
}

QByteArray ansiBytes(const QString& text)
{
    QStringEncoder enc("windows-1252");
    QByteArray b = enc.encode(text);
    // The whole text is tried first. Only when that fails is it encoded again one character at a
    // time, to find which ones need the "?".
    if (enc.hasError()) { // characters outside Windows-1252 become "?", as the ANSI conversion does
        b.clear();
        for (const QChar ch : text) {
            // A fresh encoder for each character, because the error state of a used one would
            // carry over to the characters after it.
            QStringEncoder one("windows-1252");
            const QByteArray x = one.encode(QString(ch));
            b += one.hasError() || x.isEmpty() ? QByteArray("?") : x;
        }
    }
    return b;
}

} // namespace

// The key is parsed only as a test. What comes back is the caller's own text re-wrapped, without
// anything that stood outside the markers.
QString LerChavePrivada(const QString& keyText)
{
    return readKey(keyText) ? QString::fromLatin1(normalisedPem(keyText)) : QString();
}

QString ConverterBytesBase64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

QString AssinarMensagem(const QString& message, const QString& keyText)
{
    return MessageSigner(keyText).sign(message);
}

// release() hands the key to the raw pointer, so the destructor must free it. Copying is deleted
// because two owners would free it twice.
MessageSigner::MessageSigner(const QString& keyText) : m_key(readKey(keyText).release()) {}

MessageSigner::~MessageSigner()
{
    EVP_PKEY_free(m_key);
}

// Fails in two ways: kKeyError when there is no key, "" when OpenSSL cannot sign. Callers have to
// test for both.
QString MessageSigner::sign(const QString& message) const
{
    if (!m_key)
        return kKeyError;
    const QByteArray data = ansiBytes(message);
    MdCtx ctx(EVP_MD_CTX_new());
    size_t len = 0;
    QByteArray sig;
    // With a null buffer EVP_DigestSign only reports the size needed: 128 bytes for a 1024-bit
    // key, which Base64 turns into 172 characters.
    bool ok = ctx && EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha1(), nullptr, m_key) == 1
              && EVP_DigestSign(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(data.constData()),
                                size_t(data.size())) == 1;
    if (ok) {
        sig.resize(qsizetype(len));
        ok = EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len,
                            reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size())) == 1;
        // The second call sets len to the bytes really written, so the buffer is cut to that.
        sig.resize(qsizetype(len));
    }
    ERR_clear_error();
    return ok ? ConverterBytesBase64(sig) : QString();
}

namespace {
bool verifyWith(EVP_PKEY* key, const QString& message, const QString& signature)
{
    if (!key || signature.isEmpty())
        return false;
    const QByteArray data = ansiBytes(message);
    const QByteArray sig = QByteArray::fromBase64(signature.toLatin1());
    MdCtx ctx(EVP_MD_CTX_new());
    // OpenSSL answers 1 for a match, 0 for a mismatch and may answer a negative number on error,
    // hence the comparison with 1.
    const bool ok = ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha1(), nullptr, key) == 1
                    && EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig.constData()),
                                        size_t(sig.size()), reinterpret_cast<const unsigned char*>(data.constData()),
                                        size_t(data.size())) == 1;
    ERR_clear_error();
    return ok;
}
} // namespace

bool VerificarAssinatura(const QString& message, const QString& signature, const QString& keyText)
{
    const Pkey key = readKey(keyText);
    return verifyWith(key.get(), message, signature);
}

SignatureVerifier::SignatureVerifier(const QString& keyText) : m_key(readKey(keyText).release()) {}

SignatureVerifier::~SignatureVerifier()
{
    EVP_PKEY_free(m_key);
}

bool SignatureVerifier::verify(const QString& message, const QString& signature) const
{
    return verifyWith(m_key, message, signature);
}

QString SigningKeyFile()
{
    const QVariant v = modRegistry::ObterValorString(kMainKey, QStringLiteral("ChaveAssinatura"));
    const QString path = v.isNull() || !v.isValid() ? QString() : v.toString().trimmed();
    if (!path.isEmpty())
        return path;
    return QDir(qv::CommonAppDataPath()).filePath(QStringLiteral("ChaveAssinatura.pem"));
}

// An empty result is refused later by readKey, so AssinarDocumento answers kKeyError when the file
// is missing.
QString SigningKeyText()
{
    QFile f(SigningKeyFile());
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readAll());
}

QString AssinarDocumento(const QString& message)
{
    return AssinarMensagem(message, SigningKeyText());
}

bool StoreSigningKey(const QString& keyText, QString* error)
{
    const QString pem = LerChavePrivada(keyText);
    if (pem.isEmpty()) {
        if (error)
            *error = kKeyError;
        return false;
    }
    const QString path = QDir(qv::CommonAppDataDir()).filePath(QStringLiteral("ChaveAssinatura.pem"));
    QString why;
    // Owner-only, whole or not at all: a failed write keeps the previous key.
    if (!qv::WriteFileSafely(path, pem.toLatin1(), qv::PrivateFileMode, &why)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar a chave de assinatura. ") + why;
        return false;
    }
    // Set last, so a refused key or a failed write leaves the setting as it was.
    modRegistry::DefinirValorString(kMainKey, QStringLiteral("ChaveAssinatura"), path);
    return true;
}

QString TotalText(qv::Currency total)
{
    // raw() counts ten-thousandths, so dividing by 100 gives cents: -12.505 rounds to -12.51, raw
    // -125100, cents -1251, text "-12.51". The sign is written apart because -50 / 100 is 0 and
    // would lose it.
    const qint64 cents = RoundAway(total, 2).raw() / 100;
    const qint64 mag = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(mag / 100)
        .arg(mag % 100, 2, 10, QLatin1Char('0'));
}

// This exact text is stored in hash_in and rebuilt by VerifySeries, so a change of format makes
// the documents already signed fail the check. Document 7 of type FT in warehouse 1 over 12.50,
// first in its chain, ends in ";FT 1/7;12.50;" with nothing after the last semicolon.
QString SigningMessage(const QDateTime& data, const QString& docName, qint64 armazem, qint64 numero,
                       qv::Currency total, const QString& previous)
{
    const QString day = data.toString(QStringLiteral("yyyy-MM-dd"));
    return day + QLatin1Char(';') + day + QLatin1Char('T') + data.toString(QStringLiteral("HH:mm:ss"))
           + QLatin1Char(';') + docName + QLatin1Char(' ') + QString::number(armazem) + QLatin1Char('/')
           + QString::number(numero) + QLatin1Char(';') + TotalText(total) + QLatin1Char(';') + previous;
}

} // namespace qv::fiscal
