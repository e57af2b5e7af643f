#pragma once
/** @file The document signer: RSA PKCS #1 v1.5 signatures with SHA-1 over the Windows-1252 bytes of a
 *  message, written as one line of Base64 (172 characters for a 1024-bit key), and the message that
 *  chains a document to the one before it in its series.
 *
 *  The key ChaveAssinatura is a PEM RSA private key kept in an owner-only file (SigningKeyFile). It is
 *  read anew for every signature (a MessageSigner reads it once for many) and never shown, logged or put
 *  into a message. */
#include "currency.h"
#include <QByteArray>
#include <QDateTime>
#include <QString>

struct evp_pkey_st;

namespace qv::fiscal {

/** What AssinarMensagem returns for an empty or unreadable key. */
inline const QString kKeyError = QStringLiteral("**ERROR: cannot read private key file");

/** The signature of message under keyText, or kKeyError. keyText: PEM, either in lines or as one line
 *  with the markers and the body joined (the 872-character form). */
QString AssinarMensagem(const QString& message, const QString& keyText);
/** Signs many messages under one key, read once: sign() answers what AssinarMensagem answers. */
class MessageSigner {
public:
    explicit MessageSigner(const QString& keyText);
    ~MessageSigner();
    MessageSigner(const MessageSigner&) = delete;
    MessageSigner& operator=(const MessageSigner&) = delete;
    /** The signature of message, or kKeyError when the key could not be read. */
    QString sign(const QString& message) const;

private:
    ::evp_pkey_st* m_key = nullptr;
};
/** AssinarMensagem with the installation's key (SigningKeyText). */
QString AssinarDocumento(const QString& message);
/** True when signature (Base64) is a valid signature of message under the public half of keyText. */
bool VerificarAssinatura(const QString& message, const QString& signature, const QString& keyText);
/** Checks many signatures under one key, read once. */
class SignatureVerifier {
public:
    explicit SignatureVerifier(const QString& keyText);
    ~SignatureVerifier();
    SignatureVerifier(const SignatureVerifier&) = delete;
    SignatureVerifier& operator=(const SignatureVerifier&) = delete;
    /** False when keyText holds no readable key (then every check fails). */
    bool ok() const { return m_key != nullptr; }
    /** VerificarAssinatura under the key; safe to call from several threads at once. */
    bool verify(const QString& message, const QString& signature) const;

private:
    ::evp_pkey_st* m_key = nullptr;
};
/** The key in the usual PEM form (64-character lines), or "" when keyText holds no readable RSA key. */
QString LerChavePrivada(const QString& keyText);
/** Base64 of bytes on one line. */
QString ConverterBytesBase64(const QByteArray& bytes);

/** The key file: the setting ChaveAssinatura (a path) of the main settings section, else
 *  <data root>/ChaveAssinatura.pem. */
QString SigningKeyFile();
/** The key file's text; "" when it is missing or unreadable. */
QString SigningKeyText();
/** Writes the key file (owner read/write only) and points the setting at it. False and *error when the
 *  text is no readable key or the file cannot be written; nothing is stored then. */
bool StoreSigningKey(const QString& keyText, QString* error = nullptr);

/** A total with two decimals, halves away from zero, "." as decimal point ("-12.50", "0.00"). */
QString TotalText(qv::Currency total);
/** The signing message: date;dateTtime;docName armazem/numero;total;previous. */
QString SigningMessage(const QDateTime& data, const QString& docName, qint64 armazem, qint64 numero,
                       qv::Currency total, const QString& previous);

} // namespace qv::fiscal
