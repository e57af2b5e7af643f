#include "costcentres.h"
#include "qvvariant.h"
#include "vbruntime.h"

namespace qv::catalogs {

namespace {
QVariant trimmedText(const QString& typed)
{
    const QString t = typed.trimmed();
    return t.isEmpty() ? QVariant() : QVariant(t);
}

/** Insert (key read back from the identity) or update, in one transaction. */
Outcome write(qv::db::Connection& c, qint32 id, const QString& table, const QString& key, const QStringList& columns,
              const QVariantList& values)
{
    qv::db::Transaction t(c);
    qint64 saved = id;
    if (id != 0) {
        const qint64 rows = c.Execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, columns.join(QStringLiteral(" = ?, ")), key),
                                      values + QVariantList{id});
        if (rows < 0)
            return Failed(c.LastErrorText());
        if (rows == 0)
            return Refused(RemovedMeanwhile());
    } else {
        if (c.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(columns.size() - 1)),
                      values)
            < 0)
            return Failed(c.LastErrorText());
        bool ok = false;
        const QVariant last = c.Scalar(QStringLiteral("SELECT @@Identity AS last"), {}, &ok);
        if (!ok || qv::IsEmptyOrNull(last))
            return Failed(c.LastErrorText());
        saved = last.toLongLong();
    }
    if (!t.commit())
        return Failed(c.LastErrorText());
    return Done(saved);
}
} // namespace

Outcome SaveCostCentre(qv::db::Connection& c, qint32 id, const CostCentre& centre)
{
    const QString title = QStringLiteral("Tipos de Custos");
    if (qv::IsNoDate(centre.validadeInicio))
        return Refused(QStringLiteral("Não é possível gravar as informações porque o campo da data de inicio de validade não está preenchido."),
                       qv::Mb::Information, title);
    if (qv::IsNoDate(centre.validadeFim))
        return Refused(QStringLiteral("Não é possível gravar as informações porque o campo da data fim de validade não está preenchido."),
                       qv::Mb::Information, title);
    return write(c, id, QStringLiteral("tbCentros_Custo"), QStringLiteral("centro_id"),
                 {QStringLiteral("codigo"), QStringLiteral("descrit"), QStringLiteral("grupo_id"), QStringLiteral("validade_inicio"),
                  QStringLiteral("validade_fim")},
                 {trimmedText(centre.codigo), trimmedText(centre.descrit), qv::IsEmptyOrNull(centre.grupoId) ? QVariant() : centre.grupoId,
                  centre.validadeInicio, centre.validadeFim});
}

Outcome SaveCostCentreGroup(qv::db::Connection& c, qint32 id, const QString& codigo, const QString& descrit)
{
    return write(c, id, QStringLiteral("tbCentros_Custo_Grupos"), QStringLiteral("grupo_id"), {QStringLiteral("codigo"), QStringLiteral("descrit")},
                 {trimmedText(codigo), trimmedText(descrit)});
}

} // namespace qv::catalogs
