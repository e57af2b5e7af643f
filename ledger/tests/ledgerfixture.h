/*
 * Building a Fixture creates the sandbox folders and one of two kinds of database, hands its
 * connection to Data and resets the LedgerLibrary instance; destroying it takes both links back
 * before the database goes. The writers send their inserts through exec, which only warns when a
 * statement fails, so a bad insert shows up later as a missing row. Accounts, documents, payments
 * and transfers get their ids from counters, while receipts use the number the test passes. Check
 * ok() before using a writer. Call writeSettings and user only for tests that go through the
 * library's own login.
 */
#pragma once
// What the bank accounts tests share: a database per backend row with the settings that point the library
// at it, and small writers for accounts and movements of every origin (ids from 900 up, so the shipped
// rows never meet them).
#include "connection.h"
#include "currency.h"
#include "dataenv.h"
#include "ledgerlibrary.h"
#include "logins.h"
#include "modencriptserial.h"
#include "modregistry.h"
#include "qvvariant.h"
#include "shell.h"
#include "schemadatabase.h"
#include "testsupport.h"
#include <QDateTime>
#include <QtTest>
#include <memory>

namespace ledgertest {

// Its last part is the name the constructor gives to SetSection and writeSettings stores as
// DataServer, so the three change together.
inline const QString kSection = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Quorvel\\Contabilidade");

// A day that does not exist, such as at(2025, 2, 30), gives an invalid date, which when() then
// writes as Null.
inline QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The writers' optional dates default to an invalid QDateTime; this turns them into Null, so the
// column stays empty.
inline QVariant when(const QDateTime& dt)
{
    return dt.isValid() ? QVariant(dt) : qv::Null();
}

// The parse result is used unchecked, so text has to be a number that Currency::parse accepts.
inline qv::Currency money(const char* text)
{
    return *qv::Currency::parse(QString::fromLatin1(text));
}

class Fixture {
public:
    /** schemaOnly: the database holds the schema alone (the engine tests' own rows, no demonstration). */
    explicit Fixture(const QString& backend, bool schemaOnly = false)
    {
        m_dirs = std::make_unique<qv::test::SandboxDirs>();
        if (schemaOnly)
            m_schemaDb = std::make_unique<qv::test::SchemaDatabase>(backend);
        else
            m_plainDb = std::make_unique<qv::test::TestDatabase>(backend);
        // Exactly one of the two pointers is set, and the rest of the class reaches the database
        // through m_db alone.
        m_db = schemaOnly ? static_cast<qv::test::TestDatabase*>(m_schemaDb.get()) : m_plainDb.get();
        // Leaves before anything is linked or written; the test has to look at ok() and error()
        // itself.
        if (!m_db->ok())
            return;
        Data::SetSqlServer(&m_db->connection());
        // The library has one instance per process, so what an earlier fixture left in it is
        // cleared before the section is set.
        qv::ledger::LedgerLibrary::instance().ResetForTesting();
        qv::ledger::LedgerLibrary::instance().SetSection(QStringLiteral("Contabilidade"));
        // The tests' own movements only: the shipped demonstration rows would share their keys.
        for (const char* table : {"tbDocumentos_Pagamentos", "tbDocumentos_Recibos", "tbDocumentos_Fornec_Recibos",
                                  "tbCustos_Recibos", "tbPacientes_Tratamentos_Recibos", "tbContas_Bancarias_Transferencias"})
            exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        exec(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, filename, no_copias) "
                            "VALUES (901, 'Factura T', 1, '901_no', 'Factura.doc', 2)"));
        // Type 902 has peso -1 against the 1 of type 901: pass it as tipo for a credit note.
        exec(QStringLiteral("INSERT INTO tbDocumentos_Tipos (tipo_doc_id, descrit, peso, doc_name, filename, no_copias) "
                            "VALUES (902, 'Crédito T', -1, '902_no', 'Factura.doc', 1)"));
    }
    ~Fixture()
    {
        // The destructor's body runs before the members are destroyed, so Data lets go of the
        // connection while it still exists.
        Data::SetSqlServer(nullptr);
        qv::ledger::LedgerLibrary::instance().ResetForTesting();
        // Roles belong to the PostgreSQL server and not to one database, so they would outlast it.
        // On another backend the list is empty and nothing is dropped.
        for (const QString& role : m_roles)
            qv::db::Logins::Drop(m_db->connection(), role);
    }
    bool ok() const { return m_db->ok(); }
    QString error() const { return m_db->error(); }
    qv::db::Connection& c() { return m_db->connection(); }
    qv::test::TestDatabase& db() { return *m_db; }
    qv::test::SandboxDirs& dirs() { return *m_dirs; }
    bool postgres() const { return m_db->backend() == QLatin1String("postgres"); }

    bool exec(const QString& sql, const QVariantList& params = {})
    {
        // Only a negative result is a failure; a DELETE that finds no rows returns 0 and counts as
        // done.
        if (c().Execute(sql, params) < 0) {
            qWarning("%s: %s", qPrintable(sql), qPrintable(c().LastErrorText()));
            return false;
        }
        return true;
    }

    /** An account with its opening balance and dates; returns its conta_id. */
    int account(const QString& name, const char* saldo, const QDateTime& saldoData, const QDateTime& closed = {},
                bool isProtected = false)
    {
        // The counter goes up first, so the first account is 901, the second 902.
        const int id = 900 + ++m_accounts;
        exec(QStringLiteral("INSERT INTO tbContas_Bancarias (conta_id, descrit, saldo, saldo_data, data_closed, protected, "
                            "inactivo) VALUES (?, ?, ?, ?, ?, ?, 0)"),
             {id, name, QVariant::fromValue(money(saldo)), when(saldoData), when(closed), isProtected ? 1 : 0});
        return id;
    }

    /** A client receipt paying one invoice (or credit note) of the given amount. */
    void clientReceipt(int armazem, int recibo, int conta, const QDateTime& data, const char* amount,
                       const QDateTime& debit = {}, const QDateTime& documento = {}, int tipo = 901)
    {
        // Three rows are written: a finished document with no iva (valor and total both equal the
        // amount), the receipt, and the payment that joins them.
        const int doc = 900 + ++m_documents;
        exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, "
                            "data, finalizado, imprimido, nome, valor, iva, total) VALUES (?, ?, ?, ?, 1, ?, 1, 0, 'Cliente', ?, 0, ?)"),
             {armazem, doc, tipo, QString::number(doc), data, QVariant::fromValue(money(amount)),
              QVariant::fromValue(money(amount))});
        exec(QStringLiteral("INSERT INTO tbDocumentos_Recibos (recibo_id, armazem_id, data, finalizado, imprimido, anulado, "
                            "nome, conta_id, data_debito, data_documento) VALUES (?, ?, ?, 1, 0, 0, 'Cliente', ?, ?, ?)"),
             {recibo, armazem, data, conta, when(debit), when(documento)});
        // The 0 leaves the payment's own conta_id Null: here the account and the debit date stand
        // on the receipt.
        payment(armazem, doc, recibo, data, amount, 0);
    }

    /** A payment of a document; conta != 0 books it straight into that account. */
    void payment(int armazem, int doc, const QVariant& recibo, const QDateTime& data, const char* valor, int conta,
                 const QDateTime& debit = {})
    {
        // A conta of 0 is stored as Null, not as 0, and recibo is a QVariant so that a payment
        // without a receipt can pass Null.
        const int pag = 900 + ++m_payments;
        exec(QStringLiteral("INSERT INTO tbDocumentos_Pagamentos (armazem_id, pag_id, documento_main_id, recibo_id, data, valor, "
                            "anulado, data_debito, conta_id) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)"),
             {armazem, pag, doc, recibo, data, QVariant::fromValue(money(valor)), when(debit),
              conta ? QVariant(conta) : qv::Null()});
    }

    /** A document of its own, for payments booked into an account. */
    int document(int armazem, const QDateTime& data, const char* total, int tipo = 901)
    {
        // Shares its counter with clientReceipt, so the two never give the same number: a
        // receipt's invoice 901 is followed by document 902.
        const int doc = 900 + ++m_documents;
        exec(QStringLiteral("INSERT INTO tbDocumentos (armazem_id, documento_main_id, tipo_doc_id, documento_no, contacto_id, "
                            "data, finalizado, imprimido, nome, valor, iva, total) VALUES (?, ?, ?, ?, 1, ?, 1, 0, 'Cliente', ?, 0, ?)"),
             {armazem, doc, tipo, QString::number(doc), data, QVariant::fromValue(money(total)),
              QVariant::fromValue(money(total))});
        return doc;
    }

    // One row carries amount, account and dates; no document or payment is written beside it. The
    // caller chooses recibo.
    void supplierReceipt(int armazem, int recibo, int conta, const QDateTime& data, const char* valor,
                         const QDateTime& debit = {})
    {
        exec(QStringLiteral("INSERT INTO tbDocumentos_Fornec_Recibos (recibo_id, armazem_id, conta_id, data, data_debito, nome, "
                            "valor, anulado) VALUES (?, ?, ?, ?, ?, 'Fornecedor', ?, 0)"),
             {recibo, armazem, conta, data, when(debit), QVariant::fromValue(money(valor))});
    }

    void costReceipt(int armazem, int recibo, int conta, const QDateTime& data, const char* valor, const QDateTime& debit = {})
    {
        exec(QStringLiteral("INSERT INTO tbCustos_Recibos (recibo_id, armazem_id, conta_id, data, data_debito, nome, valor, "
                            "anulado) VALUES (?, ?, ?, ?, ?, 'Custo', ?, 0)"),
             {recibo, armazem, conta, data, when(debit), QVariant::fromValue(money(valor))});
    }

    // This insert takes no armazem and no debit date, unlike the other receipts.
    void patientReceipt(int recibo, int conta, const QDateTime& data, const char* valor)
    {
        exec(QStringLiteral("INSERT INTO tbPacientes_Tratamentos_Recibos (recibo_id, conta_id, data, nome, valor, anulado) "
                            "VALUES (?, ?, ?, 'Paciente', ?, 0)"),
             {recibo, conta, data, QVariant::fromValue(money(valor))});
    }

    int transfer(int from, int to, const QDateTime& data, const char* valor, const QDateTime& debit = {},
                 const QDateTime& debitDestino = {}, const QDateTime& dataDestino = {})
    {
        // One row holds both sides. Without dataDestino the destination takes the origin's date,
        // while the debit dates stay Null unless given. Note the parameter order: debitDestino
        // comes before dataDestino.
        const int id = 900 + ++m_transfers;
        exec(QStringLiteral("INSERT INTO tbContas_Bancarias_Transferencias (trf_id, data, data_debito, data_destino, "
                            "data_debito_destino, origem_id, destino_id, valor, obs) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL)"),
             {id, data, when(debit), dataDestino.isValid() ? dataDestino : data, when(debitDestino), from, to,
              QVariant::fromValue(money(valor))});
        return id;
    }

    /** A login the library's Login proves (a role on PostgreSQL), with a tbUsers row in the administrators'
     *  group (policies "#2301" and "#2302") unless plainUser. Returns its name. */
    QString user(const QString& prefix, const QString& password, bool administrator = true)
    {
        // Roles are shared by the whole server, so PostgreSQL gets a unique name; elsewhere the
        // prefix itself is the name, and two users need two prefixes.
        const QString name = postgres() ? qv::test::UniqueName(prefix) : prefix;
        if (!qv::db::Logins::Create(c(), name, password))
            qWarning("login %s: %s", qPrintable(name), qPrintable(c().LastErrorText()));
        if (postgres())
            m_roles << name;
        // Both counters only grow, so codes do not repeat: on PostgreSQL the first users get &9002
        // and &9004, elsewhere &9001 and &9002.
        const QString code = QStringLiteral("&") + QString::number(9000 + int(m_roles.size()) + ++m_users);
        exec(QStringLiteral("INSERT INTO tbUsers (code, descrit, contacto_id, disabled) VALUES (?, ?, 1, 0)"), {code, name});
        // The insert selects the user and the group by code, so if group $0001 is absent it adds
        // no row and gives no warning.
        if (administrator)
            exec(QStringLiteral("INSERT INTO tbGroups_Users_Links (user_id, group_id, predef) SELECT u.user_id, g.group_id, 1 "
                                "FROM tbUsers u, tbGroups g WHERE u.code = ? AND g.code = '$0001'"),
                 {code});
        return name;
    }

    /** The settings a logged-in desktop leaves behind: the section's connection values (the application
     *  login is the database's own), Shared\OUT's DataServer and the templates folder. */
    void writeSettings(const QString& templates = qv::ProgramDir() + QStringLiteral("/Templates"))
    {
        const qv::db::ConnectionValues v = m_db->values();
        QString app = v.user, password = v.password;
        // Only PostgreSQL uses the user and password of the database's own connection values; for
        // the other backend a login is created here and named in the settings.
        if (!postgres()) {
            app = QStringLiteral("svc");
            password = QStringLiteral("servico");
            qv::db::Logins::Create(c(), app, password);
        }
        modRegistry::DefinirValorString(qv::ledger::kSharedOutKey, QStringLiteral("DataServer"), QStringLiteral("Contabilidade"));
        modRegistry::DefinirValorString(kSection, QStringLiteral("dtSecurityInfo"), QStringLiteral("True"));
        modRegistry::DefinirValorString(kSection, QStringLiteral("dtUser"), app);
        // The value stored is the output of EncriptSerial, not the plain password, so a reader has
        // to reverse it.
        modRegistry::DefinirValorString(kSection, QStringLiteral("dtPassword"), modEncriptSerial::EncriptSerial(password));
        modRegistry::DefinirValorString(kSection, QStringLiteral("dtInitialCatalog"), v.initialCatalog);
        modRegistry::DefinirValorString(kSection, QStringLiteral("dtDataSource"), v.dataSource);
        modRegistry::DefinirValorString(kSection, QStringLiteral("Templates"), templates);
    }

private:
    // Members are destroyed in reverse order, so the folders, declared first, outlast the
    // databases.
    std::unique_ptr<qv::test::SandboxDirs> m_dirs;
    std::unique_ptr<qv::test::TestDatabase> m_plainDb;
    std::unique_ptr<qv::test::SchemaDatabase> m_schemaDb;
    qv::test::TestDatabase* m_db = nullptr; // the one of the two that is built
    QStringList m_roles;
    int m_accounts = 0, m_documents = 0, m_payments = 0, m_transfers = 0, m_users = 0;
};

} // namespace ledgertest
