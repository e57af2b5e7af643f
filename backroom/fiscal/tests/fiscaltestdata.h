#pragma once
// What the fiscal tests share: a throwaway signing key made by openssl, openssl's own signature and
// check of a message, a series of the tests' own in a warehouse the demonstration rows do not use, a
// series' stored state, xmllint against the authority's schema, and the check of a finished
// demonstration's invoices.
#include "connection.h"
#include "currency.h"
#include "saftexport.h"
#include "saftwriter.h"
#include "seriesstore.h"
#include "signer.h"
#include "signingchain.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace fiscaltest {

inline constexpr int kWarehouse = 7;
inline constexpr int kType = 901;
inline constexpr int kCreditType = 902;
inline const QString kDocName = QStringLiteral("tst901_no");
inline const QString kCreditDocName = QStringLiteral("tst902_no");

/** Runs openssl with the arguments and standard input; its standard output, or "" on failure. */
inline QByteArray openssl(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForStarted(10000))
        return {};
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

/** A 1024-bit RSA key in PKCS #1 PEM, its file and its public half's file. */
struct Key {
    QTemporaryDir dir;
    QString text, file, publicFile;
    Key()
    {
        file = dir.filePath(QStringLiteral("key.pem"));
        publicFile = dir.filePath(QStringLiteral("pub.pem"));
        text = QString::fromLatin1(openssl({QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")}));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toLatin1());
        f.close();
        openssl({QStringLiteral("rsa"), QStringLiteral("-in"), file, QStringLiteral("-pubout"), QStringLiteral("-out"), publicFile});
    }
    bool ok() const { return text.contains(QLatin1String("BEGIN RSA PRIVATE KEY")) && QFile::exists(publicFile); }
    /** openssl dgst -sha1 -sign key | base64 -w0, over the Windows-1252 bytes. */
    QString opensslSignature(const QByteArray& bytes) const
    {
        return QString::fromLatin1(openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-sign"), file}, bytes)
                                       .toBase64());
    }
    /** openssl dgst -sha1 -verify pub -signature sig. */
    bool opensslVerifies(const QByteArray& bytes, const QString& signature) const
    {
        const QString sigFile = dir.filePath(QStringLiteral("sig.bin"));
        QFile s(sigFile);
        if (!s.open(QIODevice::WriteOnly))
            return false;
        s.write(QByteArray::fromBase64(signature.toLatin1()));
        s.close();
        return openssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"), publicFile,
                        QStringLiteral("-signature"), sigFile},
                       bytes)
            .contains("Verified OK");
    }
};

inline bool exec(qv::db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    if (c.Execute(sql, params) < 0) {
        qWarning() << sql << c.LastErrorText();
        return false;
    }
    return true;
}

/** The tests' invoice and credit-note series (FT and NC invoice types), counters from 1. */
inline bool addSeries(qv::db::Connection& c)
{
    return exec(c, QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, invoice_type_id, doc_name, "
                                  "filename, codigo_desconto) VALUES (?, 'Factura de teste', 1, 1, ?, 'Factura.doc', 31)"),
                {kType, kDocName})
           && exec(c, QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, invoice_type_id, doc_name, "
                                     "filename) VALUES (?, 'Nota de crédito de teste', -1, 3, ?, 'Factura.doc')"),
                   {kCreditType, kCreditDocName})
           && exec(c, QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, 1)"), {kDocName})
           && exec(c, QStringLiteral("INSERT INTO tbContadores (nome, contador) VALUES (?, 1)"), {kCreditDocName});
}

/** The next number a series hands out and its tip, wherever the series keeps them (-1: no row). */
inline std::pair<qint64, QString> seriesState(qv::db::Connection& c, const QString& docName, int armazem)
{
    QString error;
    const auto s = qv::fiscal::ReadSeries(c, docName, armazem, &error);
    return s ? std::make_pair(s->contador, s->tip) : std::make_pair(qint64(-1), QString());
}

/** The schema with its one "\/" written "/", which libxml2 needs, in dir. */
inline QString derivedSchema(const QString& dataDir, const QTemporaryDir& dir)
{
    QFile in(dataDir + QStringLiteral("/SAFTPT1.01_01.xsd"));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QByteArray xsd = in.readAll();
    xsd.replace("\\/", "/");
    const QString path = dir.filePath(QStringLiteral("SAFTPT1.01_01-libxml2.xsd"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return {};
    out.write(xsd);
    return path;
}

/** xmllint's complaints about file against schema; "" when it validates. */
inline QString xmllint(const QString& schema, const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), schema, file});
    if (!p.waitForStarted() || !p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xmllint did not run: ") + p.errorString();
    return p.exitCode() == 0 ? QString() : QString::fromLocal8Bit(p.readAllStandardError());
}

/** The demonstration's invoice series (type 1 in warehouse 1) checked from number 1 with keyText, and its
 *  SAF-T file of the year to today validated against schema: "" when both hold, else the first fault. */
inline QString demoSeriesFault(qv::db::Connection& c, const QString& keyText, const QString& schema)
{
    const qv::fiscal::ChainCheck check = qv::fiscal::VerifySeries(c, 1, qv::fiscal::ReadDocumentType(c, 1), keyText);
    if (!check.ok)
        return check.text();
    QTemporaryDir out;
    qv::fiscal::SaftOptions o;
    o.armazem = 1;
    o.inicio = QDate::currentDate().addYears(-1);
    o.fim = QDate::currentDate().addDays(30);
    o.folder = out.path();
    o.keyText = keyText;
    o.producer = {QStringLiteral("509999999"), QStringLiteral("210000000"), QString(), QStringLiteral("apoio@quorvel.pt")};
    o.created = QDate::currentDate();
    const qv::fiscal::SaftResult r = qv::fiscal::ExportSaft(c, o);
    if (r.kind != qv::fiscal::SaftResult::Kind::Done)
        return r.message;
    return xmllint(schema, r.file);
}

/** The invoices of a SAF-T file as their signatures chain them. */
struct FileInvoice {
    QString no, date, entry, gross, hash;
};
inline QList<FileInvoice> fileInvoices(const QByteArray& bytes)
{
    QList<FileInvoice> out;
    QXmlStreamReader r(bytes);
    QString element;
    bool inLine = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            element = r.name().toString();
            if (element == QLatin1String("Invoice"))
                out.append(FileInvoice{});
            inLine = inLine || element == QLatin1String("Line");
        } else if (r.isEndElement()) {
            if (r.name() == QLatin1String("Line"))
                inLine = false;
            element.clear();
        } else if (r.isCharacters() && !r.isWhitespace() && !out.isEmpty() && !inLine) {
            FileInvoice& i = out.last();
            const QString t = r.text().toString();
            if (element == QLatin1String("InvoiceNo")) i.no = t;
            else if (element == QLatin1String("InvoiceDate")) i.date = t;
            else if (element == QLatin1String("SystemEntryDate")) i.entry = t;
            else if (element == QLatin1String("GrossTotal")) i.gross = t;
            else if (element == QLatin1String("Hash")) i.hash = t;
        }
    }
    return out;
}

/** Checks the chains of a SAF-T file from the file alone with openssl: each series numbered 1..n in the
 *  file's order, each Hash the signature of the message its fields and the previous Hash give. ""
 *  when they hold, else the first fault. */
inline QString fileChainFault(const Key& key, const QList<FileInvoice>& invoices)
{
    QMap<QString, QString> previous;
    QMap<QString, qint64> next;
    for (const FileInvoice& i : invoices) {
        const QString series = i.no.section(QLatin1Char('/'), 0, 0);
        const qint64 n = i.no.section(QLatin1Char('/'), 1).toLongLong();
        if (n != next.value(series, 1))
            return QStringLiteral("%1: expected number %2").arg(i.no).arg(next.value(series, 1));
        next[series] = n + 1;
        const QString message = i.date + QLatin1Char(';') + i.entry + QLatin1Char(';') + i.no + QLatin1Char(';')
                                + qv::fiscal::TotalText(*qv::Currency::parse(i.gross)) + QLatin1Char(';') + previous.value(series);
        if (!key.opensslVerifies(qv::fiscal::Cp1252(message), i.hash))
            return QStringLiteral("%1: the signature does not verify").arg(i.no);
        previous[series] = i.hash;
    }
    return QString();
}

/** An open or finalised document of the tests' warehouse. */
inline bool addDocument(qv::db::Connection& c, qint64 id, int type, const QVariant& numero, const QDateTime& data,
                        const QString& total, bool finalised = true, int armazem = kWarehouse)
{
    return exec(c, QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, data, "
                                  "finalizado, anulado, total) VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                {armazem, id, type, numero, data, finalised ? 1 : 0, QVariant::fromValue(*qv::Currency::parse(total))});
}

/** A line: price, quantity, discount fraction, VAT fraction. */
inline bool addLine(qv::db::Connection& c, qint64 doc, int item, const QString& preco, const QString& quantidade,
                    const QString& taxa, const QString& desconto = QStringLiteral("0"), int armazem = kWarehouse)
{
    return exec(c, QStringLiteral("INSERT INTO tbDocumentos_Details (armazem_id, documento_main_id, documento_item_id, codigo, "
                                  "nome, preco, quantidade, taxa_iva, desconto) VALUES (?, ?, ?, 'SRV', 'Serviço', ?, ?, ?, ?)"),
                {armazem, doc, item, QVariant::fromValue(*qv::Currency::parse(preco)),
                 QVariant::fromValue(*qv::Currency::parse(quantidade)), QVariant::fromValue(*qv::Currency::parse(taxa)),
                 QVariant::fromValue(*qv::Currency::parse(desconto))});
}

} // namespace fiscaltest
