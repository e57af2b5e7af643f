/*
 * Turns the texts and picks of the hospital, print template and validator editors into rows
 * through SaveRow. Hospitals and templates need little more than trimming and, for templates, a
 * permitted table name. SaveValidator does the most: it checks the picks and the user's
 * permission, keeps the chosen level's row in place, and only then updates or inserts within its
 * own transaction.
 */
#include "recordcatalogues.h"
#include "tablerows.h"
#include "modcheckpermissions.h"
#include "parentlocks.h"
#include "qvvariant.h"

namespace qv::catalogs {


// The order is a contract with the caller: SaveHospital pairs values[i] with the column at i, so
// moving a name here shifts the typed texts into other columns.
const QStringList& HospitalColumns()
{
    static const QStringList cols{QStringLiteral("code"),       QStringLiteral("nome"),      QStringLiteral("morada"),
                                  QStringLiteral("code_postal"), QStringLiteral("localidade"), QStringLiteral("telefone1"),
                                  QStringLiteral("telefone2"),  QStringLiteral("fax")};
    return cols;
}

Outcome SaveHospital(qv::db::Connection& c, qint32 id, const QStringList& values)
{
    QVariantList v;
    // Reading past the end of the list gives an empty text, so a short list is accepted and its
    // remaining columns become Null.
    for (int i = 0; i < HospitalColumns().size(); ++i)
        v << TrimmedOrNull(values.value(i));
    return SaveRow(c, id, QStringLiteral("tbPlano_Saude_Hospitais"), QStringLiteral("hospital_id"), HospitalColumns(), v, NewKey::Identity);
}

bool IsTemplateTable(const QString& table)
{
    return table == QLatin1String("tbDocumentos_Templates") || table == QLatin1String("tbDocumentos_Recibos_Templates");
}

Outcome SaveTemplate(qv::db::Connection& c, const QString& table, qint32 id, const QString& descrit, const QString& path)
{
    // The table name becomes part of the SQL text and cannot be bound, so it is checked here
    // before SaveRow receives it.
    if (!IsTemplateTable(table))
        return Outcome::Fail(QStringLiteral("A tabela \"%1\" não é uma tabela de modelos de impressão.").arg(table));
    return SaveRow(c, id, table, QStringLiteral("template_id"), {QStringLiteral("descrit"), QStringLiteral("path")},
                   {TrimmedOrNull(descrit), TrimmedOrNull(path)}, NewKey::Identity);
}

// The picks are checked before the permission, so a user without the policy still hears first
// about a missing user or level. For an existing row contactoId must be given but is not written.
Outcome SaveValidator(qv::db::Connection& c, const QString& user, qint32 id, const QVariant& contactoId, const QVariant& levelId)
{
    if (qv::IsEmptyOrNull(contactoId))
        return Outcome::Refuse(QStringLiteral("Tem de indicar um utilizador autorizado."), QStringLiteral("FXContacto_ID"));
    if (qv::IsEmptyOrNull(levelId))
        return Outcome::Refuse(QStringLiteral("Tem de indicar um nível de autorização."), QStringLiteral("FXLevel_ID"));
    if (!modCheckPermissions::CheckSecurityPolicy(c, user, QLatin1String(ValidatorsPolicy)))
        return Outcome::Refuse(QStringLiteral("Não tem permissões alterar Utilizadores Autorizados. Contacte o Administrador do Sistema para que este "
                                      "lhe estabeleça as permissões necessárias."), QString(),
                       qv::Mb::Critical, QStringLiteral("Políticas de Segurança"));
    const QString taken = QStringLiteral("Não pode criar este registo porque o utilizador selecionado já está registado e autorizado.");
    // The level's row is kept until the save commits (a removal of the level counts this row or waits).
    qv::db::Transaction t(c);
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbValidadores_Levels"), QStringLiteral("level_id"), levelId}}))
        return Outcome::Fail(c.LastErrorText());
    // An update changes the level alone; the validator's user stays the one chosen when the row
    // was made.
    if (id != 0) {
        const Outcome o = SaveRow(c, id, QStringLiteral("tbValidadores"), QStringLiteral("validador_id"), {QStringLiteral("level_id")},
                                  {levelId}, NewKey::Identity);
        // Commits only when the row was saved. A refusal is returned as it is, and a failed commit
        // replaces the success.
        return !o.done() || t.commit() ? o : Outcome::Fail(c.LastErrorText());
    }
    bool ok = false;
    const QVariant n = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbValidadores WHERE contacto_id = ?"), {contactoId}, &ok);
    if (!ok)
        return Outcome::Fail(c.LastErrorText());
    if (n.toLongLong() != 0)
        return Outcome::Refuse(taken);
    const Outcome o = SaveRow(c, 0, QStringLiteral("tbValidadores"), QStringLiteral("validador_id"),
                              {QStringLiteral("contacto_id"), QStringLiteral("level_id")}, {contactoId, levelId}, NewKey::Identity);
    // A clash with another editor's insert meets the unique index: the same refusal.
    if (!o.done()) {
        // Looks again to tell a clash from other failures: if the user now has a row, the outcome
        // becomes the refusal, otherwise the first outcome is returned unchanged.
        const QVariant again = c.Scalar(QStringLiteral("SELECT Count(*) FROM tbValidadores WHERE contacto_id = ?"), {contactoId}, &ok);
        if (ok && again.toLongLong() != 0)
            return Outcome::Refuse(taken);
    }
    return !o.done() || t.commit() ? o : Outcome::Fail(c.LastErrorText());
}

} // namespace qv::catalogs
