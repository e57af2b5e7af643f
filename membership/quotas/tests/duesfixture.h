/*
 * Builds a known set of dues rows so that the tests can predict the ids, numbers and messages the
 * engine answers with. Statements() lists the SQL, which clears the dues tables before it fills
 * them, so one database can serve many tests. Apply() runs the member fixture first and this list
 * after it, because the last statements change an event and a member that are expected to exist by
 * then.
 */
#pragma once
// The dues rows on top of the member fixture: a quota document type (90, counter "90_no"), one whose counter row
// is missing (91), one without doc_name (92); the counters; two payment conditions; quota types of every
// pricing and rule, and the faulty ones; modality 1 (Natação) tied to type 3. Member 599 has a member row but
// no contact (missing from vwAssociados_Completos).
#include "memberfixture.h"

namespace duesfixture {

// These values are the tipo_id of the rows inserted by Statements(), so the two must change
// together. SemDocTipo points at document type 93, which is not among the types 90 to 92 inserted
// here.
enum Type {
    Fixa = 1, Rendimentos = 2, Modalidade = 3, Seguro = 4, SemRegra = 5, SemTipoDoc = 6, SemContador = 7, NomeNulo = 8,
    ColunaErrada = 9, Grupo = 10, SemDocTipo = 11, Livre = 12
};

inline QStringList Statements()
{
    QStringList s;
    for (const char* t : {"tbAssociados_Quotas", "tbAssociados_Quotas_Tipos", "tbAssociados_Rendimentos", "tbDocumentos",
                          "tbDocumentos_Details", "tbDocumentos_Recibos", "tbDocumentos_Pagamentos", "tbCondicoes_Pagamento"})
        s << QStringLiteral("DELETE FROM %1").arg(QLatin1String(t));
    s << QStringLiteral("DELETE FROM tbDocumentos_Tipos WHERE tipo_doc_id IN (90, 91, 92)")
      << QStringLiteral("DELETE FROM tbContadores WHERE nome IN ('documento_main_id', 'documento_item_id', '90_no', '91_no', "
                        "'recibo_id', 'pag_id')")
      << QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, centro_id) VALUES (90, 'Quotização', 1, '90_no', 7)")
      << QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, centro_id) VALUES (91, 'Sem contador', 1, '91_no', NULL)")
      << QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, centro_id) VALUES (92, 'Sem nome', 1, NULL, NULL)")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('documento_main_id', 100)")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('documento_item_id', 500)")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('90_no', 20)")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('recibo_id', 30)")
      << QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES ('pag_id', 40)")
      << QStringLiteral("INSERT INTO tbCondicoes_Pagamento (cond_pag_id, descrit, predef) VALUES (1, 'A 30 dias', 0)")
      << QStringLiteral("INSERT INTO tbCondicoes_Pagamento (cond_pag_id, descrit, predef) VALUES (2, 'Pronto', 1)");
    // One column list serves the twelve rows below. Type 1 reads as: proposed by default, document
    // type 90, one per month (unica), fixed value 25, no rate, rule 1 on data_rescisao and
    // data_socio.
    const QString t = QStringLiteral("INSERT INTO tbAssociados_Quotas_Tipos (tipo_id, descrit, predef, tipo_doc_id, unica, quota_fixa, "
                                     "quota_valor, taxa, campo_tipo, campo_intervalo, campo_intervalo_out) VALUES ");
    s << t + QStringLiteral("(1, 'Fixa', 1, 90, 1, 1, 25, NULL, 1, 'data_rescisao', 'data_socio')")
      << t + QStringLiteral("(2, 'Rendimentos', 0, 90, 0, 0, NULL, 0.05, 4, 'activo', NULL)")
      << t + QStringLiteral("(3, 'Natação', 0, 90, 1, 1, 10, NULL, 3, 'evento_id', NULL)")
      << t + QStringLiteral("(4, 'Seguro', 0, 90, 1, 1, 5, NULL, 2, 'seguro', NULL)")
      << t + QStringLiteral("(5, 'Sem regra', 0, 90, 0, 1, 5, NULL, NULL, NULL, NULL)")
      << t + QStringLiteral("(6, 'Sem tipo', 0, NULL, 0, 1, 5, NULL, 4, 'activo', NULL)")
      << t + QStringLiteral("(7, 'Sem contador', 0, 91, 0, 1, 5, NULL, 4, 'activo', NULL)")
      << t + QStringLiteral("(8, 'Nome nulo', 0, 92, 0, 1, 5, NULL, 4, 'activo', NULL)")
      << t + QStringLiteral("(9, 'Coluna errada', 0, 90, 0, 1, 5, NULL, 1, 'nao_existe', NULL)")
      << t + QStringLiteral("(10, 'Grupo', 0, 90, 1, 1, 5, NULL, 2, 'mutualidade_activo', NULL)")
      << t + QStringLiteral("(11, 'Sem documento', 0, 93, 0, 1, 5, NULL, 4, 'activo', NULL)")
      << t + QStringLiteral("(12, 'Livre', 0, 90, 0, 1, 8, NULL, 4, 'activo', NULL)")
      << QStringLiteral("UPDATE tbContactos_Eventos_Tipos SET tipo_quota_id = 3 WHERE evento_id = 1")
      << QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio) VALUES (599, '599')")
      << QStringLiteral("UPDATE tbAssociados SET data_socio = '2010-01-10 00:00:00' WHERE contacto_id = 501");
    return s;
}

/** Applies the member fixture for login, then the dues rows; "" on success. */
inline QString Apply(qv::db::Connection& c, const QString& login)
{
    QString e = memberfixture::Apply(c, login);
    if (!e.isEmpty())
        return e;
    // A negative result from Execute is a failure. The loop stops at the first one and returns the
    // statement with the database's error, so later rows are not applied on top of a gap.
    for (const QString& st : Statements())
        if (c.Execute(st) < 0)
            return st + QStringLiteral(": ") + c.LastErrorText();
    return QString();
}

} // namespace duesfixture
