/*
 * Books an amount as a pair of final documents, one of each advance type, plus a payment row that
 * settles the first of them. Contact, user and payment condition are worked out first because both
 * documents share them. Each type is then looked up, or created when none is flagged, and its
 * document goes through WriteFinalDocument. The payment comes last, since it needs the first
 * document's id. One transaction spans these writes, and once it is open the result stays Failed
 * until the commit succeeds.
 */
#include "advances.h"
#include "billingdocument.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"

namespace qv::dues {

using qv::db::Connection;

namespace {

// What the caller needs from a type row: docName is trimmed, and empty means the document gets no
// number; centro is kept raw, so it can still be Null here.
struct AdvanceType {
    int id = 0;
    QVariant centro;
    QString docName;
};

/** The first type flagged by the column; made with its counter when none is. */
bool advanceType(Connection& c, bool debit, AdvanceType* t, QString* error)
{
    const QString flag = debit ? QStringLiteral("adiantamento") : QStringLiteral("adiantamento_credito");
    const QString select = QStringLiteral("SELECT tipo_doc_id, centro_id, doc_name FROM tbDocumentos_Tipos "
                                          "WHERE %1 <> 0 ORDER BY tipo_doc_id")
                               .arg(flag);
    // Two passes at most: the first looks for a flagged type and inserts one if there is none, the
    // second reads it back through the same query. The row is therefore used only if it carries
    // the flag; if id 10123 already exists unflagged, the insert adds nothing and the second pass
    // ends in the error below.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto rs = c.OpenRecordset(select);
        if (!rs) {
            *error = LastError(c);
            return false;
        }
        if (!rs->EOF_()) {
            t->id = rs->Value(0).toInt();
            t->centro = rs->Value(1);
            t->docName = qv::TextOrEmpty(rs->Value(2)).trimmed();
            return true;
        }
        if (attempt == 1)
            break;
        // For a debit this gives id 10123, counter name "10123_no", peso 1 and the flags 1 and 0;
        // for a credit 10124, "10124_no", peso -1 and 0 and 1. The same name goes into doc_name
        // and tbContadores, which ties the type to its counter.
        const int id = debit ? kDebitAdvanceType : kCreditAdvanceType;
        const QString name = QStringLiteral("%1_no").arg(id);
        // Fixed values only; a row of that key or counter made meanwhile is kept.
        const QString type =
            QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, is_recibo, needs_recibo, "
                           "change_stocks, predef, doc_name, filename, link_encomendas, centro_id, adiantamento, "
                           "adiantamento_credito) SELECT %1, 'Adiantamento', %2, 0, 1, 0, 0, '%3', 'Documento.doc', 0, "
                           "NULL, %4, %5 WHERE NOT EXISTS (SELECT 1 FROM tbDocumentos_Tipos WHERE tipo_doc_id = %1)")
                .arg(id)
                .arg(debit ? 1 : -1)
                .arg(name)
                .arg(debit ? 1 : 0)
                .arg(debit ? 0 : 1);
        const QString counter = QStringLiteral("INSERT INTO tbContadores (nome, contador) SELECT '%1', 1 "
                                               "WHERE NOT EXISTS (SELECT 1 FROM tbContadores WHERE nome = '%1')")
                                    .arg(name);
        // Only a negative result is a failure. Zero rows is a normal answer here, because NOT
        // EXISTS skips a row that is already there.
        if (c.Execute(type) < 0 || c.Execute(counter) < 0) {
            *error = LastError(c);
            return false;
        }
    }
    *error = QStringLiteral("Não foi possível criar o tipo de documento de adiantamento.");
    return false;
}

/** Steps 3 to 6: the document user and the payment condition, and the receipt's contact for 0. */
bool documentUserAndCondition(Connection& c, int armazem, qint64 recibo, int& contacto, const QString& user,
                              QVariant* utilizador, int* condPag, QString* error)
{
    *condPag = DefaultCondition(c, error);
    // DefaultCondition returns 0 both for an empty table and for a failed query, so the error text
    // is what tells them apart. The caller must pass it in empty.
    if (!error->isEmpty())
        return false;
    bool ok = false;
    const QVariant userContact =
        c.Scalar(QStringLiteral("SELECT contacto_id FROM tbUsers WHERE descrit = ?"), {user.trimmed()}, &ok);
    if (!ok) {
        *error = LastError(c);
        return false;
    }
    *utilizador = qv::IsEmptyOrNull(userContact) ? QVariant(0) : QVariant(userContact.toInt());
    // Has to come before the client lookup below, which needs the contact. If the receipt has no
    // contact either, contacto stays 0 and the defaults found so far stand.
    if (contacto == 0) {
        const QVariant v = c.Scalar(QStringLiteral("SELECT contacto_id FROM tbDocumentos_Recibos "
                                                   "WHERE armazem_id = ? AND recibo_id = ?"),
                                    {armazem, recibo}, &ok);
        if (!ok) {
            *error = LastError(c);
            return false;
        }
        if (!qv::IsEmptyOrNull(v))
            contacto = v.toInt();
    }
    // The client's own values win over the defaults, each by itself. With a user contact of 7 and
    // a default condition of 2, a client with comercial_id 12 and a Null cond_pag_id ends with 12
    // and 2.
    if (contacto != 0) {
        auto rs = c.OpenRecordset(QStringLiteral("SELECT comercial_id, cond_pag_id FROM tbClientes WHERE contacto_id = ?"),
                                  {contacto});
        if (!rs) {
            *error = LastError(c);
            return false;
        }
        if (!rs->EOF_()) {
            if (!qv::IsEmptyOrNull(rs->Value(0)))
                *utilizador = rs->Value(0).toInt();
            if (!qv::IsEmptyOrNull(rs->Value(1)))
                *condPag = rs->Value(1).toInt();
        }
    }
    return true;
}

} // namespace

AdvanceResult AdjustPagamentoCriarDocumento(Connection& c, int armazem, qint64 recibo, qv::Currency amount,
                                            int direction, int& contacto, const QString& user)
{
    AdvanceResult out;
    out.kind = qv::Outcome::Kind::Failed; // until the end is reached
    if (recibo == 0 && contacto == 0) {
        qv::MsgBox(kAdvanceNoReceiptNorContact, qv::Mb::Information);
        out.message = kAdvanceNoReceiptNorContact.trimmed();
        return out;
    }
    // Nothing to book counts as success: the ids in the result stay 0, and neither a transaction
    // nor a counter is touched.
    if (amount <= qv::Currency()) {
        out.kind = qv::Outcome::Kind::Done;
        return out;
    }
    qv::db::Transaction tx(c, qv::db::TransactionMode::AllOrNothing);
    QVariant utilizador;
    int condPag = 0;
    // Work on a copy, so that the caller's contacto changes only after the commit and keeps its
    // value on every failure.
    int contact = contacto;
    if (!documentUserAndCondition(c, armazem, recibo, contact, user, &utilizador, &condPag, &out.message))
        return out;
    bool found = false;
    ContactFields fields;
    // A contact missing from the view is not an error: found stays false, the name and address are
    // Null, and the documents are written without a contact.
    if (contact != 0) {
        fields = ReadContactFields(c, contact, &found, &out.message);
        if (!out.message.isEmpty())
            return out;
    } else {
        fields = {qv::Null(), qv::Null(), qv::Null(), qv::Null(), qv::Null()};
    }
    const bool debitFirst = direction == 1;
    // The first pass writes the document to be paid, the second the one left open. Direction 1
    // gives debit then credit; direction 2, or any other value, gives credit then debit.
    for (int k = 0; k < 2; ++k) {
        AdvanceType type;
        if (!advanceType(c, k == 0 ? debitFirst : !debitFirst, &type, &out.message))
            return out;
        NewDocument d;
        d.armazem = armazem;
        d.tipoDocId = type.id;
        d.numbered = !type.docName.isEmpty();
        d.contacto = found ? QVariant(contact) : qv::Null();
        d.utilizador = utilizador;
        d.condPag = condPag;
        d.user = user;
        d.fields = fields;
        d.amount = amount;
        // Unlike the contact, a missing centre is written as 0 and not as Null.
        d.centro = qv::IsEmptyOrNull(type.centro) ? QVariant(0) : QVariant(type.centro.toInt());
        d.zeroDiscount = qv::Null();
        d.lineName = kAdvanceLine;
        const WrittenDocument w = WriteFinalDocument(c, d);
        if (!w.done()) {
            out.message = w.message;
            return out;
        }
        (k == 0 ? out.paidDocument : out.openDocument) = w.id;
    }
    if (!TakeCounter(c, QStringLiteral("pag_id"), &out.pagId, &out.message))
        return out;
    // Only the first document is tied to the receipt, for the whole amount; the second gets no
    // payment row, which is what leaves it open. Any row count other than 1 is treated as a
    // failure.
    if (c.Execute(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, "
                                 "data, data_debito, valor) VALUES (?, ?, ?, ?, %1, NULL, ?)")
                      .arg(c.dialect().Now()),
                  {armazem, out.pagId, out.paidDocument, recibo, QVariant::fromValue(amount)})
        != 1) {
        out.message = LastError(c);
        return out;
    }
    if (!tx.commit()) {
        out.message = LastError(c);
        return out;
    }
    contacto = contact;
    out.kind = qv::Outcome::Kind::Done;
    return out;
}

} // namespace qv::dues
