#pragma once
/** @file modRegistry: the settings store every deliverable shares.
 *  Values live under full key paths ("HKEY_LOCAL_MACHINE\SOFTWARE\Quorvel\Contabilidade") in the file-backed
 *  registry (qv::RegistryStore) and in the machine-wide shadow file <maker folder>/RegShadow.db
 *  (Windows-1252, CR LF, one "key path:name=data" per line), which is read first and takes writes whenever
 *  it is usable. Values beginning "SREF=" redirect a text read to the same name under the key that follows;
 *  references are followed in the shadow file and the registry alike, with a cycle guard.
 *  Shadow rewrites are serialised across processes by a lock file, so concurrent writers lose nothing.
 *  Results that may be missing are variants: Null = no value, Empty = an unexpected failure. */
#include "qvvariant.h"
#include <QString>
#include <QStringList>
#include <optional>

namespace modRegistry {

/** Root handles of the predefined keys (the Windows values); 0 for a name not in the table. */
enum RootHandle : qint64 {
    HKEY_CLASSES_ROOT = 0x80000000LL,
    HKEY_CURRENT_USER = 0x80000001LL,
    HKEY_LOCAL_MACHINE = 0x80000002LL,
    HKEY_USERS = 0x80000003LL,
    HKEY_PERFORMANCE_DATA = 0x80000004LL,
    HKEY_CURRENT_CONFIG = 0x80000005LL,
    HKEY_DYN_DATA = 0x80000006LL,
};

/** Stores a text value: the shadow file when usable, else a REG_SZ in an existing registry key. */
bool DefinirValorString(const QString& keyPath, const QString& valueName, const QString& data);
/** Reads a text value (shadow first, references followed); a missing value gives defaultValue, which
 *  (when not Null) is recorded in the shadow file. Empty on an unexpected failure. */
QVariant ObterValorString(const QString& keyPath, const QString& valueName, const QVariant& defaultValue = qv::Null());
/** Reads a text value from the registry alone: the text (leading blanks dropped), or Null. */
QVariant ValorString(const QString& keyPath, const QString& valueName);
/** Names of the sub-keys of root\subKey; an empty list for a missing key; nullopt for a bad root. */
std::optional<QStringList> Enumerar_Chaves(const QString& rootName, const QString& subKeyPath);
/** Checks and splits a key path. A path not beginning "HKEY_" or ending with "\" shows "Formato
 *  Incorrecto:" and gives false. Otherwise true, with *root the handle (0 for an unknown root name) and
 *  *subKey the part after the first backslash. */
bool FormatarChave(const QString& keyPath, qint64* root = nullptr, QString* subKey = nullptr);
/** The root handle of a root name (exact case), 0 when not a predefined root. */
qint64 ObterHandleChavePrincipal(const QString& rootName);

/** The maker folder <common application data>/Zelt Software (no trailing separator). */
QString ShadowFolder();
/** <maker folder>/RegShadow.db */
QString ShadowFile();
/** Whether the shadow file is usable; creates the folder and an empty file when missing. */
bool ShadowDisponivel();
/** Inserts or replaces the line of keyPath:valueName (every such line); true when the file holds it. */
bool DefinirValorShadow(const QString& keyPath, const QString& valueName, const QString& data);
/** The data of the first line of keyPath:valueName, or "" (also when the file is missing). */
QString ObterValorShadow(const QString& keyPath, const QString& valueName);

/** Reads a number: a non-empty shadow text is returned as that text; else the registry DWORD (signed);
 *  else defaultValue, recorded in the shadow file when not Null. Empty when the path is refused. */
QVariant ObterValorDWORD(const QString& keyPath, const QString& valueName, const QVariant& defaultValue = qv::Null());
/** The registry value as a signed 32-bit number; Null when missing; Empty when the path is refused. */
QVariant ValorDWORD(const QString& keyPath, const QString& valueName);
/** Stores a number: its decimal text in the shadow file when usable, else a REG_DWORD in an existing key.
 *  True only when the shadow file took it. */
bool DefinirValorDWORD(const QString& keyPath, const QString& valueName, qint32 value);
/** Creates the key in the registry (never the shadow file). */
bool CriarChave(const QString& keyPath);
/** Deletes the key itself from the registry; false when it is missing or still has sub-keys. Shadow lines stay. */
bool EliminarChave(const QString& keyPath);

} // namespace modRegistry
