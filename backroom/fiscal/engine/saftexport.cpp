/*
 * Exports the invoices of one warehouse and period as a Portuguese SAF-T XML file. ExportSaft()
 * drives a SaftRun: checks() reads the company and verifies the document chains, gathering the
 * count and totals on the way, and write() then puts out header, master files and invoices using
 * what checks() left in the members. The invoices come from two streams sorted alike, headers and
 * lines, merged by DocKey. A Stop thrown at any depth ends the run, and ExportSaft() turns it into
 * the result's kind and message.
 */
#include "saftexport.h"
#include "fiscalvalues.h"
#include "currency.h"
#include "fiscalsettings.h"
#include "modregistry.h"
#include "rowstream.h"
#include "streamdate.h"
#include "safefile.h"
#include "saftwriter.h"
#include "seriesstore.h"
#include "signingchain.h"
#include <QDir>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <optional>

namespace qv::fiscal {

namespace {

using qv::db::Connection;
using qv::db::RecordsetPtr;
using qv::db::RowStream;

const QString kNs = QStringLiteral("urn:OECD:StandardAuditFile-Tax:PT_1.01_01");
const QString kUnknown = QStringLiteral("Desconhecido");
// Code of the catch-all product. products() writes its entry first, so that lines without a
// product and the line of an empty document refer to a code that exists in the file.
const QString kDiverse = QStringLiteral("DIVERSOSAFT1.01_01");

/** A stop of the run: Refused (a message for the user) or Failed (an error for the error convention). */
struct Stop {
    // Decides the final text: ExportSaft() passes a Refused message on as it is and puts a
    // sentence saying that no file was created before a Failed one.
    SaftResult::Kind kind;
    QString message;
};

/** "yyyy-MM-dd" of a date, as QDate::toString writes it. */
QByteArray dayBytes(const QDate& d)
{
    char b[16];
    const int n = std::snprintf(b, sizeof b, "%04d-%02d-%02d", d.year(), d.month(), d.day());
    return QByteArray(b, n);
}

QByteArray timeBytes(const QTime& t)
{
    char b[12];
    const int n = std::snprintf(b, sizeof b, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    return QByteArray(b, n);
}

/** SaftNumber of an amount, as bytes. */
QByteArray numberBytes(qv::Currency v)
{
    // The raw value counts ten-thousandths, so 1.25 is held as 12500.
    const qint64 raw = v.raw();
    // Negated as unsigned, because the lowest qint64 has no positive counterpart and negating it
    // as signed would overflow.
    const quint64 a = raw < 0 ? quint64(0) - quint64(raw) : quint64(raw);
    quint64 frac = a % 10000;
    QByteArray out = QByteArray::number(a / 10000);
    if (frac != 0) {
        // Drops trailing zeros while width keeps the digits still due after the point. Raw 500
        // gives frac 500, then 50 and 5 with width 2, and so ".05"; without the width it would
        // read ".5".
        int width = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --width;
        }
        char b[8];
        std::snprintf(b, sizeof b, ".%0*llu", width, static_cast<unsigned long long>(frac));
        out += b;
    }
    // The sign is added last, from the raw value, since the whole part alone would lose it: raw
    // -500 has the whole part 0 and becomes "-0.05".
    if (raw < 0)
        out.prepend('-');
    return out;
}

// A missing value turns into "0" without notice, so callers for which a missing value is an error
// call present() first.
QByteArray numberBytes(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QByteArray("0") : numberBytes(qv::MoneyOrZero(v));
}

/** A text or "Desconhecido" when missing or blank, cut and escaped. */
QString orUnknown(const QVariant& v, int cut)
{
    // Spaces alone count as missing here, but a text with anything else in it is handed on
    // untrimmed.
    return qv::IsEmptyOrNull(v) || v.toString().trimmed().isEmpty() ? kUnknown : XmlLines::Text(v.toString(), cut);
}

/** Missing, or an empty text (a number is never blank). */
bool blank(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return true;
    // Only text types are tested for emptiness, so a numeric 0 counts as present. A text of spaces
    // is not blank here, unlike in orUnknown().
    const int type = v.typeId();
    return (type == QMetaType::QString || type == QMetaType::QByteArray) && v.toString().isEmpty();
}

// Removes plain spaces anywhere in the text, not just at its ends; other separators stay.
QString noBlanks(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char(' '));
    return out;
}

// Ends the whole run when a mandatory value is missing; what is the element name shown in the
// message.
void present(const QVariant& v, const char* what)
{
    if (blank(v))
        throw Stop{SaftResult::Kind::Failed, QStringLiteral("Falta o valor obrigatório de %1.").arg(QLatin1String(what))};
}

// The presence test looks at the stored value, before any cutting or escaping.
QString required(const QVariant& v, const char* what, int cut = 0)
{
    present(v, what);
    return XmlLines::Text(v.toString(), cut);
}

/** The order of the invoices: number, type, id. */
struct DocKey {
    // numero holds the numkey column, the document number as a whole number, not the stored
    // documento_no.
    qint64 numero = 0, tipo = 0, id = 0;
    bool operator<(const DocKey& o) const
    {
        // Must compare in the order of kOrder. If the two differed, the merge in invoice() would
        // pass over lines of documents still to come.
        return numero != o.numero ? numero < o.numero : tipo != o.tipo ? tipo < o.tipo : id < o.id;
    }
    bool operator==(const DocKey& o) const { return numero == o.numero && tipo == o.tipo && id == o.id; }
};

// One export from start to end. checks() must have returned before write() is called: the header
// reads m_company and the invoices section reads the totals it gathered. The object keeps
// references to the connection and the options, so both must outlive it.
class SaftRun {
public:
    SaftRun(Connection& c, const SaftOptions& o) : m_c(c), m_o(o) {}
    void checks();
    void write(QIODevice* file);

private:
    RecordsetPtr open(const QString& sql, const QVariantList& params = {});
    void section(const char* element, int count);
    void step();
    // The values for the three placeholders of kSelection, in their order: warehouse, first second
    // of the first day, last second of the last day. The products query takes the same three.
    QVariantList period() const
    {
        return {m_o.armazem, QDateTime(m_o.inicio, QTime(0, 0, 0)), QDateTime(m_o.fim, QTime(23, 59, 59))};
    }
    void verifySeries();
    void header();
    void taxTable();
    void products();
    void customers();
    void salesInvoices();
    void invoice(const RowStream& d, RowStream& lines, bool* moreLines);
    void zeroLine(int peso, const QByteArray& day);
    void line(const RowStream& l, int number, int peso, qv::Currency factor, const QByteArray& day);
    void address(const QVariant& morada, const QVariant& localidade, const QVariant& codPostal);
    void totals(const RowStream& d, int peso, const QDateTime& data);

    Connection& m_c;
    const SaftOptions& m_o;
    // Points to the writer that lives inside write(), so the section methods may run only from
    // there.
    XmlLines* m_x = nullptr;
    // Opened by checks() and left on its first row, which header() reads.
    RecordsetPtr m_company;
    // Documents of the period seen by the chain check, cancelled ones included; salesInvoices()
    // compares it with what it really wrote.
    qint64 m_entries = 0;
    // Net values of the documents that are not cancelled: types of negative weight add to the
    // debit, the others to the credit.
    qv::Currency m_debit, m_credit;
    // Ids written by customers(). It keeps a contact from being written twice and tells invoice()
    // which ids it may refer to.
    QSet<qint64> m_customers;
    // Address, town and postal code of the warehouse, in this order; always three entries, null
    // ones when the warehouse has no row.
    QVariantList m_warehouse;
};

/** The exported documents: the warehouse's finalised, numbered documents of the types with an invoice
 *  type and a weight, in the period (three parameters: warehouse, start, end). */
const QString kSelection = QStringLiteral(
    "FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
    "LEFT JOIN tbDocumentos_Tipos_InvoiceTypes it ON it.invoice_type_id = t.invoice_type_id "
    "LEFT JOIN tbCondicoes_Pagamento cp ON cp.cond_pag_id = d.cond_pag_id "
    "WHERE d.armazem_id = ? AND t.invoice_type_id IS NOT NULL AND t.peso <> 0 AND COALESCE(d.finalizado, 0) <> 0 "
    "AND d.documento_no IS NOT NULL AND d.data >= ? AND d.data <= ?");

// Shared by both streams, whose merge relies on it; DocKey compares by the same three columns.
const QString kOrder = QStringLiteral(" ORDER BY s.numkey, s.tipo_doc_id, s.documento_main_id");

/** The invoices' headers of the period, numbered from 1, in the file's order. */
QString headersSql(const qv::db::Dialect& d)
{
    // invoice() and totals() read these columns by position, from documento_main_id at 0 to numkey
    // at 19, so a new column belongs at the end. The inner select exists so that numkey can be
    // filtered and sorted by name.
    return QStringLiteral("SELECT s.* FROM (SELECT d.documento_main_id, d.documento_no, d.data, d.anulado, d.hash, d.contacto_id, "
                          "d.morada, d.localidade, d.cod_postal, d.valor, d.desconto, d.desconto_perc, d.iva, d.total, "
                          "t.peso, t.doc_name, it.codigo AS invoice_type, cp.no_dias, d.tipo_doc_id, %1 AS numkey ")
               .arg(WholeNumberSql(d, QStringLiteral("d.documento_no")))
           + kSelection + QStringLiteral(") s WHERE s.numkey > 0") + kOrder;
}

/** Their lines, in the same order and then the line's. */
QString linesSql(const qv::db::Dialect& d)
{
    // Read by position as well: 0 to 2 form the document's key and 4 to 13 feed line(). The
    // conditions are cut out of kSelection from its WHERE on, so both streams pick documents by
    // the same rules; the aliases d and t must therefore keep their names here.
    return QStringLiteral("SELECT s.* FROM (SELECT d.documento_main_id, d.tipo_doc_id, %1 AS numkey, l.documento_id, "
                          "l.produto_id, l.codigo, l.nome, l.quantidade, l.preco_unitario, l.preco_total, l.taxa_iva, "
                          "l.iva_descrit, l.desconto_valor, tx.codigo AS tax_code FROM vwDocumentos_Details l "
                          "JOIN tbDocumentos d ON d.documento_main_id = l.documento_main_id AND d.armazem_id = l.armazem_id "
                          "JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
                          "LEFT JOIN tbDocumentos_Tipos_InvoiceTypes it ON it.invoice_type_id = t.invoice_type_id "
                          "LEFT JOIN tbCondicoes_Pagamento cp ON cp.cond_pag_id = d.cond_pag_id "
                          "LEFT JOIN tbTaxas_Iva tx ON tx.iva_id = l.iva_id ")
               .arg(WholeNumberSql(d, QStringLiteral("d.documento_no")))
           + kSelection.mid(kSelection.indexOf(QLatin1String("WHERE"))) + QStringLiteral(") s WHERE s.numkey > 0") + kOrder
           + QStringLiteral(", s.documento_id");
}

RecordsetPtr SaftRun::open(const QString& sql, const QVariantList& params)
{
    // A null recordset means that the query failed; an empty result is not an error and is left to
    // the caller.
    RecordsetPtr rs = m_c.OpenRecordset(sql, params);
    if (!rs)
        throw Stop{SaftResult::Kind::Failed, m_c.LastErrorText()};
    return rs;
}

void SaftRun::section(const char* element, int count)
{
    // The progress callbacks are optional; an unset one is passed over.
    if (m_o.section)
        m_o.section(QStringLiteral("Evolução da Exportação: <%1>").arg(QLatin1String(element)), count);
}

void SaftRun::step()
{
    if (m_o.step)
        m_o.step();
}

/** Everything that stops the run before a file exists: company, producer, the chains. */
void SaftRun::checks()
{
    // Only the first row is used, so the sort decides which company the file is issued for: the
    // one with the highest predef, then the lowest id.
    m_company = open(QStringLiteral("SELECT no_contribuinte, nome_union, chave, morada, localidade, cod_postal "
                                    "FROM vwEmpresas_Completo ORDER BY predef DESC, empresa_id"));
    if (m_company->EOF_())
        throw Stop{SaftResult::Kind::Refused, saft::kNoCompany};
    // header() writes this number without a check of its own, so it must be caught here.
    if (m_o.producer.taxId.trimmed().isEmpty())
        throw Stop{SaftResult::Kind::Refused, saft::kNoProducer};
    verifySeries();
}

/** Every exported type's series from its number 1, one ordered read each; the control totals of the
 *  section are gathered on the way. */
void SaftRun::verifySeries()
{
    // Only types with at least one selected document in the period are verified; the others put
    // nothing in the file.
    RecordsetPtr types = open(QStringLiteral("SELECT DISTINCT d.tipo_doc_id, t.peso ") + kSelection
                                  + QStringLiteral(" ORDER BY d.tipo_doc_id"),
                              period());
    const QDateTime from(m_o.inicio, QTime(0, 0, 0)), to(m_o.fim, QTime(23, 59, 59));
    QList<std::pair<int, int>> list;
    for (types->MoveFirst(); !types->EOF_(); types->MoveNext())
        list.append({types->Value(0).toInt(), types->Value(1).toInt()});
    for (const auto& [tipo, peso] : list) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain copy.
        const int weight = peso;
        const ChainCheck check = VerifySeries(m_c, m_o.armazem, ReadDocumentType(m_c, tipo), m_o.keyText, [&](const SeriesRow& r) {
            // The check walks the whole series, as a chain can only be followed from its start,
            // but only rows inside the period count towards the totals. The bounds are those of
            // period().
            if (!(r.data >= from && r.data <= to))
                return;
            ++m_entries;
            // Cancelled documents are counted but add no value: credit documents of 100, 50
            // (cancelled) and 30 give 3 entries and a credit of 130.
            if (!r.anulado)
                (weight < 0 ? m_debit : m_credit) += r.valor - r.desconto;
        });
        // Failed means the check could not be carried out; the document is named when it is known.
        if (check.failed)
            throw Stop{SaftResult::Kind::Failed, check.invoiceNo.isEmpty() ? check.reason
                                                                     : QStringLiteral("%1: %2.").arg(check.invoiceNo, check.reason)};
        // The check ran and found the series wrong. As Refused messages get no prefix, the text
        // itself says that nothing was exported.
        if (!check.ok)
            throw Stop{SaftResult::Kind::Refused, check.text() + QStringLiteral("\n\rO ficheiro não foi exportado.")};
    }
}

void SaftRun::header()
{
    XmlLines& x = *m_x;
    const RecordsetPtr& e = m_company;
    x.Open("Header", QStringLiteral("xmlns=\"%1\"").arg(kNs));
    x.Leaf("AuditFileVersion", QStringLiteral("1.01_01"));
    // Blanks inside the number go too, so "123 456 789" is written as "123456789", the same in
    // both elements.
    const QString id = noBlanks(required(e->Value(0), "CompanyID"));
    x.Leaf("CompanyID", id);
    x.Leaf("TaxRegistrationNumber", id);
    x.Leaf("TaxAccountingBasis", QStringLiteral("F"));
    x.Leaf("CompanyName", required(e->Value(1), "CompanyName", 60));
    x.Leaf("BusinessName", required(e->Value(2), "BusinessName", 60));
    x.Open("CompanyAddress");
    x.Leaf("AddressDetail", required(e->Value(3), "AddressDetail", 60));
    x.Leaf("City", required(e->Value(4), "City", 50));
    x.Leaf("PostalCode", required(e->Value(5), "PostalCode", 8));
    x.Leaf("Country", QStringLiteral("PT"));
    x.Close("CompanyAddress");
    // The year of the first day, also when the period runs into the next year: December 2009 to
    // January 2010 gives 2009.
    x.Leaf("FiscalYear", QString::number(m_o.inicio.year()));
    x.Ascii("StartDate", dayBytes(m_o.inicio));
    x.Ascii("EndDate", dayBytes(m_o.fim));
    x.Leaf("CurrencyCode", QStringLiteral("EUR"));
    x.Ascii("DateCreated", dayBytes(m_o.created));
    x.Leaf("TaxEntity", QStringLiteral("Global"));
    x.Leaf("ProductCompanyTaxID", XmlLines::Text(m_o.producer.taxId));
    x.Leaf("SoftwareCertificateNumber", QStringLiteral("0"));
    x.Leaf("ProductID", QStringLiteral("QVSoftware/Zelt"));
    x.Leaf("ProductVersion", QStringLiteral("2010.01.05"));
    // Telephone, fax and e-mail are optional: a blank one leaves its element out instead of
    // writing it empty.
    if (!m_o.producer.telephone.trimmed().isEmpty())
        x.Leaf("Telephone", XmlLines::Text(m_o.producer.telephone, 20));
    if (!m_o.producer.fax.trimmed().isEmpty())
        x.Leaf("Fax", XmlLines::Text(m_o.producer.fax, 20));
    if (!m_o.producer.email.trimmed().isEmpty())
        x.Leaf("Email", XmlLines::Text(m_o.producer.email, 60));
    x.Close("Header");
}

void SaftRun::taxTable()
{
    // Announced before the query with no count, then again with the number of rows once it is
    // known.
    section("TaxTable", 0);
    RecordsetPtr rs = open(QStringLiteral("SELECT codigo, descrit, tx FROM tbTaxas_Iva ORDER BY tx"));
    // Returns before the element is opened, so an empty table leaves no empty TaxTable behind.
    if (rs->EOF_())
        return;
    section("TaxTable", rs->RecordCount());
    m_x->Open("TaxTable");
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        m_x->Open("TaxTableEntry");
        m_x->Leaf("TaxType", QStringLiteral("IVA"));
        m_x->Leaf("TaxCountryRegion", QStringLiteral("PT"));
        m_x->Leaf("TaxCode", required(rs->Value(0), "TaxCode"));
        m_x->Leaf("Description", required(rs->Value(1), "Description"));
        // Needed before the conversion, which would turn a missing rate into a believable 0.
        present(rs->Value(2), "TaxPercentage");
        // Rates are stored as fractions and written as whole percentages here: 0.23 becomes "23".
        m_x->Ascii("TaxPercentage", numberBytes((qv::MoneyOrZero(rs->Value(2)) * 100).rounded(0)));
        m_x->Close("TaxTableEntry");
        step();
    }
    m_x->Close("TaxTable");
}

void SaftRun::products()
{
    // Written even when the period has no products, because invoice lines may refer to it.
    m_x->Open("Product");
    m_x->Leaf("ProductType", QStringLiteral("S"));
    m_x->Leaf("ProductCode", kDiverse);
    m_x->Leaf("ProductDescription", QStringLiteral("Serviços diversos não discriminados"));
    m_x->Leaf("ProductNumberCode", kDiverse);
    m_x->Close("Product");
    // One product per code as the lines carry it (its first 30 characters, which the lines refer to);
    // its number code is the smallest whole code behind it.
    const qv::db::Dialect& d = m_c.dialect();
    // The length must equal the cut line() gives ProductCode, or lines would refer to codes
    // missing from this list.
    const QString code = QStringLiteral("SUBSTR(l.codigo, 1, 30)");
    // Grouping by the cut code merges products that share their first 30 characters into one
    // entry, so each other column needs a MIN to yield a single value. Lines are chosen by
    // warehouse and date only, not by type or finalisation, so a product may be listed that no
    // exported invoice uses.
    RecordsetPtr rs = open(QStringLiteral("SELECT %1 AS code, MIN(l.codigo) AS whole, MIN(l.nome) AS nome, MIN(pt.codigo_saft) AS tipo "
                                          "FROM tbDocumentos_Details l JOIN tbDocumentos d ON d.documento_main_id = l.documento_main_id "
                                          "AND d.armazem_id = l.armazem_id LEFT JOIN tbProdutos p ON p.produto_id = l.produto_id "
                                          "LEFT JOIN tbProdutos_Tipos pt ON pt.tipo_id = p.tipo_id WHERE l.armazem_id = ? "
                                          "AND l.produto_id IS NOT NULL AND l.codigo IS NOT NULL AND l.codigo <> '' "
                                          "AND d.data >= ? AND d.data <= ? GROUP BY %1 ORDER BY MIN(l.nome)%2, %1")
                               .arg(code, d.OrderCollation()),
                           period());
    section("Product", rs->RecordCount());
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        // MIN passes over nulls, so the type is null only when no product behind this code has
        // one. Tested ahead of required() to name the product in the message.
        if (blank(rs->Value(3)))
            throw Stop{SaftResult::Kind::Failed, QStringLiteral("Falta o valor obrigatório de ProductType: o tipo do produto "
                                                                "\"%1\" não tem código SAF-T.").arg(rs->Value(2).toString())};
        m_x->Open("Product");
        m_x->Leaf("ProductType", required(rs->Value(3), "ProductType"));
        m_x->Leaf("ProductCode", XmlLines::Text(rs->Value(0).toString(), 30));
        m_x->Leaf("ProductDescription", required(rs->Value(2), "ProductDescription", 60));
        m_x->Leaf("ProductNumberCode", XmlLines::Text(rs->Value(1).toString(), 50));
        m_x->Close("Product");
        step();
    }
}

void SaftRun::customers()
{
    // The anonymous final consumer, id 0. invoice() falls back on it for each document whose
    // contact is not written below.
    m_x->Open("Customer");
    m_x->Leaf("CustomerID", QStringLiteral("0"));
    m_x->Leaf("AccountID", kUnknown);
    m_x->Leaf("CustomerTaxID", QStringLiteral("999999990"));
    m_x->Leaf("CompanyName", QStringLiteral("Consumidor Final"));
    m_x->Open("BillingAddress");
    for (const char* e : {"AddressDetail", "City", "PostalCode", "Country"})
        m_x->Leaf(e, kUnknown);
    m_x->Close("BillingAddress");
    m_x->Leaf("Email", kUnknown);
    m_x->Leaf("SelfBillingIndicator", QStringLiteral("0"));
    m_x->Close("Customer");
    // Contacts without a taxpayer number are left out here, so their invoices refer to customer 0.
    RecordsetPtr rs = open(QStringLiteral("SELECT c.contacto_id, c.no_contribuinte, c.nome_union, c.morada, c.localidade, "
                                          "c.cod_postal, p.codigo FROM vwClientes_Completos c LEFT JOIN tbPaises p "
                                          "ON p.pais_id = c.pais_id WHERE c.no_contribuinte IS NOT NULL ORDER BY c.nome_union"));
    section("Customer", rs->RecordCount());
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const qint64 id = rs->Value(0).toLongLong();
        // A contact that comes in several rows is written once, from the first of them in name
        // order.
        if (m_customers.contains(id))
            continue;
        m_customers.insert(id);
        m_x->Open("Customer");
        m_x->Leaf("CustomerID", QString::number(id));
        m_x->Leaf("AccountID", kUnknown);
        m_x->Leaf("CustomerTaxID", XmlLines::Text(noBlanks(rs->Value(1).toString())));
        m_x->Leaf("CompanyName", required(rs->Value(2), "CompanyName", 60));
        m_x->Open("BillingAddress");
        m_x->Leaf("AddressDetail", orUnknown(rs->Value(3), 60));
        m_x->Leaf("City", orUnknown(rs->Value(4), 50));
        m_x->Leaf("PostalCode", orUnknown(rs->Value(5), 20));
        m_x->Leaf("Country", orUnknown(rs->Value(6), 0));
        m_x->Close("BillingAddress");
        m_x->Leaf("Email", kUnknown);
        m_x->Leaf("SelfBillingIndicator", QStringLiteral("0"));
        m_x->Close("Customer");
        step();
    }
}

void SaftRun::write(QIODevice* file)
{
    XmlLines x(file);
    m_x = &x;
    // The text must reach the file in the encoding declared here, or accented letters would be
    // misread.
    x.Raw(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>"));
    x.Open("AuditFile", QStringLiteral("xmlns=\"%1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"").arg(kNs));
    header();
    x.Open("MasterFiles", QStringLiteral("xmlns=\"%1\"").arg(kNs));
    taxTable();
    products();
    // Must precede salesInvoices(), which looks up its customer references in the set filled here.
    customers();
    x.Close("MasterFiles");
    x.Open("SourceDocuments", QStringLiteral("xmlns=\"%1\"").arg(kNs));
    salesInvoices();
    x.Close("SourceDocuments");
    x.Close("AuditFile");
    // Flushed while the writer still exists and before ExportSaft() commits, so that output that
    // could not be written stops the run instead of leaving a short file.
    if (!x.flush())
        throw Stop{SaftResult::Kind::Failed, file->errorString()};
}

/** The headers and the lines of the period, each in one ordered read, merged as they stream. */
void SaftRun::salesInvoices()
{
    if (m_entries == 0)
        return; // SalesInvoices needs at least one Invoice
    m_x->Open("SalesInvoices");
    // These elements stand before the invoices in the file, so their values must be known before
    // the first one is streamed; that is why the chain check gathers them.
    m_x->Ascii("NumberOfEntries", QByteArray::number(m_entries));
    // The sums are kept with four decimals and rounded only here, so no rounding error builds up
    // document by document.
    m_x->Ascii("TotalDebit", numberBytes(m_debit.rounded(2)));
    m_x->Ascii("TotalCredit", numberBytes(m_credit.rounded(2)));
    section("Invoice", int(m_entries));
    RecordsetPtr w = open(QStringLiteral("SELECT morada, localidade, cod_postal FROM tbArmazens WHERE armazem_id = ?"),
                          {m_o.armazem});
    m_warehouse = w->EOF_() ? QVariantList{QVariant(), QVariant(), QVariant()}
                            : QVariantList{w->Value(0), w->Value(1), w->Value(2)};
    // Both streams take the same period and order and stay open together; neither list is held
    // whole in memory.
    RowStream docs(m_c, headersSql(m_c.dialect()), period());
    RowStream lines(m_c, linesSql(m_c.dialect()), period());
    // The line stream runs one row ahead of the invoices: while moreLines is true, it stands on a
    // row not yet written.
    bool moreLines = lines.Next();
    qint64 written = 0;
    while (docs.Next()) {
        invoice(docs, lines, &moreLines);
        ++written;
        step();
    }
    // Next() returns false on an error as well as at the end. This test must come before the count
    // below, or a broken read would be reported as documents that changed.
    if (docs.Failed() || lines.Failed())
        throw Stop{SaftResult::Kind::Failed, docs.Failed() ? docs.Error() : lines.Error()};
    // The control totals were taken in the chain check: a document finalised since then is not in them.
    if (written != m_entries)
        throw Stop{SaftResult::Kind::Failed, QStringLiteral("Os documentos do período mudaram durante a exportação. Repita a exportação.")};
    m_x->Close("SalesInvoices");
}

void SaftRun::address(const QVariant& morada, const QVariant& localidade, const QVariant& codPostal)
{
    m_x->Open("Address");
    m_x->Leaf("AddressDetail", orUnknown(morada, 60));
    m_x->Leaf("City", orUnknown(localidade, 50));
    m_x->Leaf("PostalCode", orUnknown(codPostal, 20));
    m_x->Leaf("Country", kUnknown);
    m_x->Close("Address");
}

// Writes one document and consumes its lines from the shared stream. On return the stream stands
// on the first line of a later document, or moreLines is false.
void SaftRun::invoice(const RowStream& d, RowStream& lines, bool* moreLines)
{
    XmlLines& x = *m_x;
    const QDateTime data = StreamDate(d.Value(2));
    if (!data.isValid())
        throw Stop{SaftResult::Kind::Failed, QStringLiteral("Falta a data do documento %1.").arg(d.Value(0).toString())};
    const QByteArray day = dayBytes(data.date());
    const int peso = d.Value(14).toInt();
    // Number, type and id from columns 19, 18 and 0; lineKey below builds the same key from
    // columns 2, 1 and 0 of the line stream.
    const DocKey key{d.Value(19).toLongLong(), d.Value(18).toLongLong(), d.Value(0).toLongLong()};
    x.Open("Invoice");
    // Type name, warehouse and number: "FT", warehouse 1 and number 25 give "FT 1/25".
    x.Leaf("InvoiceNo", XmlLines::Text(QStringLiteral("%1 %2/%3").arg(d.Value(15).toString()).arg(m_o.armazem)
                                           .arg(d.Value(1).toString().trimmed())));
    // Cancelled documents stay in the file with status A and keep their lines and totals.
    x.Ascii("InvoiceStatus", d.Value(3).toInt() != 0 ? "A" : "N", 1);
    x.Leaf("Hash", blank(d.Value(4)) ? QStringLiteral("0") : XmlLines::Text(d.Value(4).toString()));
    x.Ascii("HashControl", "1", 1);
    x.Ascii("Period", QByteArray::number(data.date().month()));
    x.Ascii("InvoiceDate", day);
    const QVariant type = d.Value(16);
    // Without a code of its own the type follows the weight, which kSelection keeps from being 0.
    x.Leaf("InvoiceType", !blank(type) ? XmlLines::Text(type.toString()) : QString::fromLatin1(peso > 0 ? "FT" : "NC"));
    x.Ascii("SelfBillingIndicator", "0", 1);
    x.Ascii("SystemEntryDate", day + 'T' + timeBytes(data.time()));
    x.Leaf("TransactionID", QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(day)).arg(m_o.armazem).arg(d.Value(0).toString()));
    const QVariant contact = d.Value(5);
    // Refers only to customers already in the file; a missing or unlisted contact becomes the
    // final consumer.
    x.Leaf("CustomerID", !qv::IsEmptyOrNull(contact) && m_customers.contains(contact.toLongLong()) ? contact.toString()
                                                                                         : QStringLiteral("0"));
    x.Open("ShipTo");
    x.Ascii("DeliveryDate", day);
    address(d.Value(6), d.Value(7), d.Value(8));
    x.Close("ShipTo");
    x.Open("ShipFrom");
    x.Ascii("DeliveryDate", day);
    address(m_warehouse[0], m_warehouse[1], m_warehouse[2]);
    x.Close("ShipFrom");
    // Lines of documents the headers do not carry (finalised meanwhile) are passed over.
    auto lineKey = [&lines] {
        return DocKey{lines.Value(2).toLongLong(), lines.Value(1).toLongLong(), lines.Value(0).toLongLong()};
    };
    // For header 8 a waiting line of document 7 is dropped, while one of document 9 stays in the
    // stream for its own header.
    while (*moreLines && lineKey() < key)
        *moreLines = lines.Next();
    // The document's discount is a fraction and is spread over its lines: 0.10 gives a factor of
    // 0.90, a missing one gives 1.
    const qv::Currency factor = qv::Currency::fromUnits(1) - qv::MoneyOrZero(d.Value(11));
    int number = 0;
    while (*moreLines && lineKey() == key) {
        line(lines, ++number, peso, factor, day);
        *moreLines = lines.Next();
    }
    // A document without lines still gets one, with zero amounts, because an Invoice must hold at
    // least one Line.
    if (number == 0)
        zeroLine(peso, day);
    totals(d, peso, data);
    x.Close("Invoice");
}

void SaftRun::zeroLine(int peso, const QByteArray& day)
{
    XmlLines& x = *m_x;
    x.Open("Line");
    x.Ascii("LineNumber", "1", 1);
    x.Leaf("ProductCode", kDiverse);
    x.Leaf("ProductDescription", kUnknown);
    x.Ascii("Quantity", "0", 1);
    x.Leaf("UnitOfMeasure", kUnknown);
    x.Ascii("UnitPrice", "0", 1);
    x.Ascii("TaxPointDate", day);
    x.Leaf("Description", kUnknown);
    x.Ascii(peso > 0 ? "CreditAmount" : "DebitAmount", "0", 1);
    x.Open("Tax");
    x.Ascii("TaxType", "IVA", 3);
    x.Ascii("TaxCountryRegion", "PT", 2);
    x.Ascii("TaxCode", "NOR", 3);
    x.Ascii("TaxPercentage", "0", 1);
    x.Close("Tax");
    x.Close("Line");
}

/** A line of the lines' stream: columns from 4 on (produto_id, codigo, nome, quantidade, preco_unitario,
 *  preco_total, taxa_iva, iva_descrit, desconto_valor, the rate's code). */
void SaftRun::line(const RowStream& l, int number, int peso, qv::Currency factor, const QByteArray& day)
{
    XmlLines& x = *m_x;
    x.Open("Line");
    x.Ascii("LineNumber", QByteArray::number(number));
    // A line without a product goes to the catch-all entry; one with a product but no code ends
    // the run.
    x.Leaf("ProductCode", qv::IsEmptyOrNull(l.Value(4)) ? kDiverse : required(l.Value(5), "ProductCode", 30));
    const QVariant nome = l.Value(6);
    const QString name = blank(nome) ? kUnknown : XmlLines::Text(nome.toString(), 60);
    x.Leaf("ProductDescription", name);
    present(l.Value(7), "Quantity");
    x.Ascii("Quantity", numberBytes(l.Value(7)));
    x.Leaf("UnitOfMeasure", kUnknown);
    present(l.Value(8), "UnitPrice");
    // Net of the document's discount: a price of 10 with a factor of 0.90 is written as "9".
    x.Ascii("UnitPrice", numberBytes(qv::MoneyOrZero(l.Value(8)) * factor));
    x.Ascii("TaxPointDate", day);
    x.Leaf("Description", name);
    present(l.Value(9), "CreditAmount");
    const qv::Currency total = qv::MoneyOrZero(l.Value(9));
    // Weight and sign decide the side together: a total of 20 is a credit with weight 1 and a
    // debit with weight -1, and a negative total swaps the two.
    const bool credit = (peso > 0) == (total > qv::Currency());
    x.Ascii(credit ? "CreditAmount" : "DebitAmount", numberBytes(total * factor));
    x.Open("Tax");
    x.Ascii("TaxType", "IVA", 3);
    x.Ascii("TaxCountryRegion", "PT", 2);
    x.Leaf("TaxCode", blank(l.Value(13)) ? QStringLiteral("NOR") : XmlLines::Text(l.Value(13).toString(), 10));
    present(l.Value(10), "TaxPercentage");
    // Not rounded to a whole percentage, unlike in the tax table: 0.065 gives "6.5".
    x.Ascii("TaxPercentage", numberBytes(qv::MoneyOrZero(l.Value(10)) * 100));
    x.Close("Tax");
    if (!blank(l.Value(11)))
        x.Leaf("TaxExemptionReason", XmlLines::Text(l.Value(11).toString(), 60));
    // A missing or zero discount leaves the element out.
    if (!qv::IsEmptyOrNull(l.Value(12)) && qv::MoneyOrZero(l.Value(12)) != qv::Currency())
        x.Ascii("SettlementAmount", numberBytes(l.Value(12)));
    x.Close("Line");
}

void SaftRun::totals(const RowStream& d, int peso, const QDateTime& data)
{
    XmlLines& x = *m_x;
    x.Open("DocumentTotals");
    x.Ascii("TaxPayable", numberBytes(d.Value(12)));
    // The discount to the cent, a half to the even cent.
    x.Ascii("NetTotal", numberBytes(qv::MoneyOrZero(d.Value(9)) - qv::MoneyOrZero(d.Value(10)).rounded(2)));
    x.Ascii("GrossTotal", numberBytes(d.Value(13)));
    x.Open("Currency");
    // With no total there is no sign to go by, so the weight alone picks the side and the amount
    // is 0.
    if (qv::IsEmptyOrNull(d.Value(13))) {
        x.Ascii(peso > 0 ? "CurrencyCreditAmount" : "CurrencyDebitAmount", "0", 1);
    } else {
        const bool credit = (peso > 0) == (qv::MoneyOrZero(d.Value(13)) > qv::Currency());
        x.Ascii(credit ? "CurrencyCreditAmount" : "CurrencyDebitAmount", numberBytes(d.Value(13)));
    }
    x.Close("Currency");
    x.Open("Settlement");
    if (!qv::IsEmptyOrNull(d.Value(10)) && qv::MoneyOrZero(d.Value(10)) != qv::Currency())
        x.Ascii("SettlementAmount", numberBytes(d.Value(10)));
    // The payment term's days are added to the document's date; with no term the settlement falls
    // on that same day.
    const int days = qv::IsEmptyOrNull(d.Value(17)) ? 0 : int(std::lround(qv::MoneyOrZero(d.Value(17)).toDouble()));
    x.Ascii("SettlementDate", dayBytes(data.date().addDays(days)));
    x.Close("Settlement");
    x.Close("DocumentTotals");
}

} // namespace

// A missing setting becomes an empty text: an empty tax number makes checks() refuse the export,
// while empty contact details are just left out of the header.
SaftProducer SaftProducer::FromSettings()
{
    auto value = [](const char* name) {
        const QVariant v = modRegistry::ObterValorString(kMainKey, QString::fromLatin1(name));
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    };
    // Filled by position, so the order must follow the member order of SaftProducer.
    return {value("SAFT_ProductCompanyTaxID"), value("SAFT_Telephone"), value("SAFT_Fax"), value("SAFT_Email")};
}

// The last two come from the builders that salesInvoices() uses, so a caller sees the same text as
// the export runs.
QStringList SaftReadStatements(const qv::db::Dialect& d)
{
    return {SeriesReadSql(d), headersSql(d), linesSql(d)};
}

QString SaftNumber(const QVariant& value)
{
    return QString::fromLatin1(numberBytes(value));
}

SaftResult ExportSaft(Connection& c, const SaftOptions& options)
{
    SaftResult out;
    out.kind = SaftResult::Kind::Failed; // until the file is written
    SaftRun run(c, options);
    const QString path = QDir(options.folder).filePath(kSaftFileName);
    // Runs before the snapshot opens, since nothing could be created inside a read-only
    // transaction.
    if (!EnsureSeriesStore(c, &out.message))
        return out;
    // PostgreSQL: one snapshot for the checks and the file, and the transaction the cursors need
    // (SQLite's statements read without one, so no writer waits for the export).
    // It only reads, so any failure ends it: no savepoint per statement, which SET TRANSACTION refuses.
    std::optional<qv::db::Transaction> snapshot;
    // A transaction the caller already holds is used as it stands, with its own isolation level.
    if (c.backend() == qv::db::Backend::PostgreSQL && !c.InTransaction()) {
        snapshot.emplace(c, qv::db::TransactionMode::AllOrNothing);
        // PostgreSQL accepts an isolation level only before the first query of a transaction, so
        // this must directly follow its start.
        if (!snapshot->began()
            || c.Execute(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY")) < 0) {
            out.message = c.LastErrorText();
            return out;
        }
    }
    try {
        // Comes before the file is opened, so a refused export never touches the disk.
        run.checks();
        qv::SafeFile file(path);
        if (!file.open())
            throw Stop{SaftResult::Kind::Failed, file.errorText()};
        run.write(&file);
        // The last step that can fail; the result becomes Done only once it has succeeded.
        if (!file.commit())
            throw Stop{SaftResult::Kind::Failed, file.errorText()};
    } catch (const Stop& s) {
        out.kind = s.kind;
        // A failure says what it left: no file (the previous one, if any, stays whole).
        out.message = s.kind == SaftResult::Kind::Failed ? QStringLiteral("O ficheiro SAF-T não foi criado. ") + s.message : s.message;
        return out;
    }
    out.kind = SaftResult::Kind::Done;
    out.message = saft::kDone;
    out.file = path;
    return out;
}

} // namespace qv::fiscal
