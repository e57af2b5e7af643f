/*
 * Builds the expected section in memory and cuts the matching section out of an exported file, so
 * that a test can compare the two byte for byte. write() loads the customers, the documents and
 * the warehouse address, sorts row positions by document number, then passes over the documents
 * twice: once for the totals, which precede the invoices in the output, and once to write each
 * invoice. The document record set's cursor is the shared state: it must stand on the right row
 * before money() or invoice() is called.
 */
#pragma once
// The SourceDocuments section of a SAF-T file written the plain way: every exported document read into one
// record set and ordered by number, its lines read with a query of their own, each value through the
// record sets. The export's streamed section must give the same bytes.
#include "connection.h"
#include "fiscalvalues.h"
#include "saftexport.h"
#include "saftwriter.h"
#include "signingchain.h"
#include <QBuffer>
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace fiscaltest {

// Holds references to the connection and the options, so both must outlive it.
class ReferenceSection {
public:
    ReferenceSection(qv::db::Connection& c, const qv::fiscal::SaftOptions& o) : m_c(c), m_o(o) {}
    /** The section's bytes, from its start tag to its end tag included; "" when a query failed. */
    QByteArray write()
    {
        using qv::fiscal::DocumentNumber;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        qv::fiscal::XmlLines x(&buffer);
        // x is local to write(), so m_x, which invoice() and address() write through, is valid
        // only while write() runs.
        m_x = &x;
        auto customers = m_c.OpenRecordset(QStringLiteral("SELECT contacto_id FROM vwClientes_Completos WHERE no_contribuinte IS NOT NULL"));
        // The Value(n) and money(n) numbers used on m_docs count this select list from 0: 1 is
        // documento_no, 9 valor, 10 desconto, 13 total, 14 peso, 17 no_dias. A column added
        // anywhere but at the end shifts them. The two LEFT JOINs keep documents without an
        // invoice type code or payment terms; invoice() then falls back to a type chosen by peso
        // and to 0 days.
        m_docs = m_c.OpenRecordset(QStringLiteral(
            "SELECT d.documento_main_id, d.documento_no, d.data, d.anulado, d.hash, d.contacto_id, d.morada, d.localidade, "
            "d.cod_postal, d.valor, d.desconto, d.desconto_perc, d.iva, d.total, t.peso, t.doc_name, it.codigo AS invoice_type, "
            "cp.no_dias, d.tipo_doc_id FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
            "LEFT JOIN tbDocumentos_Tipos_InvoiceTypes it ON it.invoice_type_id = t.invoice_type_id "
            "LEFT JOIN tbCondicoes_Pagamento cp ON cp.cond_pag_id = d.cond_pag_id "
            "WHERE d.armazem_id = ? AND t.invoice_type_id IS NOT NULL AND t.peso <> 0 AND COALESCE(d.finalizado, 0) <> 0 "
            "AND d.documento_no IS NOT NULL AND d.data >= ? AND d.data <= ? ORDER BY d.tipo_doc_id, d.documento_main_id"),
            {m_o.armazem, QDateTime(m_o.inicio, QTime(0, 0)), QDateTime(m_o.fim, QTime(23, 59, 59))});
        auto w = m_c.OpenRecordset(QStringLiteral("SELECT morada, localidade, cod_postal FROM tbArmazens WHERE armazem_id = ?"), {m_o.armazem});
        if (!customers || !m_docs || !w)
            return {};
        for (customers->MoveFirst(); !customers->EOF_(); customers->MoveNext())
            m_customers.insert(customers->Value(0).toLongLong());
        // A warehouse without a row gives three nulls, which address() writes as "Desconhecido".
        m_warehouse = w->EOF_() ? QVariantList{QVariant(), QVariant(), QVariant()} : QVariantList{w->Value(0), w->Value(1), w->Value(2)};
        // Pairs of document number and row position. Sorting the parsed number avoids text order,
        // in which "10" would come before "2".
        QList<std::pair<qint64, int>> order;
        // Numbers that are blank, not whole, zero or negative are left out of the section
        // altogether, including its count and totals.
        for (m_docs->MoveFirst(); !m_docs->EOF_(); m_docs->MoveNext())
            if (DocumentNumber(m_docs->Value(1)).value_or(0) > 0)
                order.append({*DocumentNumber(m_docs->Value(1)), m_docs->AbsolutePosition()});
        // Types share numbers, so ties are normal, and the stable sort keeps them in the query's
        // order of type and document id: numbers 1 and 2 of type 1 with number 1 of type 2 come
        // out as 1 (type 1), 1 (type 2), 2.
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        x.Open("SourceDocuments", QStringLiteral("xmlns=\"urn:OECD:StandardAuditFile-Tax:PT_1.01_01\""));
        if (!order.isEmpty()) {
            // Summed unrounded and rounded once when written, so that cents are not lost document
            // by document.
            qv::Currency debit, credit;
            for (const auto& e : order) {
                m_docs->SetAbsolutePosition(e.second);
                // Cancelled documents add nothing to the totals but still count in NumberOfEntries
                // and are written below. A document with valor 100, desconto 10 and a positive
                // peso adds 90 to credit; with a negative peso it adds 90 to debit.
                if (m_docs->Value(3).toInt() == 0)
                    (m_docs->Value(14).toInt() < 0 ? debit : credit) += money(9) - money(10);
            }
            x.Open("SalesInvoices");
            x.Leaf("NumberOfEntries", QString::number(order.size()));
            x.Leaf("TotalDebit", qv::fiscal::SaftNumber(QVariant::fromValue(debit.rounded(2))));
            x.Leaf("TotalCredit", qv::fiscal::SaftNumber(QVariant::fromValue(credit.rounded(2))));
            for (const auto& e : order) {
                m_docs->SetAbsolutePosition(e.second);
                // A failed line query discards everything written so far, so a caller never gets a
                // partial section.
                if (!invoice())
                    return {};
            }
            x.Close("SalesInvoices");
        }
        x.Close("SourceDocuments");
        // Must come before the buffer is read, so that nothing the writer may still hold is
        // missing from the result.
        x.flush();
        return buffer.data();
    }

private:
    qv::Currency money(int column) const { return qv::MoneyOrZero(m_docs->Value(column)); }
    static QString day(const QDateTime& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
    // Does not trim, unlike orUnknown(): a text of spaces counts as a value here but becomes
    // "Desconhecido" there.
    static bool blank(const QVariant& v) { return qv::IsEmptyOrNull(v) || v.toString().isEmpty(); }
    static QString orUnknown(const QVariant& v, int cut)
    {
        return qv::IsEmptyOrNull(v) || v.toString().trimmed().isEmpty() ? QStringLiteral("Desconhecido")
                                                                        : qv::fiscal::XmlLines::Text(v.toString(), cut);
    }
    void address(const QVariant& morada, const QVariant& localidade, const QVariant& codPostal)
    {
        m_x->Open("Address");
        m_x->Leaf("AddressDetail", orUnknown(morada, 60));
        m_x->Leaf("City", orUnknown(localidade, 50));
        m_x->Leaf("PostalCode", orUnknown(codPostal, 20));
        m_x->Leaf("Country", QStringLiteral("Desconhecido"));
        m_x->Close("Address");
    }
    // Writes the document on which m_docs stands; false when its lines cannot be read, with the
    // Invoice element left unclosed.
    bool invoice()
    {
        using qv::fiscal::SaftNumber;
        using qv::fiscal::XmlLines;
        XmlLines& x = *m_x;
        const auto& d = m_docs;
        const QDateTime data = d->Value(2).toDateTime();
        const int peso = d->Value(14).toInt();
        const QString unknown = QStringLiteral("Desconhecido"), diverse = QStringLiteral("DIVERSOSAFT1.01_01");
        x.Open("Invoice");
        // doc_name "FT", warehouse 1 and number 3 give "FT 1/3".
        x.Leaf("InvoiceNo", XmlLines::Text(QStringLiteral("%1 %2/%3").arg(d->Value(15).toString()).arg(m_o.armazem).arg(d->Value(1).toString().trimmed())));
        x.Leaf("InvoiceStatus", d->Value(3).toInt() != 0 ? QStringLiteral("A") : QStringLiteral("N"));
        x.Leaf("Hash", blank(d->Value(4)) ? QStringLiteral("0") : XmlLines::Text(d->Value(4).toString()));
        x.Leaf("HashControl", QStringLiteral("1"));
        x.Leaf("Period", QString::number(data.date().month()));
        x.Leaf("InvoiceDate", day(data));
        // The invoice type's own code wins; the sign of peso decides only when there is none. The
        // query has already excluded a peso of 0.
        x.Leaf("InvoiceType", !blank(d->Value(16)) ? XmlLines::Text(d->Value(16).toString()) : QString::fromLatin1(peso > 0 ? "FT" : "NC"));
        x.Leaf("SelfBillingIndicator", QStringLiteral("0"));
        x.Leaf("SystemEntryDate", day(data) + QLatin1Char('T') + data.toString(QStringLiteral("HH:mm:ss")));
        x.Leaf("TransactionID", QStringLiteral("%1 %2 %3").arg(day(data)).arg(m_o.armazem).arg(d->Value(0).toString()));
        const QVariant contact = d->Value(5);
        // m_customers holds only contacts with a no_contribuinte, so a document whose contact
        // lacks one, or that has no contact, gets customer "0".
        x.Leaf("CustomerID", !qv::IsEmptyOrNull(contact) && m_customers.contains(contact.toLongLong()) ? contact.toString() : QStringLiteral("0"));
        x.Open("ShipTo");
        x.Leaf("DeliveryDate", day(data));
        address(d->Value(6), d->Value(7), d->Value(8));
        x.Close("ShipTo");
        x.Open("ShipFrom");
        x.Leaf("DeliveryDate", day(data));
        address(m_warehouse[0], m_warehouse[1], m_warehouse[2]);
        x.Close("ShipFrom");
        // Here too the Value(n) numbers on l follow the select list from 0; 9 is the tax code of
        // the LEFT JOIN, null when the line's iva_id has no match.
        auto l = m_c.OpenRecordset(QStringLiteral("SELECT l.produto_id, l.codigo, l.nome, l.quantidade, l.preco_unitario, l.preco_total, "
                                                  "l.taxa_iva, l.iva_descrit, l.desconto_valor, t.codigo FROM vwDocumentos_Details l "
                                                  "LEFT JOIN tbTaxas_Iva t ON t.iva_id = l.iva_id WHERE l.documento_main_id = ? "
                                                  "AND l.armazem_id = ? ORDER BY l.documento_id"),
                                   {d->Value(0), m_o.armazem});
        if (!l)
            return false;
        // The header discount is a fraction spread over the lines: a desconto_perc of 0.1 gives
        // 0.9, so a line total of 10 is written as 9. A null discount gives 1.
        const qv::Currency factor = qv::Currency::fromUnits(1) - money(11);
        int number = 0;
        for (l->MoveFirst(); !l->EOF_(); l->MoveNext()) {
            const QString name = blank(l->Value(2)) ? unknown : XmlLines::Text(l->Value(2).toString(), 60);
            const qv::Currency total = qv::MoneyOrZero(l->Value(5));
            x.Open("Line");
            x.Leaf("LineNumber", QString::number(++number));
            // produto_id only decides whether the line has a product; the value written is codigo.
            x.Leaf("ProductCode", qv::IsEmptyOrNull(l->Value(0)) ? diverse : XmlLines::Text(l->Value(1).toString(), 30));
            x.Leaf("ProductDescription", name);
            x.Leaf("Quantity", SaftNumber(l->Value(3)));
            x.Leaf("UnitOfMeasure", unknown);
            x.Leaf("UnitPrice", SaftNumber(QVariant::fromValue(qv::MoneyOrZero(l->Value(4)) * factor)));
            x.Leaf("TaxPointDate", day(data));
            x.Leaf("Description", name);
            // The sides swap when the signs of peso and the line total differ: a total of 10 is a
            // credit with a positive peso and a debit with a negative one, and -10 the reverse.
            x.Leaf((peso > 0) == (total > qv::Currency()) ? "CreditAmount" : "DebitAmount", SaftNumber(QVariant::fromValue(total * factor)));
            x.Open("Tax");
            x.Leaf("TaxType", QStringLiteral("IVA"));
            x.Leaf("TaxCountryRegion", QStringLiteral("PT"));
            x.Leaf("TaxCode", blank(l->Value(9)) ? QStringLiteral("NOR") : XmlLines::Text(l->Value(9).toString(), 10));
            // The rate is stored as a fraction, so 0.23 is written as 23.
            x.Leaf("TaxPercentage", SaftNumber(QVariant::fromValue(qv::MoneyOrZero(l->Value(6)) * 100)));
            x.Close("Tax");
            if (!blank(l->Value(7)))
                x.Leaf("TaxExemptionReason", XmlLines::Text(l->Value(7).toString(), 60));
            if (!qv::IsEmptyOrNull(l->Value(8)) && qv::MoneyOrZero(l->Value(8)) != qv::Currency())
                x.Leaf("SettlementAmount", SaftNumber(l->Value(8)));
            x.Close("Line");
        }
        // A document without lines gets one placeholder line of zeros, so each Invoice written has
        // at least one Line. With no total to compare, peso alone picks the side.
        if (number == 0) {
            x.Open("Line");
            x.Leaf("LineNumber", QStringLiteral("1"));
            x.Leaf("ProductCode", diverse);
            x.Leaf("ProductDescription", unknown);
            x.Leaf("Quantity", QStringLiteral("0"));
            x.Leaf("UnitOfMeasure", unknown);
            x.Leaf("UnitPrice", QStringLiteral("0"));
            x.Leaf("TaxPointDate", day(data));
            x.Leaf("Description", unknown);
            x.Leaf(peso > 0 ? "CreditAmount" : "DebitAmount", QStringLiteral("0"));
            x.Open("Tax");
            x.Leaf("TaxType", QStringLiteral("IVA"));
            x.Leaf("TaxCountryRegion", QStringLiteral("PT"));
            x.Leaf("TaxCode", QStringLiteral("NOR"));
            x.Leaf("TaxPercentage", QStringLiteral("0"));
            x.Close("Tax");
            x.Close("Line");
        }
        x.Open("DocumentTotals");
        x.Leaf("TaxPayable", SaftNumber(d->Value(12)));
        x.Leaf("NetTotal", SaftNumber(QVariant::fromValue(money(9) - money(10).rounded(2))));
        x.Leaf("GrossTotal", SaftNumber(d->Value(13)));
        x.Open("Currency");
        // A null total is handled apart because money() reads it as zero, and the comparison below
        // would then put a positive peso on the debit side.
        if (qv::IsEmptyOrNull(d->Value(13)))
            x.Leaf(peso > 0 ? "CurrencyCreditAmount" : "CurrencyDebitAmount", QStringLiteral("0"));
        else
            x.Leaf((peso > 0) == (money(13) > qv::Currency()) ? "CurrencyCreditAmount" : "CurrencyDebitAmount", SaftNumber(d->Value(13)));
        x.Close("Currency");
        x.Open("Settlement");
        if (!qv::IsEmptyOrNull(d->Value(10)) && money(10) != qv::Currency())
            x.Leaf("SettlementAmount", SaftNumber(d->Value(10)));
        // Missing payment terms mean 0 days, so settlement falls on the document's own date; 30
        // days from 2024-01-31 gives 2024-03-01.
        const int days = qv::IsEmptyOrNull(d->Value(17)) ? 0 : int(std::lround(money(17).toDouble()));
        x.Leaf("SettlementDate", day(data.addDays(days)));
        x.Close("Settlement");
        x.Close("DocumentTotals");
        x.Close("Invoice");
        return true;
    }

    qv::db::Connection& m_c;
    const qv::fiscal::SaftOptions& m_o;
    qv::fiscal::XmlLines* m_x = nullptr;
    qv::db::RecordsetPtr m_docs;
    QSet<qint64> m_customers;
    // morada, localidade and cod_postal, in the order address() takes them.
    QVariantList m_warehouse;
};

/** The SourceDocuments section of an exported file. */
inline QByteArray sourceDocuments(const QByteArray& file)
{
    // The tag is searched without its ">" because the start tag carries an xmlns attribute.
    const qsizetype from = file.indexOf("<SourceDocuments");
    const QByteArray end = "</SourceDocuments>\r\n";
    // The line break after the end tag belongs to the section. If either tag is missing the result
    // is empty, as it is when write() fails, so two empty results compare equal without proving
    // anything.
    const qsizetype to = file.indexOf(end);
    return from < 0 || to < 0 ? QByteArray() : file.mid(from, to + end.size() - from);
}

} // namespace fiscaltest
