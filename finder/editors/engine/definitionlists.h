#pragma once
/** @file The two lists of the search definition editor: a search's fields (tbPesquisas_Fields) and tables
 *  (tbPesquisas_Tables) as the editor holds them, their load, and the two saves: the unlocked save that
 *  rewrites both tables of the definition, and the locked save that keeps only the user's own print widths
 *  (tbPesquisas_Fields_UserDefaults). Every value is held as display text (a Null as one blank); the saves
 *  turn them back into parameters. No widgets; the connection and the user are arguments. */
#include "connection.h"
#include "outcome.h"
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>

namespace qv::finder::editors {

/** One field: key "#" + name as loaded, text `name`, nine sub-values (index 0 is sub-value 1). */
struct FieldEntry {
    enum Sub { Caption = 1, Type, Width, PrintWidth, Align, Format, ListField, BoundField, Sql };
    QString key;
    QString name;
    std::array<QString, 9> sub;
    QString& at(Sub s) { return sub[size_t(s) - 1]; }
    const QString& at(Sub s) const { return sub[size_t(s) - 1]; }
};

/** One table or sub-filter: key "#" + id as loaded, text `name`, sub-value 1 `sql_descrit`. */
struct TableEntry {
    QString key;
    QString name;
    QString sql;
};

/** Done, or failed with why the load stopped (what was read before stays). */
struct DefinitionLists : qv::Outcome {
    QVector<FieldEntry> fields;
    QVector<TableEntry> tables;
};

/** The value as the lists hold it: its text, one blank for Null. */
QString DisplayText(const QVariant& value);
/** Two field names as the database compares them (blanks at both ends aside, case aside, accents count). */
bool SameFieldName(const QString& a, const QString& b);
/** "#" + (count + 1), or the next "#n" above it that no key of the list uses. */
QString NextFreeKey(const QStringList& keys);

/** A text column's parameter: trimmed, blank stored as an empty text (never Null). */
QVariant TextParameter(const QString& text);
/** A number column's parameter: a decimal comma read as the point; Null when blank or not a number;
 *  whole columns get the number rounded (halves to even). */
QVariant NumberParameter(const QString& text);
/** A width typed in a dialog: blank, or a whole number of twips (digits only, blanks around allowed). */
bool IsWidthText(const QString& text);

/** Reads the fields (by name, Null names left out) and tables (by name) of the search, and the user's own
 *  print widths. Two fields of one name, or two tables of one id, stop the load with an error. */
DefinitionLists LoadDefinitionLists(qv::db::Connection& c, int pesquisaId, const QString& user);

/** Unlocked save: deletes and rewrites every table row and every field row of the search, `id` from 0 in
 *  list order. Runs in the caller's transaction (opens none); false with *error at the first failure. */
bool SaveDefinition(qv::db::Connection& c, int pesquisaId, const QVector<FieldEntry>& fields,
                    const QVector<TableEntry>& tables, QString* error);

/** Locked save: for each field whose definition has a print width other than the entry's, the user's own
 *  row takes the entry's print width (inserted with the entry's list width when he has none). A print width
 *  that is not a number fails. Writes nothing else. Runs in the caller's transaction. */
bool SaveUserPrintWidths(qv::db::Connection& c, int pesquisaId, const QString& user,
                         const QVector<FieldEntry>& fields, QString* error);

} // namespace qv::finder::editors
