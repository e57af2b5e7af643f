#include "saftexport.h"
#include "fiscalvalues.h"
#include "currency.h"
#include "fiscalsettings.h"
#include "modregistry.h"
#include "saftwriter.h"
#include "signingchain.h"
#include <QDir>
#include <QMap>
#include <QSaveFile>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace qv::fiscal {

namespace {

using qv::db::Connection;
using qv::db::RecordsetPtr;

const QString kNs = QStringLiteral("urn:OECD:StandardAuditFile-Tax:PT_1.01_01");
const QString kUnknown = QStringLiteral("Desconhecido");
const QString kDiverse = QStringLiteral("DIVERSOSAFT1.01_01");

/** A stop of the run: Refused (a message for the user) or Failed (an error for the error convention). */
struct Stop {
    SaftResult::Kind kind;
    QString message;
};

QString day(const QDateTime& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}



/** A text or "Desconhecido" when missing or blank, cut and escaped. */
QString orUnknown(const QVariant& v, int cut)
{
    return qv::IsEmptyOrNull(v) || v.toString().trimmed().isEmpty() ? kUnknown : XmlLines::Text(v.toString(), cut);
}

QString noBlanks(const QString& s)
{
    QString out = s;
    out.remove(QLatin1Char(' '));
    return out;
}

class SaftRun {
public:
    SaftRun(Connection& c, const SaftOptions& o) : m_c(c), m_o(o) {}
    void checks();
    void write(QIODevice* file);

private:
    RecordsetPtr open(const QString& sql, const QVariantList& params = {});
    QString required(const QVariant& v, const char* what, int cut = 0);
    void section(const char* element, int count);
    void step();
    void header();
    void taxTable();
    void products();
    void customers();
    void salesInvoices();
    void invoice(const RecordsetPtr& d);
    void lines(const RecordsetPtr& d, int peso, const QDateTime& data);
    void address(const QVariant& morada, const QVariant& localidade, const QVariant& codPostal);
    void totals(const RecordsetPtr& d, int peso, const QDateTime& data);

    Connection& m_c;
    const SaftOptions& m_o;
    XmlLines* m_x = nullptr;
    RecordsetPtr m_company;
    QList<std::pair<qint64, int>> m_documents; ///< number, row of m_docs
    RecordsetPtr m_docs;
    QSet<qint64> m_customers;
    QVariantList m_warehouse;
};

RecordsetPtr SaftRun::open(const QString& sql, const QVariantList& params)
{
    RecordsetPtr rs = m_c.OpenRecordset(sql, params);
    if (!rs)
        throw Stop{SaftResult::Failed, m_c.LastErrorText()};
    return rs;
}

QString SaftRun::required(const QVariant& v, const char* what, int cut)
{
    if (qv::IsEmptyOrNull(v) || v.toString().isEmpty())
        throw Stop{SaftResult::Failed, QStringLiteral("Falta o valor obrigatório de %1.").arg(QLatin1String(what))};
    return XmlLines::Text(v.toString(), cut);
}

void SaftRun::section(const char* element, int count)
{
    if (m_o.section)
        m_o.section(QStringLiteral("Evolução da Exportação: <%1>").arg(QLatin1String(element)), count);
}

void SaftRun::step()
{
    if (m_o.step)
        m_o.step();
}

/** Everything that stops the run before a file exists: company, producer, documents, the chains. */
void SaftRun::checks()
{
    m_company = open(QStringLiteral("SELECT no_contribuinte, nome_union, chave, morada, localidade, cod_postal "
                                    "FROM vwEmpresas_Completo ORDER BY predef DESC, empresa_id"));
    if (m_company->EOF_())
        throw Stop{SaftResult::Refused, saft::kNoCompany};
    if (m_o.producer.taxId.trimmed().isEmpty())
        throw Stop{SaftResult::Refused, saft::kNoProducer};
    m_docs = open(QStringLiteral(
        "SELECT d.documento_main_id, d.documento_no, d.data, d.anulado, d.hash, d.contacto_id, d.morada, d.localidade, "
        "d.cod_postal, d.valor, d.desconto, d.desconto_perc, d.iva, d.total, t.peso, t.doc_name, it.codigo AS invoice_type, "
        "cp.no_dias, d.tipo_doc_id FROM tbDocumentos d JOIN tbDocumentos_Tipos t ON t.tipo_doc_id = d.tipo_doc_id "
        "LEFT JOIN tbDocumentos_Tipos_InvoiceTypes it ON it.invoice_type_id = t.invoice_type_id "
        "LEFT JOIN tbCondicoes_Pagamento cp ON cp.cond_pag_id = d.cond_pag_id "
        "WHERE d.armazem_id = ? AND t.invoice_type_id IS NOT NULL AND t.peso <> 0 AND COALESCE(d.finalizado, 0) <> 0 "
        "AND d.documento_no IS NOT NULL AND d.data >= ? AND d.data <= ? ORDER BY d.tipo_doc_id, d.documento_main_id"),
        {m_o.armazem, QDateTime(m_o.inicio, QTime(0, 0, 0)), QDateTime(m_o.fim, QTime(23, 59, 59))});
    QSet<int> types;
    for (m_docs->MoveFirst(); !m_docs->EOF_(); m_docs->MoveNext()) {
        const auto n = DocumentNumber(m_docs->Value(1));
        if (!n)
            throw Stop{SaftResult::Failed,
                       QStringLiteral("O número do documento %1 %2/%3 não é um número inteiro.")
                           .arg(m_docs->Value(15).toString())
                           .arg(m_o.armazem)
                           .arg(m_docs->Value(1).toString())};
        if (*n > 0) {
            m_documents.append({*n, m_docs->AbsolutePosition()});
            types.insert(m_docs->Value(18).toInt());
        }
    }
    std::stable_sort(m_documents.begin(), m_documents.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<int> ordered(types.begin(), types.end());
    std::sort(ordered.begin(), ordered.end());
    for (int tipo : ordered) {
        const ChainCheck check = VerifySeries(m_c, m_o.armazem, ReadDocumentType(m_c, tipo), m_o.keyText);
        if (!check.ok)
            throw Stop{SaftResult::Refused,
                       QStringLiteral("A cadeia de assinaturas falha no documento %1: %2.\n\rO ficheiro não foi exportado.")
                           .arg(check.invoiceNo, check.reason)};
    }
}

void SaftRun::header()
{
    XmlLines& x = *m_x;
    const RecordsetPtr& e = m_company;
    x.Open("Header", QStringLiteral("xmlns=\"%1\"").arg(kNs));
    x.Leaf("AuditFileVersion", QStringLiteral("1.01_01"));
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
    x.Leaf("FiscalYear", QString::number(m_o.inicio.year()));
    x.Leaf("StartDate", m_o.inicio.toString(QStringLiteral("yyyy-MM-dd")));
    x.Leaf("EndDate", m_o.fim.toString(QStringLiteral("yyyy-MM-dd")));
    x.Leaf("CurrencyCode", QStringLiteral("EUR"));
    x.Leaf("DateCreated", m_o.created.toString(QStringLiteral("yyyy-MM-dd")));
    x.Leaf("TaxEntity", QStringLiteral("Global"));
    x.Leaf("ProductCompanyTaxID", XmlLines::Text(m_o.producer.taxId));
    x.Leaf("SoftwareCertificateNumber", QStringLiteral("0"));
    x.Leaf("ProductID", QStringLiteral("QVSoftware/Zelt"));
    x.Leaf("ProductVersion", QStringLiteral("2010.01.05"));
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
    section("TaxTable", 0);
    RecordsetPtr rs = open(QStringLiteral("SELECT codigo, descrit, tx FROM tbTaxas_Iva ORDER BY tx"));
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
        required(rs->Value(2), "TaxPercentage");
        m_x->Leaf("TaxPercentage", SaftNumber(QVariant::fromValue((Money(rs->Value(2)) * 100).rounded(0))));
        m_x->Close("TaxTableEntry");
        step();
    }
    m_x->Close("TaxTable");
}

void SaftRun::products()
{
    m_x->Open("Product");
    m_x->Leaf("ProductType", QStringLiteral("S"));
    m_x->Leaf("ProductCode", kDiverse);
    m_x->Leaf("ProductDescription", QStringLiteral("Serviços diversos não discriminados"));
    m_x->Leaf("ProductNumberCode", kDiverse);
    m_x->Close("Product");
    // One product per code as the lines carry it (cut 30): the lines that name a product.
    RecordsetPtr rs = open(QStringLiteral(
        "SELECT l.codigo, l.nome, pt.codigo_saft FROM tbDocumentos_Details l "
        "JOIN tbDocumentos d ON d.documento_main_id = l.documento_main_id AND d.armazem_id = l.armazem_id "
        "LEFT JOIN tbProdutos p ON p.produto_id = l.produto_id LEFT JOIN tbProdutos_Tipos pt ON pt.tipo_id = p.tipo_id "
        "WHERE l.armazem_id = ? AND l.produto_id IS NOT NULL AND d.data >= ? AND d.data <= ?"),
        {m_o.armazem, QDateTime(m_o.inicio, QTime(0, 0, 0)), QDateTime(m_o.fim, QTime(23, 59, 59))});
    struct Group {
        QVariant name, type;
    };
    QMap<QString, Group> groups;
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const QString code = rs->Value(0).toString().left(30);
        if (code.isEmpty())
            continue;
        Group& g = groups[code];
        if (!qv::IsEmptyOrNull(rs->Value(1)) && (qv::IsEmptyOrNull(g.name) || rs->Value(1).toString() < g.name.toString()))
            g.name = rs->Value(1);
        if (qv::IsEmptyOrNull(g.type) && !qv::IsEmptyOrNull(rs->Value(2)))
            g.type = rs->Value(2);
    }
    QList<std::pair<QString, QString>> order; // description, code
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        order.append({it->name.toString(), it.key()});
    std::sort(order.begin(), order.end());
    section("Product", int(order.size()));
    for (const auto& [name, code] : order) {
        const Group& g = groups[code];
        m_x->Open("Product");
        m_x->Leaf("ProductType", required(g.type, "ProductType"));
        m_x->Leaf("ProductCode", XmlLines::Text(code, 30));
        m_x->Leaf("ProductDescription", required(g.name, "ProductDescription", 60));
        m_x->Leaf("ProductNumberCode", XmlLines::Text(code, 50));
        m_x->Close("Product");
        step();
    }
}

void SaftRun::customers()
{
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
    RecordsetPtr rs = open(QStringLiteral("SELECT c.contacto_id, c.no_contribuinte, c.nome_union, c.morada, c.localidade, "
                                          "c.cod_postal, p.codigo FROM vwClientes_Completos c LEFT JOIN tbPaises p "
                                          "ON p.pais_id = c.pais_id WHERE c.no_contribuinte IS NOT NULL ORDER BY c.nome_union"));
    section("Customer", rs->RecordCount());
    for (rs->MoveFirst(); !rs->EOF_(); rs->MoveNext()) {
        const qint64 id = rs->Value(0).toLongLong();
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
    x.Raw(QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1252\"?>"));
    x.Open("AuditFile", QStringLiteral("xmlns=\"%1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"").arg(kNs));
    header();
    x.Open("MasterFiles", QStringLiteral("xmlns=\"%1\"").arg(kNs));
    taxTable();
    products();
    customers();
    x.Close("MasterFiles");
    x.Open("SourceDocuments", QStringLiteral("xmlns=\"%1\"").arg(kNs));
    salesInvoices();
    x.Close("SourceDocuments");
    x.Close("AuditFile");
    if (!x.ok())
        throw Stop{SaftResult::Failed, file->errorString()};
}

void SaftRun::salesInvoices()
{
    if (m_documents.isEmpty())
        return; // SalesInvoices needs at least one Invoice
    qint64 entries = 0;
    qv::Currency debit, credit;
    for (const auto& entry : m_documents) {
        m_docs->SetAbsolutePosition(entry.second);
        ++entries;
        if (m_docs->Value(3).toInt() != 0)
            continue;
        const qv::Currency net = Money(m_docs->Value(9)) - Money(m_docs->Value(10));
        (m_docs->Value(14).toInt() < 0 ? debit : credit) += net;
    }
    m_x->Open("SalesInvoices");
    m_x->Leaf("NumberOfEntries", QString::number(entries));
    m_x->Leaf("TotalDebit", SaftNumber(QVariant::fromValue(RoundAway(debit, 2))));
    m_x->Leaf("TotalCredit", SaftNumber(QVariant::fromValue(RoundAway(credit, 2))));
    section("Invoice", int(m_documents.size()));
    RecordsetPtr w = open(QStringLiteral("SELECT morada, localidade, cod_postal FROM tbArmazens WHERE armazem_id = ?"),
                          {m_o.armazem});
    m_warehouse = w->EOF_() ? QVariantList{QVariant(), QVariant(), QVariant()}
                            : QVariantList{w->Value(0), w->Value(1), w->Value(2)};
    for (const auto& entry : m_documents) {
        m_docs->SetAbsolutePosition(entry.second);
        invoice(m_docs);
        step();
    }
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

void SaftRun::invoice(const RecordsetPtr& d)
{
    XmlLines& x = *m_x;
    const QDateTime data = d->Value(2).toDateTime();
    if (!data.isValid())
        throw Stop{SaftResult::Failed, QStringLiteral("Falta a data do documento %1.").arg(d->Value(0).toString())};
    const int peso = d->Value(14).toInt();
    x.Open("Invoice");
    x.Leaf("InvoiceNo", XmlLines::Text(QStringLiteral("%1 %2/%3").arg(d->Value(15).toString()).arg(m_o.armazem)
                                           .arg(d->Value(1).toString().trimmed())));
    x.Leaf("InvoiceStatus", d->Value(3).toInt() != 0 ? QStringLiteral("A") : QStringLiteral("N"));
    x.Leaf("Hash", qv::IsEmptyOrNull(d->Value(4)) || d->Value(4).toString().isEmpty() ? QStringLiteral("0")
                                                                              : XmlLines::Text(d->Value(4).toString()));
    x.Leaf("HashControl", QStringLiteral("1"));
    x.Leaf("Period", QString::number(data.date().month()));
    x.Leaf("InvoiceDate", day(data));
    const QVariant type = d->Value(16);
    x.Leaf("InvoiceType", !qv::IsEmptyOrNull(type) && !type.toString().isEmpty() ? XmlLines::Text(type.toString())
                                                                      : QString::fromLatin1(peso > 0 ? "FT" : "NC"));
    x.Leaf("SelfBillingIndicator", QStringLiteral("0"));
    x.Leaf("SystemEntryDate", day(data) + QLatin1Char('T') + data.toString(QStringLiteral("HH:mm:ss")));
    x.Leaf("TransactionID", QStringLiteral("%1 %2 %3").arg(day(data)).arg(m_o.armazem).arg(d->Value(0).toString()));
    const QVariant contact = d->Value(5);
    x.Leaf("CustomerID", !qv::IsEmptyOrNull(contact) && m_customers.contains(contact.toLongLong()) ? contact.toString()
                                                                                         : QStringLiteral("0"));
    x.Open("ShipTo");
    x.Leaf("DeliveryDate", day(data));
    address(d->Value(6), d->Value(7), d->Value(8));
    x.Close("ShipTo");
    x.Open("ShipFrom");
    x.Leaf("DeliveryDate", day(data));
    address(m_warehouse[0], m_warehouse[1], m_warehouse[2]);
    x.Close("ShipFrom");
    lines(d, peso, data);
    totals(d, peso, data);
    x.Close("Invoice");
}

void SaftRun::lines(const RecordsetPtr& d, int peso, const QDateTime& data)
{
    XmlLines& x = *m_x;
    RecordsetPtr l = open(QStringLiteral("SELECT l.produto_id, l.codigo, l.nome, l.quantidade, l.preco_unitario, "
                                         "l.preco_total, l.taxa_iva, l.iva_descrit, l.desconto_valor, t.codigo "
                                         "FROM vwDocumentos_Details l LEFT JOIN tbTaxas_Iva t ON t.iva_id = l.iva_id "
                                         "WHERE l.documento_main_id = ? AND l.armazem_id = ? ORDER BY l.documento_id"),
                          {d->Value(0), m_o.armazem});
    const qv::Currency factor = qv::Currency::fromUnits(1) - Money(d->Value(11));
    if (l->EOF_()) {
        x.Open("Line");
        x.Leaf("LineNumber", QStringLiteral("1"));
        x.Leaf("ProductCode", kDiverse);
        x.Leaf("ProductDescription", kUnknown);
        x.Leaf("Quantity", QStringLiteral("0"));
        x.Leaf("UnitOfMeasure", kUnknown);
        x.Leaf("UnitPrice", QStringLiteral("0"));
        x.Leaf("TaxPointDate", day(data));
        x.Leaf("Description", kUnknown);
        x.Leaf(peso > 0 ? "CreditAmount" : "DebitAmount", QStringLiteral("0"));
        x.Open("Tax");
        x.Leaf("TaxType", QStringLiteral("IVA"));
        x.Leaf("TaxCountryRegion", QStringLiteral("PT"));
        x.Leaf("TaxCode", QStringLiteral("NOR"));
        x.Leaf("TaxPercentage", QStringLiteral("0"));
        x.Close("Tax");
        x.Close("Line");
        return;
    }
    int number = 0;
    for (l->MoveFirst(); !l->EOF_(); l->MoveNext()) {
        x.Open("Line");
        x.Leaf("LineNumber", QString::number(++number));
        x.Leaf("ProductCode", qv::IsEmptyOrNull(l->Value(0)) ? kDiverse : required(l->Value(1), "ProductCode", 30));
        const QString name = qv::IsEmptyOrNull(l->Value(2)) || l->Value(2).toString().isEmpty() ? kUnknown
                                                                                     : XmlLines::Text(l->Value(2).toString(), 60);
        x.Leaf("ProductDescription", name);
        required(l->Value(3), "Quantity");
        x.Leaf("Quantity", SaftNumber(l->Value(3)));
        x.Leaf("UnitOfMeasure", kUnknown);
        required(l->Value(4), "UnitPrice");
        x.Leaf("UnitPrice", SaftNumber(QVariant::fromValue(Money(l->Value(4)) * factor)));
        x.Leaf("TaxPointDate", day(data));
        x.Leaf("Description", name);
        required(l->Value(5), "CreditAmount");
        const qv::Currency amount = Money(l->Value(5)) * factor;
        const bool credit = (peso > 0) == (Money(l->Value(5)) > qv::Currency());
        x.Leaf(credit ? "CreditAmount" : "DebitAmount", SaftNumber(QVariant::fromValue(amount)));
        x.Open("Tax");
        x.Leaf("TaxType", QStringLiteral("IVA"));
        x.Leaf("TaxCountryRegion", QStringLiteral("PT"));
        x.Leaf("TaxCode", qv::IsEmptyOrNull(l->Value(9)) || l->Value(9).toString().isEmpty() ? QStringLiteral("NOR")
                                                                                   : XmlLines::Text(l->Value(9).toString(), 10));
        required(l->Value(6), "TaxPercentage");
        x.Leaf("TaxPercentage", SaftNumber(QVariant::fromValue(Money(l->Value(6)) * 100)));
        x.Close("Tax");
        if (!qv::IsEmptyOrNull(l->Value(7)) && !l->Value(7).toString().isEmpty())
            x.Leaf("TaxExemptionReason", XmlLines::Text(l->Value(7).toString(), 60));
        if (!qv::IsEmptyOrNull(l->Value(8)) && Money(l->Value(8)) != qv::Currency())
            x.Leaf("SettlementAmount", SaftNumber(l->Value(8)));
        x.Close("Line");
    }
}

void SaftRun::totals(const RecordsetPtr& d, int peso, const QDateTime& data)
{
    XmlLines& x = *m_x;
    x.Open("DocumentTotals");
    x.Leaf("TaxPayable", SaftNumber(d->Value(12)));
    x.Leaf("NetTotal", SaftNumber(QVariant::fromValue(Money(d->Value(9)) - RoundAway(Money(d->Value(10)), 2))));
    x.Leaf("GrossTotal", SaftNumber(d->Value(13)));
    x.Open("Currency");
    if (qv::IsEmptyOrNull(d->Value(13))) {
        x.Leaf(peso > 0 ? "CurrencyCreditAmount" : "CurrencyDebitAmount", QStringLiteral("0"));
    } else {
        const bool credit = (peso > 0) == (Money(d->Value(13)) > qv::Currency());
        x.Leaf(credit ? "CurrencyCreditAmount" : "CurrencyDebitAmount", SaftNumber(d->Value(13)));
    }
    x.Close("Currency");
    x.Open("Settlement");
    if (!qv::IsEmptyOrNull(d->Value(10)) && Money(d->Value(10)) != qv::Currency())
        x.Leaf("SettlementAmount", SaftNumber(d->Value(10)));
    const int days = qv::IsEmptyOrNull(d->Value(17)) ? 0 : int(std::lround(Money(d->Value(17)).toDouble()));
    x.Leaf("SettlementDate", day(data.addDays(days)));
    x.Close("Settlement");
    x.Close("DocumentTotals");
}

} // namespace

SaftProducer SaftProducer::FromSettings()
{
    auto value = [](const char* name) {
        const QVariant v = modRegistry::ObterValorString(kMainKey, QString::fromLatin1(name));
        return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
    };
    return {value("SAFT_ProductCompanyTaxID"), value("SAFT_Telephone"), value("SAFT_Fax"), value("SAFT_Email")};
}

QString SaftNumber(const QVariant& value)
{
    if (qv::IsEmptyOrNull(value))
        return QStringLiteral("0");
    QString s = Money(value).toString();
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s;
}

SaftResult ExportSaft(Connection& c, const SaftOptions& options)
{
    SaftResult out;
    SaftRun run(c, options);
    const QString path = QDir(options.folder).filePath(kSaftFileName);
    try {
        run.checks();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw Stop{SaftResult::Failed, file.errorString()};
        try {
            run.write(&file);
        } catch (...) {
            file.cancelWriting();
            throw;
        }
        if (!file.commit())
            throw Stop{SaftResult::Failed, file.errorString()};
    } catch (const Stop& s) {
        out.kind = s.kind;
        out.message = s.message;
        return out;
    }
    out.kind = SaftResult::Done;
    out.message = saft::kDone;
    out.file = path;
    return out;
}

} // namespace qv::fiscal
