#pragma once
/** @file Mail-server passwords kept in settings and tables: "QVP1:" + Base64 of AES-256-GCM (12-byte
 *  nonce, cipher text, 16-byte tag) under a random machine key in an owner-only file under the data
 *  root. A value without the prefix is a plain password of an earlier installation: it is used as it
 *  stands and protected at the next save. A protected value that will not open is never used. */
#include <QString>

namespace qv::mail {

/** The text a protected value that will not open gives (a campaign row shows it after "Erro: "). */
QString UnreadablePasswordMessage();

/** <data root>/Keys/mail.key: 32 random bytes, the folder 0700 and the file 0600. */
QString MachineKeyPath();

/** The protected form of plain ("" stays ""). Creates the machine key on first use. An empty result
 *  for a non-empty password means the key could not be made (error says why). */
QString ProtectPassword(const QString& plain, QString* error = nullptr);

/** True when stored is in the protected form. */
bool IsProtected(const QString& stored);

/** Turns a stored value back: a plain (legacy) value as it stands, a protected one opened with the
 *  machine key. False when a protected value will not open (other key, damaged, no key); then *plain
 *  is emptied and *error holds UnreadablePasswordMessage(). */
bool OpenPassword(const QString& stored, QString* plain, QString* error = nullptr);

} // namespace qv::mail
