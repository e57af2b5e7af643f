#pragma once
/** @file The file-backed registry in place of the Windows registry. Key paths are the Windows ones
 *  ("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade"), case-insensitive, with "\\" separators.
 *  HKEY_LOCAL_MACHINE lives in <data root>/Registry/machine.reg, HKEY_CURRENT_USER in
 *  <data root>/Registry/user-<login>.reg. Values are text (REG_SZ) or 32-bit numbers (REG_DWORD).
 *  Every write is atomic (temporary file and rename) under a lock file, and re-reads the file first,
 *  so two processes writing at once lose nothing. */
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

enum class RegKind { None, Text, DWord };

struct RegValue {
    RegKind kind = RegKind::None;
    QString text;      ///< for Text
    quint32 dword = 0; ///< for DWord
};

class RegistryStore {
public:
    /** The roots accepted: HKEY_LOCAL_MACHINE (HKLM), HKEY_CURRENT_USER (HKCU). Others are refused. */
    static bool IsKnownRoot(const QString& root);

    /** Reads a value; nullopt when the key or value does not exist or the root is unknown. */
    static std::optional<RegValue> Query(const QString& keyPath, const QString& valueName);
    /** Writes a text value, creating the key path. False when the root is unknown or the write fails. */
    static bool SetText(const QString& keyPath, const QString& valueName, const QString& data);
    /** Writes a DWORD value, creating the key path. */
    static bool SetDWord(const QString& keyPath, const QString& valueName, quint32 data);
    /** Creates a key (and its parents); true when it exists afterwards. */
    static bool CreateKey(const QString& keyPath);
    /** True when the key exists. */
    static bool KeyExists(const QString& keyPath);
    /** Deletes a key with its values and sub-keys; true when it is gone afterwards. */
    static bool DeleteKey(const QString& keyPath);
    /** Names of the direct sub-keys, in creation order. */
    static QStringList SubKeys(const QString& keyPath);
    /** Names of the values of a key, in creation order. */
    static QStringList ValueNames(const QString& keyPath);
    /** Exports a key with its sub-keys to a text file (the registry export form); false on failure. */
    static bool ExportKey(const QString& keyPath, const QString& filePath);
    /** Imports a file written by ExportKey. */
    static bool ImportFile(const QString& filePath);
};

} // namespace qv
