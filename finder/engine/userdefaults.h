#pragma once
/** @file Per-user search defaults: options and placement (tbPesquisas_UserDefaults) and column widths
 *  (tbPesquisas_Fields_UserDefaults); and the reset that deletes a user's layout rows. */
#include "connection.h"
#include <QRect>
#include <QString>
#include <QVector>
#include <functional>
#include <optional>

namespace qv::finder {

/** What SaveDefaults_Pesquisas stores, read from the window. */
struct SearchDefaultsValues {
    int pesquisaId = 0;
    QString user;                     ///< trimmed login
    bool autoexpand = false, autolimpar = false, autoselection = true, ignorar = true;
    QString logica, paramet, tabela, campo, grupos;
    bool defaultColumns = false;      ///< DefTable != ""
    QString defaultTable, defaultWhere; ///< Combo5 text and strWhere
    std::optional<QRect> placement;   ///< set when WindowState normal and PViewType set (twips)
};
/** A statement as built: SQL with "?" and its values (the text form with literals for reading). */
struct BuiltStatement {
    QString sql;
    QVariantList params;
    bool insert = false;
};
/** The insert or update for the values (existing = the user already has a row). */
BuiltStatement BuildSaveDefaults(const SearchDefaultsValues& v, bool existing);
/** SaveDefaults_Pesquisas: looks the row up, inserts or updates; no transaction of its own. */
bool SaveDefaults_Pesquisas(qv::db::Connection& c, const SearchDefaultsValues& v, QString* error = nullptr);

/** A list column as the user left it. */
struct ColumnWidth {
    QString field;     ///< Lista::GetField_Headers(i)
    double widthTwips; ///< the view's width in twips (may be fractional)
};
/** SaveDefaults_ColumnsWidth: whole twips (halves to even); a column at the definition width is written
 *  only when the user has a row with another (or Null) width; a Null stored width is updated. */
bool SaveDefaults_ColumnsWidth(qv::db::Connection& c, int pesquisaId, const QString& user,
                               const QVector<ColumnWidth>& columns, QString* error = nullptr);

/** The seven per-user tables in the order the reset deletes from. */
QStringList UserDefaultTables();
/** Deletes the user's rows of the seven tables in one transaction begun only when none is open; commits or
 *  rolls back only what it began. inside runs first, within the transaction (the window's clear). */
bool ResetUserDefaults(qv::db::Connection& c, int pesquisaId, const QString& user, QString* error = nullptr,
                       const std::function<void()>& inside = {});

} // namespace qv::finder
