/*
 * Validates and stores VAT rates, and stores cost document types, through SaveRow with keys of MAX
 * + 1. CheckVatRate judges the texts without touching the database; SaveVatRate calls it first and
 * hands SaveRow a callback that looks for an equal rate under the table lock. SaveCostDocType has
 * no checks of its own.
 */
#include "taxcatalogues.h"
#include "qvvariant.h"
#include "tablekeys.h"
#include "tablerows.h"
#include "vbruntime.h"

namespace qv::catalogs {

// Kept in capitals because CheckVatRate compares the capitalised input with them; their order is
// also the order listed in the refusal message.
const QStringList& VatCodes()
{
    static const QStringList codes{QStringLiteral("RED"), QStringLiteral("INT"), QStringLiteral("NOR"), QStringLiteral("ISE"),
                                   QStringLiteral("OUT")};
    return codes;
}

namespace {
const QString RangeMessage = QStringLiteral("A taxa tem de estar compreendida entre 0 e 100%.");

// An empty optional stands for blank or non-numeric text, so a missing rate is not mistaken for 0.
std::optional<qv::Currency> rateOf(const QString& raw)
{
    if (raw.trimmed().isEmpty() || !qv::IsNumeric(raw))
        return std::nullopt;
    return qv::ToCurrency(raw);
}
} // namespace

Outcome CheckVatRate(const VatRate& r)
{
    if (r.codigo.isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de preencher o código."), QStringLiteral("FXCodigo"));
    // Case is forgiven but spaces are not: "nor" passes and " NOR" is refused.
    if (!VatCodes().contains(r.codigo.toUpper())) {
        const QString br = QStringLiteral("\n\r");
        return Outcome::Refuse(QStringLiteral("O código está num formato errado.") + br + br
                                                         + QStringLiteral("Deve ser utilizador um dos seguintes codigos:") + br
                                                         + VatCodes().join(br), QStringLiteral("FXCodigo"));
    }
    const std::optional<qv::Currency> tx = rateOf(r.tx);
    // The raw value is a fraction and both ends are allowed, so "0,23" passes as 23 % and "1,5" is
    // refused.
    if (!tx || *tx < qv::Currency() || qv::Currency::fromUnits(1) < *tx)
        return Outcome::Refuse(RangeMessage, QStringLiteral("FXTX"));
    if (r.descrit.trimmed().isEmpty())
        return Outcome::Refuse(QStringLiteral("Tem de indicar uma descrição para a taxa."), QStringLiteral("FXDescrit"));
    return Outcome();
}

Outcome SaveVatRate(qv::db::Connection& c, qint32 id, const VatRate& r)
{
    const Outcome check = CheckVatRate(r);
    if (!check.done())
        return check;
    // The optional can be read without a test because CheckVatRate has just accepted the same
    // text.
    const qv::Currency tx = *rateOf(r.tx);
    const QVariantList values{QVariant::fromValue(tx), TrimmedOrNull(r.descrit), r.codigo.toUpper()};
    // The callback holds r by reference and so must run before SaveVatRate returns.
    return SaveRow(c, id, QStringLiteral("tbTaxas_Iva"), QStringLiteral("iva_id"),
                   {QStringLiteral("tx"), QStringLiteral("descrit"), QStringLiteral("codigo")}, values, NewKey::MaxPlusOne,
                   [&c, id, tx, &r]() -> Outcome {
                     // The equal-rate check runs under the same table lock as every new key.
                     if (!LockTable(c, QStringLiteral("tbTaxas_Iva")))
                         return Outcome::Fail(c.LastErrorText());
                     bool ok = false;
                     // Leaving out the row's own id lets an unchanged rate be saved again.
                     const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbTaxas_Iva WHERE tx = ? AND iva_id <> ?"),
                                                 {QVariant::fromValue(tx), id}, &ok);
                     if (!ok)
                         return Outcome::Fail(c.LastErrorText());
                     if (n.toLongLong() != 0)
                         return Outcome::Refuse(QStringLiteral("Não pode definir a taxa de ") + r.shown
                                        + QStringLiteral(" porque esta já está definida nesta tabela."));
                     return Outcome();
                 });
}

// Blank input is no reason for refusal here: an empty description and an empty weight are both
// stored as Null.
Outcome SaveCostDocType(qv::db::Connection& c, qint32 id, const QString& descrit, const QVariant& peso)
{
    return SaveRow(c, id, QStringLiteral("tbCustos_Tipos_Documentos"), QStringLiteral("doc_tipo_id"),
                   {QStringLiteral("descrit"), QStringLiteral("peso")}, {TrimmedOrNull(descrit), qv::IsEmptyOrNull(peso) ? QVariant() : peso},
                   NewKey::MaxPlusOne);
}

} // namespace qv::catalogs
