/*
 * Gives the document-side tests a prepared database and shortcuts to fill it and read it back.
 * Building a Fixture opens the named backend, clears the advance flags of the existing types and
 * adds the user and receipt that the constants below refer to. Tests then run the code under test
 * on c() and read the results through that same connection. The helpers after it feed text through
 * the real import reader and add members on top of Fixture::contact.
 */
#pragma once
// What the document-side tests share: a database with its own warehouse, receipt, contacts and counters,
// clear of the demonstration rows' advance types.
#include "connection.h"
#include "currency.h"
#include "prompter.h"
#include "qvvariant.h"
#include "testsupport.h"
#include <QtTest>

namespace duestest {

inline constexpr int kWarehouse = 8;
inline constexpr qint64 kReceipt = 501;
inline const QString kUser = QStringLiteral("tesoureiro");

// For literals that parse as an amount; the result is taken without a check.
inline qv::Currency money(const char* text) { return *qv::Currency::parse(QString::fromLatin1(text)); }

struct Fixture {
    explicit Fixture(const QString& backend) : db(backend)
    {
        // Without a database there is nothing to fill; the test checks db itself after building
        // the fixture.
        if (!db.ok())
            return;
        // With no type flagged, the first advance of a test has to make its own types.
        exec("UPDATE tbDocumentos_Tipos SET adiantamento = 0, adiantamento_credito = 0");
        exec("INSERT INTO tbUsers (descrit, code, contacto_id) VALUES ('tesoureiro', '&0950', 77)");
        // 501 and 8 repeat kReceipt and kWarehouse, so change them together.
        exec("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, finalizado, nome) VALUES (501, 8, 0, 'Recibo')");
    }
    qv::db::Connection& c() { return db.connection(); }
    void exec(const char* sql, const QVariantList& params = {})
    {
        // A negative result means the statement failed. The failure is recorded here, but the test
        // function runs on.
        if (c().Execute(QString::fromUtf8(sql), params) < 0)
            QTest::qFail(qPrintable(c().LastErrorText()), __FILE__, __LINE__);
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return c().Scalar(sql, params); }
    qint64 count(const QString& sql, const QVariantList& params = {}) { return value(sql, params).toLongLong(); }
    qint64 counter(const QString& name)
    {
        return value(QStringLiteral("SELECT contador FROM tbContadores WHERE nome = ?"), {name}).toLongLong();
    }
    qv::Currency money(const QString& sql, const QVariantList& params = {})
    {
        // A value that does not convert becomes raw -1, so it cannot pass for a real zero.
        return qv::Currency::fromVariant(value(sql, params)).value_or(qv::Currency::fromRaw(-1));
    }
    /** A new contact with a default address; its id. */
    qint64 contact(const QString& name, const QString& taxNumber)
    {
        // With 10 as the highest id, the first contact gets 5011 and the next 10012.
        const qint64 id = value(QStringLiteral("SELECT MAX(contacto_id) + 1 FROM tbContactos")).toLongLong() + 5000;
        c().Execute(QStringLiteral("INSERT INTO tbContactos (contacto_id, nome_union, no_contribuinte, genero_id) "
                                   "VALUES (?, ?, ?, 1)"),
                    {id, name, taxNumber});
        // The blanks around the street are deliberate: the advance test expects them trimmed.
        c().Execute(QStringLiteral("INSERT INTO tbContactos_Moradas (contacto_id, morada, cpostal, localidade_descrit, "
                                   "morada_default) VALUES (?, ' Rua Direita 1 ', '1000-001', 'Lisboa', 1)"),
                    {id});
        return id;
    }

    // Built in this order and destroyed in reverse, so the directories exist before the database
    // and outlast it.
    qv::test::SandboxDirs dirs;
    qv::test::TestDatabase db;
    qv::test::ScopedPrompter sp;
};

} // namespace duestest

#include "importreader.h"
#include <QTemporaryDir>

namespace duestest {

/** The record set the import file reader makes of the text (a heading line first). */
inline qv::db::RecordsetPtr readCsv(const QByteArray& text, QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return nullptr;
    f.write(text);
    // Closed before the reader opens the path, so that the whole text is on disk.
    f.close();
    return qv::imports::ReadImportFile(path).records;
}

/** A member with its number and company number. */
inline qint64 member(Fixture& f, const QString& name, const QString& noSocio, const QString& noEmpresa, const QString& tax)
{
    const qint64 id = f.contact(name, tax);
    f.c().Execute(QStringLiteral("INSERT INTO tbAssociados (contacto_id, no_socio, no_empresa) VALUES (?, ?, ?)"),
                  {id, noSocio, noEmpresa});
    return id;
}

} // namespace duestest
