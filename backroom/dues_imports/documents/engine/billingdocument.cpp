/*
 * Writes one billing document with its single line, and holds the small reads and error helpers
 * that the advance and import code share. WriteFinalDocument draws the document id, inserts the
 * header, draws the item id, inserts the line and only then finalises, all in one transaction. The
 * helpers report trouble through an error text that they leave alone on success, so callers pass
 * it in empty and test it afterwards.
 */
#include "billingdocument.h"
#include "counters.h"
#include "parentlocks.h"
#include "qvvariant.h"
#include "signingchain.h"
#include "values.h"

namespace qv::dues {

using qv::db::Connection;

namespace {

// Blank text becomes Null so that documents never store empty strings through it: "  " gives Null
// and " Ana " gives "Ana".
QVariant trimmedOrNull(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return qv::Null();
    const QString t = v.toString().trimmed();
    return t.isEmpty() ? qv::Null() : QVariant(t);
}

// Reads by column name, so each query that feeds it must select all five of these columns;
// ReadContactFields and ReadMember both do.
ContactFields fieldsOf(const qv::db::Recordset& rs)
{
    ContactFields f;
    f.nome = trimmedOrNull(rs.Value(QStringLiteral("nome_union")));
    f.morada = trimmedOrNull(rs.Value(QStringLiteral("morada")));
    f.codPostal = trimmedOrNull(rs.Value(QStringLiteral("cod_postal")));
    f.localidade = trimmedOrNull(rs.Value(QStringLiteral("localidade")));
    f.contribuinte = trimmedOrNull(rs.Value(QStringLiteral("no_contribuinte")));
    return f;
}

ContactFields noFields()
{
    return {qv::Null(), qv::Null(), qv::Null(), qv::Null(), qv::Null()};
}

} // namespace

// Never returns an empty text. Callers take an empty error for success, so a failure without
// driver text, such as an insert that touched no row, still needs some wording.
QString LastError(Connection& c)
{
    const QString t = c.LastErrorText();
    return t.isEmpty() ? QStringLiteral("Erro na base de dados.") : t;
}

// Tells a missing counter row from a database failure: with the error list cleared first, a failed
// Take that leaves it empty means the row is not there. On failure value is left unchanged.
bool TakeCounter(Connection& c, const QString& name, qint64* value, QString* error)
{
    c.ClearErrors(); // a missing row is no failure of the connection
    const auto taken = qv::db::Counters::Take(c, name);
    if (!taken) {
        *error = c.Errors().isEmpty() ? QStringLiteral("Não existe o contador \"%1\".").arg(name) : LastError(c);
        return false;
    }
    *value = *taken;
    return true;
}

// No row and a failed query both return Null fields with found false; only the failure fills
// error, so check that before trusting found.
ContactFields ReadContactFields(Connection& c, qint64 contacto, bool* found, QString* error)
{
    *found = false;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT nome_union, morada, cod_postal, localidade, no_contribuinte "
                                             "FROM vwContactos_Completos_Full WHERE contacto_id = ?"),
                              {contacto});
    if (!rs) {
        *error = LastError(c);
        return noFields();
    }
    if (rs->EOF_())
        return noFields();
    *found = true;
    return fieldsOf(*rs);
}

// An unknown number gives found false with no error. The query has no ORDER BY, so if several rows
// share a no_socio, which one is returned is up to the database.
MemberRow ReadMember(Connection& c, const QString& noSocio, QString* error)
{
    MemberRow m;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT contacto_id, nome_union, morada, cod_postal, localidade, "
                                             "no_contribuinte FROM vwAssociados_Completos WHERE no_socio = ?")
                                  + c.dialect().TopSuffix(1),
                              {noSocio});
    if (!rs) {
        *error = LastError(c);
        return m;
    }
    if (rs->EOF_())
        return m;
    m.found = true;
    m.contacto = rs->Value(QStringLiteral("contacto_id"));
    m.fields = fieldsOf(*rs);
    return m;
}

int DefaultCondition(Connection& c, QString* error)
{
    bool ok = false;
    QVariant v = c.Scalar(QStringLiteral("SELECT cond_pag_id FROM tbCondicoes_Pagamento WHERE predef <> 0 "
                                         "ORDER BY cond_pag_id"),
                          {}, &ok);
    // An id of 0 counts as no default and falls through to the lowest id.
    if (ok && qv::IsNonZero(v))
        return v.toInt();
    if (ok)
        v = c.Scalar(QStringLiteral("SELECT MIN(cond_pag_id) FROM tbCondicoes_Pagamento"), {}, &ok);
    if (!ok) {
        *error = LastError(c);
        return 0;
    }
    // MIN over an empty table yields one Null row, not an error, and that becomes 0.
    return qv::IsEmptyOrNull(v) ? 0 : v.toInt();
}

// On failure id may already hold a drawn number, so callers use it only after checking done().
WrittenDocument WriteFinalDocument(Connection& c, const NewDocument& d)
{
    WrittenDocument out;
    out.kind = qv::Outcome::Kind::Failed; // until the end is reached
    qv::db::Transaction tx(c, qv::db::TransactionMode::AllOrNothing);
    qint64 item = 0;
    if (!TakeCounter(c, QStringLiteral("documento_main_id"), &out.id, &out.message))
        return out;
    const QString now = c.dialect().Now();
    // A given date is bound as a parameter, while the server's clock is an SQL expression placed
    // in the text. The placeholder and the extra parameter must come and go together: 20
    // parameters with a date, 19 without.
    const QString date = d.data.isValid() ? QStringLiteral("?") : now;
    QVariantList params{d.contacto, out.id, d.tipoDocId, d.armazem};
    if (d.data.isValid())
        params << d.data;
    // The order must match the placeholders in the insert below. A numbered document starts with
    // finalizado 0 and is left to FinaliseDocument; one without a number is stored as final at
    // once. The amount goes in twice, as valor and total, since iva is 0.
    params << (d.numbered ? 0 : 1) << d.utilizador << d.condPag << trimmedOrNull(d.user) << trimmedOrNull(d.user)
           << d.fields.nome << d.fields.morada << d.fields.codPostal << d.fields.localidade << d.fields.contribuinte
           << QVariant::fromValue(d.amount) << QVariant::fromValue(d.amount) << d.zeroDiscount << d.zeroDiscount
           << d.centro;
    const QString insert = QStringLiteral(
        "INSERT INTO tbDocumentos (contacto_id, documento_main_id, tipo_doc_id, armazem_id, data, finalizado, "
        "imprimido, anulado, utilizador_id, cond_pag_id, data_created, data_modified, created_by, modified_by, nome, "
        "genero_id, morada, cod_postal, localidade, contribuinte, valor, iva, total, desconto, desconto_perc, "
        "centro_id) VALUES (?, ?, ?, ?, %1, ?, 0, 0, ?, ?, %2, %2, ?, ?, ?, 1, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)")
                               .arg(date, now);
    // The warehouse is the installation's number, the condition the receipt's copy or the default (0 when
    // there is none): neither needs a row behind it. The line's VAT rate is always 0, which has none.
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbArmazens"), QStringLiteral("armazem_id"), d.armazem, true},
                                      {QStringLiteral("tbDocumentos_Tipos"), QStringLiteral("tipo_doc_id"), d.tipoDocId},
                                      {QStringLiteral("tbCondicoes_Pagamento"), QStringLiteral("cond_pag_id"), d.condPag, true},
                                      {QStringLiteral("tbTaxas_Iva"), QStringLiteral("iva_id"), 0, true}})
        || c.Execute(insert, params) != 1) {
        out.message = LastError(c);
        return out;
    }
    if (!TakeCounter(c, QStringLiteral("documento_item_id"), &item, &out.message))
        return out;
    // Quantity 1 at the full amount, with no tax or discount, keeps the line equal to the header:
    // an amount of 25 gives price 25 and total 25.
    if (c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, "
                                 "produto_id, codigo, nome, preco, taxa_iva, iva_id, desconto, quantidade, "
                                 "tipo_detail_id) VALUES (?, ?, ?, NULL, NULL, ?, ?, 0, 0, 0, 1, 2)"),
                  {d.armazem, out.id, item, d.lineName, QVariant::fromValue(d.amount)})
        != 1) {
        out.message = LastError(c);
        return out;
    }
    // Runs after both inserts, so header and line are in place when the document is finalised, and
    // before the commit, so a refusal here leaves this transaction uncommitted.
    if (d.numbered) {
        const qv::fiscal::FinaliseResult f = qv::fiscal::FinaliseDocument(c, d.armazem, out.id);
        if (!f.ok) {
            out.message = f.error;
            return out;
        }
        out.numero = f.numero;
    }
    if (!tx.commit()) {
        out.message = LastError(c);
        return out;
    }
    out.kind = qv::Outcome::Kind::Done;
    return out;
}

} // namespace qv::dues
