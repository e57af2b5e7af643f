#pragma once
/** @file Settings the fiscal tools read: the main settings section, this installation's warehouse. */
#include "settingskey.h"
#include <QString>
#include <optional>

namespace qv::fiscal {

inline const QString kMainKey = qv::SettingsKey({qv::MainSettingsSection});
/** The application's title, for the fiscal windows' messages. */
inline const QString kAppTitle = QStringLiteral("QV Gestão Software");
inline const QString kNoWarehouse = QStringLiteral("Não foi possivel determinar o Armazem_ID.");

/** The setting Armazem as a whole number; nullopt when it is missing, empty or not a number. */
std::optional<int> WarehouseSetting();

} // namespace qv::fiscal
