/*
 * Lists two registration counters and changes counter rows in tbContadores by name. Both setters
 * pass the typed text through ParseCounterValue and then write with an UPDATE, so neither creates
 * a row. The registration setter writes at once, while the document setter locks the row, compares
 * the value with the stored one and with the highest number in use, and commits last. An empty
 * optional from a setter means nothing was attempted, and any other result is an Outcome to show
 * or act on.
 */
#include "counteredit.h"
#include "consolelistmodel.h"
#include "listfillers.h"
#include "moddata.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <limits>

namespace qv::catalogs {

namespace {
const QString NotANumber = QStringLiteral("Não foi possível actualizar o contador porque o valor que digitou não é um número válido!");
}

void FillContadores(qv::console::FillContext& ctx, qint32)
{
    if (ctx.testConnection)
        ctx.testConnection();
    ctx.list.Clear();
    ctx.list.AddColumn(QStringLiteral("Contador"), 4000);
    ctx.list.AddColumn(QStringLiteral("Valor"), 2000, Qt::AlignRight);
    qv::db::RecordsetPtr rs = ctx.c.OpenRecordset(QStringLiteral("SELECT * FROM tbContadores"));
    if (!rs) {
        qv::console::ReportFillError(QStringLiteral("Fill_Contadores"), ctx.c.LastErrorText());
        return;
    }
    // Rows under other names are skipped, since the table also holds counters that this list must
    // not offer. The row key is "#" plus the counter's name, for example "#no_registo", not a
    // number.
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString name = modData::ValueText(rs->Value(QStringLiteral("nome")));
        QString text;
        if (name == QLatin1String("no_registo"))
            text = QStringLiteral("Documentos de Fornecedores");
        else if (name == QLatin1String("no_registo_custos"))
            text = QStringLiteral("Custos do Exercício");
        else
            continue;
        const QVariant v = rs->Value(QStringLiteral("contador"));
        ctx.list.AddRow({QLatin1Char('#') + name, text, 3, {qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v)}});
    }
}

std::optional<qint32> ParseCounterValue(const QString& typed)
{
    if (!qv::IsNumeric(typed))
        return std::nullopt;
    // Rounding comes before the range test, so the test sees the value that will be stored: "2,5"
    // gives 2 and "3,5" gives 4. Both 32-bit limits are exact as doubles, so 2147483647 passes and
    // 2147483648 is refused before the narrowing cast.
    const double d = qv::RoundHalfEven(qv::ToDouble(typed));
    if (d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(qv::ToLongHalfEven(d));
}

std::optional<Outcome> SetRegistrationCounter(qv::db::Connection& c, const QString& name, const QString& typed)
{
    // Only an empty text counts as no answer here; letters go on to the refusal below, unlike in
    // SetDocumentCounter.
    if (typed.isEmpty())
        return std::nullopt;
    const std::optional<qint32> n = ParseCounterValue(typed);
    if (!n)
        return Outcome::Refuse(NotANumber, QString(), qv::Mb::Critical);
    const qint64 rows = c.Execute(QStringLiteral("UPDATE tbContadores SET contador = ? WHERE nome = ?"), {*n, name});
    if (rows < 0)
        return Outcome::Fail(c.LastErrorText());
    if (rows == 0)
        return Outcome::Refuse(RemovedMeanwhile());
    return Outcome::Done(*n);
}

std::optional<qint64> HighestDocumentNumber(qv::db::Connection& c, const QString& counter, bool* ok, const QString& documents,
                                            const QString& types, std::optional<int> armazem)
{
    // Only whole numbers count (a sign included); the filter keeps the cast from meeting any other text,
    // and the cast is to 64 bits on both backends.
    const qv::db::Dialect& d = c.dialect();
    // The pattern finds any character that is not a digit, and its negated use keeps texts made of
    // digits alone. Empty text and a lone "-" would also pass, as they leave no character to
    // object to, so the WHERE excludes both by name. "-12" is accepted through its second branch,
    // which tests "12".
    const QString digits = QStringLiteral("%[^0-9]%");
    QString sql = QStringLiteral("SELECT MAX(CAST(d.documento_no AS BIGINT)) FROM %1 d "
                                       "INNER JOIN %2 t ON t.tipo_doc_id = d.tipo_doc_id "
                                       "WHERE t.doc_name = ? AND d.documento_no <> '' AND d.documento_no <> '-' AND (")
                            .arg(documents, types)
        + d.Like(QStringLiteral("d.documento_no"), digits, true) + QStringLiteral(" OR (")
        + d.Like(QStringLiteral("d.documento_no"), QStringLiteral("-%")) + QStringLiteral(" AND ")
        + d.Like(QStringLiteral("SUBSTR(d.documento_no, 2)"), digits, true) + QStringLiteral("))");
    QVariantList params{counter};
    if (armazem) {
        sql += QStringLiteral(" AND d.armazem_id = ?");
        params << *armazem;
    }
    // An empty result covers both a failed read and a series without numbers, so the caller must
    // look at ok before relying on it.
    const QVariant v = c.Scalar(sql, params, ok);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<Outcome> SetDocumentCounter(qv::db::Connection& c, const QString& name, const QString& typed)
{
    if (!qv::IsNumeric(typed))
        return std::nullopt; // not a number, an empty answer included: nothing happens
    const std::optional<qint32> n = ParseCounterValue(typed);
    // Reached only by a number beyond 32 bits, because other text has already returned.
    if (!n)
        return Outcome::Refuse(NotANumber, QString(), qv::Mb::Critical);
    qv::db::Transaction t(c);
    // The row stays locked from this read to the commit, so the stored value and the highest
    // number cannot go stale between the checks and the write.
    const QString lock = c.backend() == qv::db::Backend::PostgreSQL ? QStringLiteral(" FOR UPDATE") : QString();
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?") + lock, {name});
    if (!rs)
        return Outcome::Fail(c.LastErrorText());
    if (rs->EOF_())
        return Outcome::Refuse(RemovedMeanwhile());
    const QVariant stored = rs->Value(0);
    bool ok = false;
    // The row is warehouse 1's series (backroom/fiscal's series store keeps the others).
    const std::optional<qint64> highest = HighestDocumentNumber(c, name, &ok, QStringLiteral("tbDocumentos"),
                                                                QStringLiteral("tbDocumentos_Tipos"), 1);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    // With 10 stored, 9 is accepted and 8 refused. A Null counter sets no lower limit, leaving
    // only the document check.
    if (!qv::IsEmptyOrNull(stored) && *n < stored.toLongLong() - 1)
        return Outcome::Refuse(QStringLiteral("Não pode definir um valor inferior 1 unidade para o contador."));
    // With 41 as the highest number, 41 is refused and 42 accepted.
    if (highest && *n <= *highest)
        return Outcome::Refuse(QStringLiteral("Não pode definir este valor para o contador porque já existe um documento com o número ")
                       + QString::number(*highest) + QLatin1Char('.'));
    if (c.Execute(QStringLiteral("UPDATE tbContadores SET contador = ? WHERE nome = ?"), {*n, name}) < 0)
        return Outcome::Fail(c.LastErrorText());
    if (!t.commit())
        return Outcome::Fail(c.LastErrorText());
    return Outcome::Done(*n);
}

} // namespace qv::catalogs
