/*
 * Turns the texts kept by the coverage editors into typed column values and saves, lists and
 * removes the rows. Main and sub-coverages share one table, told apart by rubrica_id_main. The
 * column lists fix the order of the incoming texts, and SubCoverageKind picks the conversion that
 * KeptValue applies to each. Inserting a sub-coverage and removing one both lock a row first, then
 * check what depends on it, then write, all inside one transaction.
 */
#include "coverages.h"
#include "moddata.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "tablerows.h"
#include "vbruntime.h"

namespace qv::catalogs {

namespace {
const QString Table = QStringLiteral("tbPlano_Saude_Plafonds");
const QString Key = QStringLiteral("rubrica_id");

/** The columns as SQL names: "percent" is a reserved word in T-SQL, so it goes quoted as the backend
 *  quotes names. */
QStringList sqlNames(const qv::db::Connection& c, const QStringList& columns)
{
    // T-SQL gets [percent] and other backends get the double-quoted form; the remaining names pass
    // unchanged and in the same order, so values still match by position.
    const bool tsql = c.dialect().backend() == qv::db::Backend::TSql;
    QStringList out;
    for (const QString& col : columns)
        out << (col != QLatin1String("percent") ? col : tsql ? QStringLiteral("[percent]") : QStringLiteral("\"percent\""));
    return out;
}

// Walks the column list, not the input: a list shorter than sixteen texts yields empty strings for
// the rest, which become Null.
QVariantList subValues(const QStringList& kept)
{
    QVariantList v;
    const QStringList& cols = SubCoverageColumns();
    for (int i = 0; i < cols.size(); ++i)
        v << KeptValue(kept.value(i), SubCoverageKind(cols.at(i)));
    return v;
}
} // namespace

const QStringList& CoverageColumns()
{
    static const QStringList cols{QStringLiteral("code"),  QStringLiteral("descrit"),  QStringLiteral("agregado"),
                                  QStringLiteral("socio"), QStringLiteral("familiar"), QStringLiteral("total_familia")};
    return cols;
}

const QStringList& SubCoverageColumns()
{
    // This order is a contract: callers fill their texts by it, and both the column names and the
    // values of a write are built from it. Moving a name here without moving the caller's text
    // stores values in the wrong columns.
    static const QStringList cols{
        QStringLiteral("code"),          QStringLiteral("descrit"),          QStringLiteral("percent"),
        QStringLiteral("agregado"),      QStringLiteral("socio"),            QStringLiteral("nomax_recibos_socio"),
        QStringLiteral("familiar"),      QStringLiteral("nomax_recibos_familiar"), QStringLiteral("total_familia"),
        QStringLiteral("socio_max_lan"), QStringLiteral("socio_min_lan"),    QStringLiteral("familiar_max_lan"),
        QStringLiteral("familiar_min_lan"), QStringLiteral("franquia"),      QStringLiteral("franquia_socio_lan"),
        QStringLiteral("franquia_familiar_lan")};
    return cols;
}

// Decides by name, with amount as the fallback: "nomax_recibos_socio" gives 6 by its prefix, while
// "franquia" matches no test and gives 4. A new text column therefore needs its own test here.
int SubCoverageKind(const QString& column)
{
    if (column == QLatin1String("code") || column == QLatin1String("descrit"))
        return 3;
    if (column == QLatin1String("percent"))
        return 5;
    if (column.startsWith(QLatin1String("nomax_")))
        return 6;
    return 4;
}

QVariant KeptValue(const QString& kept, int kind)
{
    if (kind == 3)
        return TrimmedOrNull(kept);
    // Blank and non-numeric input both end as Null, so "abc" in an amount column is stored as no
    // value and raises no error.
    if (kept.trimmed().isEmpty() || !qv::IsNumeric(kept))
        return QVariant();
    // Halves go to the even neighbour: "2,5" becomes 2 and "3,5" becomes 4.
    if (kind == 6)
        return QVariant(qint32(qv::ToLongHalfEven(qv::ToDouble(kept))));
    // Converts straight from the text, without passing through a double, so that decimal amounts
    // stay exact. Text that does not convert gives Null.
    const std::optional<qv::Currency> v = qv::ToCurrency(kept);
    return v ? QVariant::fromValue(*v) : QVariant();
}

Outcome SaveCoverage(qv::db::Connection& c, qint32 id, const QStringList& kept)
{
    const QString code = kept.value(0);
    if (code.trimmed().isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de indicar um valor para o campo código."), QStringLiteral("FXCode"));
    if (!qv::IsNumeric(code))
        return Outcome::Refuse(QStringLiteral("O valor indicado para o campo código tem de ser numérico."), QStringLiteral("FXCode"));
    if (kept.value(1).trimmed().isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de indicar um valor para o campo Rubrica."), QStringLiteral("FXDescrit"));
    // The code had to be numeric, yet it is stored as trimmed text, so "007" keeps its zeros. The
    // loop below starts at 2 because these two entries fill the first two columns.
    QVariantList v{TrimmedOrNull(code), TrimmedOrNull(kept.value(1))};
    for (int i = 2; i < CoverageColumns().size(); ++i)
        v << KeptValue(kept.value(i), 4);
    return SaveRow(c, id, Table, Key, CoverageColumns(), v, NewKey::Identity);
}

Outcome SaveSubCoverage(qv::db::Connection& c, qint32 id, qint32 mainId, const QStringList& kept)
{
    const QStringList columns = sqlNames(c, SubCoverageColumns());
    // An update leaves the parent column out, so mainId has no effect here and a sub-coverage
    // stays under its main coverage.
    if (id != 0)
        return SaveRow(c, id, Table, Key, columns, subValues(kept), NewKey::Identity);
    if (mainId == 0)
        return Outcome::Refuse(QStringLiteral("Não é possivel gravar este registo, não foi definido o parametro de 'Rubrica_ID_Main'"));
    qv::db::Transaction t(c);
    // The main coverage may have been removed from the console meanwhile: no orphan sub-coverage. Kept
    // until the insert commits, so a removal that comes now waits and then counts it. A main coverage that
    // is gone is refused by the count below, with the editor's own text.
    if (!qv::db::ParentLocks::Keep(c, {{Table, Key, mainId, true}}))
        return Outcome::Fail(c.LastErrorText());
    bool ok = false;
    // The Null test on rubrica_id_main also rejects a parent that is itself a sub-coverage, which
    // keeps the tree two levels deep.
    const QVariant parent = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbPlano_Saude_Plafonds WHERE rubrica_id = ? AND rubrica_id_main IS NULL"),
                                     {mainId}, &ok);
    // A failed query is separated from a count of zero, which would otherwise be reported as a
    // removed main coverage.
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (parent.toLongLong() == 0)
        return Outcome::Refuse(RemovedMeanwhile());
    // The parent key is put in front of both lists; adding it to one alone would shift the values
    // against their columns.
    const Outcome o = SaveRow(c, 0, Table, Key, QStringList{QStringLiteral("rubrica_id_main")} + columns,
                              QVariantList{mainId} + subValues(kept), NewKey::Identity);
    if (!o.done())
        return o;
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return o;
}

bool ReadSubCoverages(qv::db::Connection& c, qint32 mainId, QList<qv::console::ListRow>* rows, QString* error)
{
    // Cleared before the query, so after a failure the caller holds an empty list and not the
    // previous one.
    rows->clear();
    const qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT * FROM tbPlano_Saude_Plafonds WHERE rubrica_id_main = ?"), {mainId});
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        qv::console::ListRow r;
        r.key = QLatin1Char('#') + modData::ValueText(rs->Value(Key));
        r.text = modData::ListField(rs, QStringLiteral("code"), 3);
        r.icon = 1;
        // Sub-items are matched to list columns by position: description, share, then the four
        // limits in the loop's order.
        r.subItems << modData::ListField(rs, QStringLiteral("descrit"), 3) << modData::ListField(rs, QStringLiteral("percent"), 5);
        for (const char* col : {"agregado", "socio", "familiar", "total_familia"})
            r.subItems << modData::ListField(rs, QLatin1String(col), 4);
        rows->append(r);
    }
    return true;
}

Outcome RemoveSubCoverage(qv::db::Connection& c, qint32 id)
{
    qv::db::Transaction t(c);
    // The lock comes before the movement checks, so that what they find still holds when the row
    // is deleted.
    if (!qv::db::ParentLocks::Hold(c, QStringLiteral("tbPlano_Saude_Plafonds"), QStringLiteral("rubrica_id"), id))
        return Outcome::Fail(c.LastErrorText());
    const qv::db::Dialect& d = c.dialect();
    for (const char* movements : {"tbPlano_Saude_Movimentos", "tbPlano_Saude_Movimentos_Historico", "tbPlano_Saude_Movimentos_Inactivos"}) {
        // One row is enough to refuse. The dialect supplies the limit as a prefix or a suffix, so
        // both places are filled in the statement.
        const qv::db::RecordsetPtr rs = c.OpenRecordset(
            QStringLiteral("SELECT %1rubrica_id FROM %2 WHERE rubrica_id = ?%3").arg(d.TopPrefix(1), QLatin1String(movements), d.TopSuffix(1)), {id});
        if (!rs)
            return Outcome::Fail(c.LastErrorText());
        if (!rs->EOF_())
            return Outcome::Refuse(QStringLiteral("Não é possivel apagar o registo porque existem lançamentos dependentes."));
    }
    // A negative result is the failure; zero rows deleted still counts as done.
    if (qv::db::ParentLocks::Remove(c, QStringLiteral("tbPlano_Saude_Plafonds"), QStringLiteral("rubrica_id"), id) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(id);
}

} // namespace qv::catalogs
