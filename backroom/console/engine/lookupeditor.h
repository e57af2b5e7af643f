#pragma once
/** @file The statements of the console's generic lookup editor, built from a TableDef. Names come only
 *  from the description (checked as plain identifiers); ids, descriptions, values and counter names are
 *  bound parameters. Every command runs in one transaction, begun only when none is open, so a command
 *  that fails part-way leaves nothing behind (a raised counter, a procedure's work, half a default move).
 *  New keys come from the table's identity or from qv::db::Counters::Take (read and raise in one step). */
#include "connection.h"
#include "outcome.h"
#include "tabledef.h"
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::console {

/** A count that refuses a removal: the rows of table whose column holds the id; message (with "%1" for
 *  the count, when it shows it) is the refusal. */
struct DependantCheck {
    QString table;
    QString column;
    QString message;
};


class LookupEditor {
public:
    LookupEditor(qv::db::Connection& c, const TableDef& def) : m_c(c), m_def(def) {}

    /** "&Novo": inserts KeyField (from the counter), ParentField, DescField and ValueField. value is Empty
     *  when the table has no ValueField, Null for a blank answer. Runs AddProcedure with the new key.
     *  Done carries the new key (0 when none could be read). */
    Outcome Insert(const QString& desc, const QVariant& value);
    /** "&Abrir": updates DescField (and ValueField) of the row; with needCausa, also the labour
     *  situation's need_causa, in the same transaction. */
    Outcome Update(qint64 id, const QString& desc, const QVariant& value, std::optional<bool> needCausa = std::nullopt);
    /** True when the table has a system column and the row's is not 0; nullopt on failure (*error). */
    std::optional<bool> IsProtected(qint64 id, QString* error = nullptr);
    /** Counts, per dependent table the database holds, the rows whose KeyField column holds id. Tables the
     *  database lacks are skipped. nullopt on failure (*error). */
    std::optional<QList<QPair<QString, qint64>>> DependantCounts(qint64 id, QString* error = nullptr);
    /** "&Remover": holds the row (qv::db::ParentLocks), counts again under that hold what still points at
     *  it (first the extra checks, then the dependent tables by KeyField), and refuses with the first
     *  non-zero count's message; otherwise DeleteProcedure with the id, then the row. The caller's own
     *  counts before its question stay; this one closes the gap between them and the delete. */
    Outcome Delete(qint64 id, const QList<DependantCheck>& extra = {});
    /** "Predefinido": makeDefault sets predef 0 on every row and 1 on this one; otherwise 0 on this row. */
    Outcome SetDefault(qint64 id, bool makeDefault);

    /** Stores a document counter's value (tbContadores.contador of the row named name). */
    static Outcome SetCounter(qv::db::Connection& c, const QString& name, qint64 value);
    /** Counts the rows of a table whose column holds id; nullopt when the table is absent. */
    static std::optional<qint64> CountReferences(qv::db::Connection& c, const QString& table, const QString& column,
                                                 qint64 id, QString* error);

    /** A typed number: commas become points; blank gives Null; text that is not a number gives nullopt. */
    static std::optional<QVariant> ParseNumber(const QString& typed);

private:
    bool namesValid(QString* error) const;
    qv::db::Connection& m_c;
    TableDef m_def;
};

/** Refusal texts of the editor. */
inline const QString MsgMissingCounter =
    QStringLiteral("Não é possível criar o registo porque não existe o contador '%1' na tabela de contadores.");
inline const QString MsgDependants =
    QStringLiteral("Não é possível apagar, porque existem %1 objectos na base de dados dependentes deste.");
inline const QString MsgNotANumber =
    QStringLiteral("O valor que digitou não é um número válido. O registo não foi gravado.");

} // namespace qv::console
