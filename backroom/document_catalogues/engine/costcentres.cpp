/*
 * Validates and writes cost centres and their groups, turning blank input into Null on the way.
 * Both saves hand their columns and values to SaveRow, matched by position. A cost centre also
 * depends on its group row, so its save wraps the lock on that row and the write in one
 * transaction.
 */
#include "costcentres.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "tablerows.h"
#include "vbruntime.h"

namespace qv::catalogs {

Outcome SaveCostCentre(qv::db::Connection& c, qint32 id, const CostCentre& centre)
{
    const QString title = QStringLiteral("Tipos de Custos");
    // Both date checks run before the transaction opens, so a refusal touches no row; with both
    // dates missing, the start date is the one reported.
    if (qv::IsNoDate(centre.validadeInicio))
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações porque o campo da data de inicio de validade não está preenchido."), QString(),
                       qv::Mb::Information, title);
    if (qv::IsNoDate(centre.validadeFim))
        return Outcome::Refuse(QStringLiteral("Não é possível gravar as informações porque o campo da data fim de validade não está preenchido."), QString(),
                       qv::Mb::Information, title);
    const QVariant group = qv::IsEmptyOrNull(centre.grupoId) ? QVariant() : centre.grupoId;
    qv::db::Transaction t(c);
    // The chosen group is held until the commit, so it cannot be removed between this check and
    // the write.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbCentros_Custo_Grupos"), QStringLiteral("grupo_id"), group}}))
        return Outcome::Fail(c.LastErrorText());
    const Outcome o = SaveRow(c, id, QStringLiteral("tbCentros_Custo"), QStringLiteral("centro_id"),
                              {QStringLiteral("codigo"), QStringLiteral("descrit"), QStringLiteral("grupo_id"), QStringLiteral("validade_inicio"),
                               QStringLiteral("validade_fim")},
                              {TrimmedOrNull(centre.codigo), TrimmedOrNull(centre.descrit), group, centre.validadeInicio, centre.validadeFim},
                              NewKey::Identity);
    // A refused or failed save is returned as it is, without a commit; a successful one counts as
    // done once the commit succeeds too.
    return !o.done() || t.commit() ? o : Outcome::Fail(c.LastErrorText());
}

Outcome SaveCostCentreGroup(qv::db::Connection& c, qint32 id, const QString& codigo, const QString& descrit)
{
    return SaveRow(c, id, QStringLiteral("tbCentros_Custo_Grupos"), QStringLiteral("grupo_id"), {QStringLiteral("codigo"), QStringLiteral("descrit")},
                   {TrimmedOrNull(codigo), TrimmedOrNull(descrit)}, NewKey::Identity);
}

} // namespace qv::catalogs
