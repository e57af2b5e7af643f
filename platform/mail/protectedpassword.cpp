/*
 * Encrypts mail passwords for storage with AES-256-GCM and opens them again, under a key kept in a
 * file on this computer. ProtectPassword() gets the key through machineKey(), which may create it,
 * while OpenPassword() only reads one that exists. Both then call gcm(), and the stored text is
 * the prefix followed by Base64 of nonce, cipher text and tag in that order. The two sides must
 * agree on the order, the sizes and the authenticated prefix text, or values already stored no
 * longer open.
 */
#include "protectedpassword.h"
#include "safefile.h"
#include "shell.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLockFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace qv::mail {

namespace {

const QString kPrefix = QStringLiteral("QVP1:");
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
// Authenticated along with the cipher text but not stored by gcm(). Changing it makes the tag
// check fail for every value protected before.
const QByteArray kAad = QByteArrayLiteral("QVP1");

bool readKey(QByteArray* key)
{
    // Asks for one byte more than a key has, so a longer file shows up as 33 bytes and is refused
    // instead of being cut to size.
    QFile f(MachineKeyPath());
    if (!f.open(QIODevice::ReadOnly))
        return false;
    *key = f.read(kKeySize + 1);
    return key->size() == kKeySize;
}

/** Reads the machine key, making it on first use; two processes making it at once end with one key. */
bool machineKey(QByteArray* key, QString* error)
{
    if (readKey(key))
        return true;
    const QString path = MachineKeyPath();
    const QString dir = QFileInfo(path).absolutePath();
    if (!qv::MakeFolder(dir, qv::PrivateDirMode)) {
        if (error)
            *error = QStringLiteral("Não foi possível criar a pasta da chave deste computador.");
        return false;
    }
    // Set on each pass, so a folder that was there before also ends up open to its owner alone.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The lock file lives in the key folder, so the folder has to exist first.
    QLockFile lock(dir + QStringLiteral("/mail.key.lock"));
    lock.setStaleLockTime(30000);
    if (!lock.tryLock(10000)) {
        if (error)
            *error = QStringLiteral("A chave deste computador está ocupada por outro programa.");
        return false;
    }
    // Another process may have written the key while this one waited for the lock. Without this
    // second look its key would be replaced, and what it had protected would not open any more.
    if (readKey(key))
        return true;
    QByteArray fresh(kKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeySize) != 1) {
        if (error)
            *error = QStringLiteral("Não foi possível gerar a chave deste computador.");
        return false;
    }
    QString why;
    // The key is handed out only after it was written: a password encrypted under a key that was
    // not saved could never be opened again.
    if (!qv::WriteFileSafely(path, fresh, qv::PrivateFileMode, &why)) {
        if (error)
            *error = QStringLiteral("Não foi possível gravar a chave deste computador. ") + why;
        return false;
    }
    *key = fresh;
    return true;
}

bool gcm(bool encrypt, const QByteArray& key, const QByteArray& nonce, const QByteArray& in, QByteArray* tag,
         QByteArray* out)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    bool ok = false;
    int len = 0, fin = 0;
    // GCM output is as long as its input, so no room for padding is needed.
    out->resize(in.size());
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* n = reinterpret_cast<const unsigned char*>(nonce.constData());
    auto* o = reinterpret_cast<unsigned char*>(out->data());
    const auto* i = reinterpret_cast<const unsigned char*>(in.constData());
    const auto* aad = reinterpret_cast<const unsigned char*>(kAad.constData());
    if (encrypt) {
        // The chain stops at the first call that fails. The authenticated text goes in with a null
        // output buffer and before the data, and the tag can be fetched only after the final call.
        ok = EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n) == 1
            && EVP_EncryptUpdate(ctx, nullptr, &len, aad, int(kAad.size())) == 1
            && EVP_EncryptUpdate(ctx, o, &len, i, int(in.size())) == 1
            && EVP_EncryptFinal_ex(ctx, o + len, &fin) == 1;
        if (ok) {
            tag->resize(kTagSize);
            ok = EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, tag->data()) == 1;
        }
    } else {
        // The expected tag must be set before the final call, since that is the one that compares
        // it.
        ok = EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, k, n) == 1
            && EVP_DecryptUpdate(ctx, nullptr, &len, aad, int(kAad.size())) == 1
            && EVP_DecryptUpdate(ctx, o, &len, i, int(in.size())) == 1
            && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag->data()) == 1
            && EVP_DecryptFinal_ex(ctx, o + len, &fin) == 1;
    }
    EVP_CIPHER_CTX_free(ctx);
    // Decryption has already written bytes to out before the tag is checked, so on failure they
    // are wiped and no unverified text reaches the caller.
    if (!ok)
        out->fill('\0');
    return ok;
}

} // namespace

QString UnreadablePasswordMessage()
{
    return QStringLiteral("A palavra-passe guardada não pode ser lida neste computador.");
}

QString MachineKeyPath()
{
    return qv::CommonAppDataDir() + QStringLiteral("/Keys/mail.key");
}

bool IsProtected(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

QString ProtectPassword(const QString& plain, QString* error)
{
    if (plain.isEmpty())
        return QString();
    QByteArray key;
    if (!machineKey(&key, error))
        return QString();
    // A new nonce for each call: GCM must not use one twice with the same key. It also makes the
    // same password give a different text each time.
    QByteArray nonce(kNonceSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), kNonceSize) != 1) {
        if (error)
            *error = QStringLiteral("Não foi possível proteger a palavra-passe.");
        return QString();
    }
    QByteArray utf8 = plain.toUtf8();
    QByteArray cipher, tag;
    const bool ok = gcm(true, key, nonce, utf8, &tag, &cipher);
    // Wiped before ok is looked at, so that the failure path is covered too.
    utf8.fill('\0');
    key.fill('\0');
    if (!ok) {
        if (error)
            *error = QStringLiteral("Não foi possível proteger a palavra-passe.");
        return QString();
    }
    // A password of 3 bytes gives 12 + 3 + 16 = 31 bytes, which is 44 Base64 characters, or 49
    // with the prefix.
    return kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

bool OpenPassword(const QString& stored, QString* plain, QString* error)
{
    plain->clear();
    if (!IsProtected(stored)) {
        *plain = stored;
        return true;
    }
    auto refuse = [error] {
        if (error)
            *error = UnreadablePasswordMessage();
        return false;
    };
    // Strict decoding, so a stray character makes the value unreadable instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // Below 28 bytes there is no room for both nonce and tag, and the slices taken further down
    // would overlap.
    if (!decoded || decoded.decoded.size() < kNonceSize + kTagSize)
        return refuse();
    QByteArray key;
    // Does not use machineKey(): a key made now could not open a value protected earlier.
    if (!readKey(&key))
        return refuse();
    const QByteArray& all = decoded.decoded;
    QByteArray nonce = all.left(kNonceSize);
    QByteArray tag = all.right(kTagSize);
    QByteArray cipher = all.mid(kNonceSize, all.size() - kNonceSize - kTagSize);
    QByteArray out;
    const bool ok = gcm(false, key, nonce, cipher, &tag, &out);
    key.fill('\0');
    if (!ok)
        return refuse();
    *plain = QString::fromUtf8(out);
    out.fill('\0');
    return true;
}

} // namespace qv::mail
