/*
 * Builds and runs the SQL that adds, changes, removes, protects and marks as default the rows of a
 * lookup table described by a TableDef. Table and column names go into the statement text, so each
 * command built from the description passes namesValid before it uses them, while values travel as
 * bound parameters. The writing commands open a Transaction first, return early on a failure or
 * refusal, and reach Done only after commit succeeds. Delete and DependantCounts share
 * CountReferences, which tells a failed query from an absent table and from a real count. Outcome
 * texts prefer the connection's own error over the fixed Portuguese message.
 */
#include "lookupeditor.h"
#include "counters.h"
#include "parentlocks.h"
#include "procedures.h"
#include "qvvariant.h"
#include <QLocale>

namespace qv::console {

namespace {

// The fallback appears only when the connection holds no error text, as when a step is refused
// without a database error. Callers evaluate this inside their return statement, so the text is
// read before the local Transaction is destroyed.
QString failure(qv::db::Connection& c, const QString& fallback)
{
    const QString e = c.LastErrorText();
    return e.isEmpty() ? fallback : e;
}

} // namespace

// Table and key names are required. The four names in the second loop are optional, so an empty
// one passes here, and Insert and Update test DescField themselves. error may be null; on success
// it is left untouched.
bool LookupEditor::namesValid(QString* error) const
{
    const QStringList names{m_def.TableName, m_def.KeyField};
    for (const QString& n : names) {
        if (!IsIdentifier(n)) {
            if (error)
                *error = QStringLiteral("A tabela actual não está descrita.");
            return false;
        }
    }
    for (const QString& n : {m_def.DescField, m_def.ValueField, m_def.ParentField, m_def.ParentTable}) {
        if (!n.isEmpty() && !IsIdentifier(n)) {
            if (error)
                *error = QStringLiteral("Nome de coluna inválido: %1").arg(n);
            return false;
        }
    }
    return true;
}

// Whole numbers are tried first so that large integers keep every digit instead of passing through
// a double. "12" gives the integer 12, "1,5" becomes "1.5" and gives a double, and "1.234,5"
// becomes "1.234.5", which neither parse accepts, so the result is nullopt. A caller must tell
// that from Null, which means a blank answer.
std::optional<QVariant> LookupEditor::ParseNumber(const QString& typed)
{
    QString t = typed.trimmed();
    if (t.isEmpty())
        return qv::Null();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const qlonglong whole = QLocale::c().toLongLong(t, &ok);
    if (ok)
        return QVariant(whole);
    const double d = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return QVariant(d);
}

// cols and params grow in step, so the nth name must always meet the nth value: key, parent,
// description, value, with the parts the description lacks left out.
Outcome LookupEditor::Insert(const QString& desc, const QVariant& value)
{
    QString error;
    // namesValid leaves error empty when only DescField is missing, hence the second choice of
    // text.
    if (!namesValid(&error) || m_def.DescField.isEmpty())
        return Outcome::Fail(error.isEmpty() ? QStringLiteral("A tabela actual não está descrita.") : error);
    qv::db::Transaction t(m_c);
    QStringList cols;
    QVariantList params;
    qint64 newKey = 0;
    if (!m_def.CounterName.isEmpty()) {
        const std::optional<qint64> key = qv::db::Counters::Take(m_c, m_def.CounterName);
        if (!key) {
            // Either the row is missing (the raise changed nothing) or the statement failed.
            bool ok = false;
            // Take gives no key in two cases. A count of 0 here proves that the counter row is
            // missing, which is a refusal the user can understand; anything else is reported as a
            // failure.
            const QVariant rows = m_c.Scalar(QStringLiteral("SELECT Count(*) AS no FROM tbContadores WHERE nome = ?"),
                                             {m_def.CounterName}, &ok);
            if (ok && rows.toLongLong() == 0)
                return Outcome::Refuse(MsgMissingCounter.arg(m_def.CounterName));
            return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível ler o contador %1.").arg(m_def.CounterName)));
        }
        newKey = *key;
        cols << m_def.KeyField;
        params << *key;
    }
    // ParentValue is text and must parse as a whole number: "12" is bound as 12, "abc" fails the
    // command. With either the field or the value empty, the parent column is not written at all.
    if (!m_def.ParentField.isEmpty() && !m_def.ParentValue.isEmpty()) {
        bool ok = false;
        const qlonglong parent = m_def.ParentValue.toLongLong(&ok);
        if (!ok)
            return Outcome::Fail(QStringLiteral("O grupo \"%1\" não é um número.").arg(m_def.ParentValue));
        // The parent row is kept until the insert commits: its removal counts this row or this insert fails.
        if (!m_def.ParentTable.isEmpty() && !qv::db::ParentLocks::Keep(m_c, {{m_def.ParentTable, m_def.ParentField, parent}}))
            return Outcome::Fail(failure(m_c, qv::db::ParentLocks::RemovedText()));
        cols << m_def.ParentField;
        params << parent;
    }
    cols << m_def.DescField;
    params << desc;
    if (!m_def.ValueField.isEmpty()) {
        cols << m_def.ValueField;
        // An invalid QVariant is turned into an explicit Null, so the column still gets a bound
        // value.
        params << (value.isValid() ? value : qv::Null());
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    // With a counter and a value column but no parent, this reads INSERT INTO table (key, desc,
    // value) VALUES (?, ?, ?).
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(m_def.TableName, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (m_c.Execute(sql, params) < 0)
        return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível inserir o registo.")));
    // Without a counter the database assigns the key. It is read straight after the insert, before
    // AddProcedure can run statements of its own. An Empty or Null answer becomes 0, which skips
    // the procedure but still commits the row.
    if (m_def.CounterName.isEmpty()) {
        bool ok = false;
        const QVariant last = m_c.LastIdentity(&ok);
        if (!ok)
            return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível ler a chave do novo registo.")));
        newKey = qv::IsEmptyOrNull(last) ? 0 : last.toLongLong();
    }
    if (newKey != 0 && !m_def.AddProcedure.isEmpty()) {
        bool ok = false;
        qv::db::Procedures::Call(m_c, m_def.AddProcedure, {newKey}, &ok);
        if (!ok)
            return Outcome::Fail(failure(m_c, QStringLiteral("O procedimento %1 falhou.").arg(m_def.AddProcedure)));
    }
    if (!t.commit())
        return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível gravar o registo.")));
    return Outcome::Done(newKey);
}

// Only a negative result from Execute counts as failure, so an id that matches no row still ends
// in Done.
Outcome LookupEditor::Update(qint64 id, const QString& desc, const QVariant& value, std::optional<bool> needCausa)
{
    QString error;
    if (!namesValid(&error) || m_def.DescField.isEmpty())
        return Outcome::Fail(error.isEmpty() ? QStringLiteral("A tabela actual não está descrita.") : error);
    QString sql = QStringLiteral("UPDATE %1 SET %2 = ?").arg(m_def.TableName, m_def.DescField);
    QVariantList params{desc};
    if (!m_def.ValueField.isEmpty()) {
        sql += QStringLiteral(", %1 = ?").arg(m_def.ValueField);
        params << (value.isValid() ? value : qv::Null());
    }
    sql += QStringLiteral(" WHERE %1 = ?").arg(m_def.KeyField);
    params << id;
    qv::db::Transaction t(m_c);
    bool ok = m_c.Execute(sql, params) >= 0;
    // This second table is fixed, but its row is found through the description's KeyField, so
    // needCausa suits only a description whose key column exists there too.
    if (ok && needCausa)
        ok = m_c.Execute(QStringLiteral("UPDATE tbAssociados_Situacoes_Laborais SET need_causa = ? WHERE %1 = ?").arg(m_def.KeyField),
                         {*needCausa ? 1 : 0, id}) >= 0;
    if (!ok || !t.commit())
        return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível alterar o registo.")));
    return Outcome::Done(id);
}

// Tables without a system column answer false with no query. A row whose system is Null is not
// counted by "<> 0", so it reads as unprotected, as does an id that is not found.
std::optional<bool> LookupEditor::IsProtected(qint64 id, QString* error)
{
    if (!m_def.HasSystem)
        return false;
    if (!namesValid(error))
        return std::nullopt;
    bool ok = false;
    const QVariant n = m_c.Scalar(QStringLiteral("SELECT Count(*) AS no FROM %1 WHERE %2 = ? AND system <> 0")
                                      .arg(m_def.TableName, m_def.KeyField),
                                  {id}, &ok);
    if (!ok) {
        if (error)
            *error = failure(m_c, QStringLiteral("Não foi possível ler o registo."));
        return std::nullopt;
    }
    return n.toLongLong() != 0;
}

// Three answers must be kept apart: nullopt for a bad name or failed query, -1 for a table the
// database lacks, and 0 or more for a count. DependantCounts drops -1, and Delete lets it pass
// because it refuses only above 0.
std::optional<qint64> LookupEditor::CountReferences(qv::db::Connection& c, const QString& table, const QString& column,
                                                    qint64 id, QString* error)
{
    if (!IsIdentifier(table) || !IsIdentifier(column)) {
        if (error)
            *error = QStringLiteral("Nome de tabela inválido: %1").arg(table);
        return std::nullopt;
    }
    bool ok = false;
    // ok reports whether the query ran; an invalid result with ok true means that no such table
    // was found.
    const QVariant exists = c.Scalar(c.dialect().TableExistsSql(), {table}, &ok);
    if (!ok) {
        if (error)
            *error = failure(c, QStringLiteral("Não foi possível consultar a base de dados."));
        return std::nullopt;
    }
    if (!exists.isValid())
        return qint64(-1); // the table is not there
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) AS no FROM %1 WHERE %2 = ?").arg(table, column), {id}, &ok);
    if (!ok) {
        if (error)
            *error = failure(c, QStringLiteral("Não foi possível contar os registos de %1.").arg(table));
        return std::nullopt;
    }
    return n.toLongLong();
}

// Tables with a count of 0 stay in the list. One failed count discards everything gathered so far,
// so a partial list is never returned.
std::optional<QList<QPair<QString, qint64>>> LookupEditor::DependantCounts(qint64 id, QString* error)
{
    QList<QPair<QString, qint64>> out;
    for (const QString& table : m_def.DependentTables) {
        if (table.isEmpty())
            continue;
        const std::optional<qint64> n = CountReferences(m_c, table, m_def.KeyField, id, error);
        if (!n)
            return std::nullopt;
        if (*n >= 0)
            out.append({table, *n});
    }
    return out;
}

Outcome LookupEditor::Delete(qint64 id, const QList<DependantCheck>& extra)
{
    QString error;
    if (!namesValid(&error))
        return Outcome::Fail(error);
    qv::db::Transaction t(m_c);
    // The hold comes before the counts; taken later, a new dependant could slip in between
    // counting and removing.
    if (!qv::db::ParentLocks::Hold(m_c, m_def.TableName, m_def.KeyField, id))
        return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível ler o registo.")));
    QList<DependantCheck> checks = extra;
    for (const QString& table : m_def.DependentTables)
        if (!table.isEmpty())
            checks.append({table, m_def.KeyField, MsgDependants});
    for (const DependantCheck& check : std::as_const(checks)) {
        const std::optional<qint64> n = CountReferences(m_c, check.table, check.column, id, &error);
        if (!n)
            return Outcome::Fail(error);
        // A count of 3 turns MsgDependants into "existem 3 objectos"; a message without a
        // placeholder is passed on unchanged.
        if (*n > 0)
            return Outcome::Refuse(check.message.contains(QLatin1String("%1")) ? check.message.arg(*n) : check.message);
    }
    // The procedure runs after every check has passed and while the row still exists. Its failure
    // returns before the row is removed.
    if (!m_def.DeleteProcedure.isEmpty()) {
        bool ok = false;
        qv::db::Procedures::Call(m_c, m_def.DeleteProcedure, {id}, &ok);
        if (!ok)
            return Outcome::Fail(failure(m_c, QStringLiteral("O procedimento %1 falhou.").arg(m_def.DeleteProcedure)));
    }
    if (qv::db::ParentLocks::Remove(m_c, m_def.TableName, m_def.KeyField, id) < 0 || !t.commit())
        return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível apagar o registo.")));
    return Outcome::Done(id);
}

// The table must have a predef column, which nothing here tests.
Outcome LookupEditor::SetDefault(qint64 id, bool makeDefault)
{
    QString error;
    if (!namesValid(&error))
        return Outcome::Fail(error);
    qv::db::Transaction t(m_c);
    bool ok;
    if (makeDefault) {
        // The clearing statement has no WHERE and covers the whole table, so it must run first; in
        // the other order it would wipe the new default as well.
        ok = m_c.Execute(QStringLiteral("UPDATE %1 SET predef = 0").arg(m_def.TableName)) >= 0
            && m_c.Execute(QStringLiteral("UPDATE %1 SET predef = 1 WHERE %2 = ?").arg(m_def.TableName, m_def.KeyField), {id}) >= 0;
    } else {
        ok = m_c.Execute(QStringLiteral("UPDATE %1 SET predef = 0 WHERE %2 = ?").arg(m_def.TableName, m_def.KeyField), {id}) >= 0;
    }
    if (!ok || !t.commit())
        return Outcome::Fail(failure(m_c, QStringLiteral("Não foi possível alterar o registo predefinido.")));
    return Outcome::Done(id);
}

// The counter name is bound as a value, so it needs no identifier check. Done carries no id here.
Outcome LookupEditor::SetCounter(qv::db::Connection& c, const QString& name, qint64 value)
{
    qv::db::Transaction t(c);
    if (c.Execute(QStringLiteral("UPDATE tbContadores SET contador = ? WHERE nome = ?"), {value, name}) < 0 || !t.commit())
        return Outcome::Fail(failure(c, QStringLiteral("Não foi possível alterar o contador.")));
    return Outcome::Done();
}

} // namespace qv::console
