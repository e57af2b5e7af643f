#pragma once
/** @file CurrentTableDef: the console's description of the lookup table now listed. The list dispatch
 *  writes it from its table of key descriptions; the generic list and the generic editor work from it.
 *  Every name in it comes from the program (the dispatch table), never from the user or the data. */
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace qv::console {

struct TableDef {
    QString TableName;        ///< table or view listed and written
    QString KeyField;         ///< integer key column; the item's text
    QString DescField;        ///< description column: second list column, sort column, asked and written
    QString TextField;        ///< extra text column, shown only
    QString ValueField;       ///< extra numeric column, asked for by the editor
    bool HasSystem = false;   ///< the table has a `system` column: rows with system <> 0 are protected
    bool HasPredef = false;   ///< the table has a `predef` column marking the default row
    QStringList DependentTables; ///< up to six tables that must not refer to a row before it is deleted
    QString CounterName;      ///< tbContadores row that gives new keys; empty: the table's identity
    QString TreeKey;          ///< node under which every row also stands as a child keyed TreeKey#id
    QString ParentField;      ///< column tying a sub-list to its parent row
    QString ParentTable;      ///< the parent rows' table (its key column is ParentField too)
    QString ParentValue;      ///< the parent row's id (text after "#" in the node key)
    QString AddProcedure;     ///< procedure run with the new key after an insert
    QString DeleteProcedure;  ///< procedure run with the id before a delete
    QString DescCaption;
    QString ValueCaption;
    QString TextCaption;
    QString Filter;           ///< fixed condition of the generic list (may hold "?" placeholders)
    QVariantList FilterParams; ///< the values of the condition's placeholders

    /** True when the description names a table (the generic editor has something to work on). */
    bool described() const { return !TableName.isEmpty() && !KeyField.isEmpty(); }
};

/** True for a plain SQL identifier (letters, digits, "_", not starting with a digit). Names of a table
 *  description are checked with it before they enter a statement. */
bool IsIdentifier(const QString& name);

} // namespace qv::console
