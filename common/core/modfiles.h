#pragma once
/** @file Files, folders and processes: modFileExist (FileExist, CanWriteFolder), modDirectorios
 *  (GetTempFolder, GetSpecialFolder, MakerFolder) and modProcessos (KillProcess).
 *  Paths are native ("/" separators); folders come without a trailing separator, except GetTempFolder. */
#include <QString>

namespace modFileExist {
/** True when the file opens for reading and its first line is not empty. Never fails. */
bool FileExist(const QString& path);
/** True when a probe file "TempXPTOZelt.txt" can be created, written, closed and deleted in folder. */
bool CanWriteFolder(const QString& folder);
} // namespace modFileExist

namespace modDirectorios {
constexpr int CSIDL_DESKTOP = 0;
constexpr int CSIDL_COMMON_APPDATA = 35;
/** The user's private temporary folder (qv::PrivateTempFolder: 0700, never through a link), with its trailing
 *  separator; the system one only when no private folder can be made. */
QString GetTempFolder();
/** 35: the common application-data folder (QV_DATA_ROOT); 0: the desktop (QV_DESKTOP_DIR); "" otherwise. */
QString GetSpecialFolder(int folder);
/** The maker folder shared by every user: GetSpecialFolder(35) + "/Zelt Software". */
QString MakerFolder();
} // namespace modDirectorios

namespace modProcessos {
/** Ends the current user's processes whose program name is exactly exeName (letter case and a ".exe"
 *  suffix ignored), the calling process included. True when at least one was ended. exeName must not be
 *  empty (an empty name ends nothing). */
bool KillProcess(const QString& exeName);
} // namespace modProcessos
