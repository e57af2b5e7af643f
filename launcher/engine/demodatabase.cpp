// The demonstration database's finishing steps.
#include "demodatabase.h"
#include "parentlocks.h"
#include "safefile.h"
#include "shell.h"
#include "signer.h"
#include "signingchain.h"
#include <QDir>
#include <QFile>
#include <QProcess>

namespace launcher {

namespace {

// Names the mark's table. The name is put into the SQL text, since a bound value cannot stand for
// a table name; DemoFinished binds it as an ordinary value.
const QString kMark = QStringLiteral("qv_demo_ready");

// Gives the connection's last error, or a general sentence when that is empty, so that a failure
// is never reported with blank text.
QString failedText(qv::db::Connection& c)
{
    const QString why = c.LastErrorText();
    return why.isEmpty() ? QStringLiteral("Erro desconhecido na base de dados.") : why;
}

/** The mark, once: a table and its one row, left as they are when there. */
bool writeMark(qv::db::Connection& c)
{
    // The single arg call fills both %1 places of the INSERT. A negative result of either
    // statement counts as failure, and the INSERT is not tried when the CREATE failed.
    return c.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ready INTEGER NOT NULL)").arg(kMark)) >= 0
           && c.Execute(QStringLiteral("INSERT INTO %1 (ready) SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM %1)").arg(kMark)) >= 0;
}

} // namespace

std::optional<bool> DemoFinished(qv::db::Connection& c, QString* error)
{
    bool ok = false;
    // ok tells a failed query from one that found nothing: the first ends in nullopt, the second
    // in false.
    const QVariant v = c.Scalar(c.dialect().TableExistsSql(), {kMark}, &ok);
    if (!ok) {
        *error = failedText(c);
        return std::nullopt;
    }
    // The table's existence alone is the mark; its row is not read. FinishDemoDatabase creates
    // both in one transaction.
    return v.isValid() && !v.isNull();
}

bool MakeDemoSigningKey(QString* error)
{
    const QString path = QDir(qv::CommonAppDataDir()).filePath(QStringLiteral("ChaveAssinatura.pem"));
    if (QFile::exists(path))
        return true;
    const QString failed = QStringLiteral("Não foi possível criar a chave de assinatura da demonstração. ");
    QProcess p;
    // Without an -out option genrsa prints the key on standard output, so it reaches the disk only
    // through SafeFile below. -traditional asks for the PKCS#1 form of the PEM text.
    p.start(QStringLiteral("openssl"), {QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("1024")});
    if (!p.waitForStarted(10000)) {
        *error = failed + QStringLiteral("O programa openssl não arrancou: ") + p.errorString();
        return false;
    }
    // Covers a run longer than 30 seconds, a crash and a non-zero exit code. The exit status is
    // tested first because the code means nothing after a crash.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = failed + QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    const QByteArray key = p.readAllStandardOutput();
    // Read back with the signer's own parser before it is saved: an unreadable file, once in
    // place, would be accepted by the exists() test on every later run.
    if (qv::fiscal::LerChavePrivada(QString::fromLatin1(key)).isEmpty()) {
        *error = failed + qv::fiscal::kKeyError;
        return false;
    }
    // Placed only where no file is: a key made meanwhile by another run stays, and so do its signatures.
    qv::SafeFile out(path, qv::PrivateFileMode);
    // Set by commitNew when the path already has a file, which counts as success here. A short
    // write fails the size comparison and is not committed.
    bool taken = false;
    if ((out.open() && out.write(key) == key.size() && out.commitNew(&taken)) || taken)
        return true;
    *error = failed + out.errorText();
    return false;
}

bool FinishDemoDatabase(qv::db::Connection& c, QString* error)
{
    const std::optional<bool> finished = DemoFinished(c, error);
    if (!finished)
        return false;
    if (*finished)
        return true;
    // Done before the transaction begins, so the lock is not held while openssl runs, which may
    // take up to 40 seconds (10 to start, 30 to finish).
    if (!MakeDemoSigningKey(error))
        return false;
    // One wizard at a time: the invoices and the mark in one transaction, under a lock that a second
    // wizard waits on before it looks for the mark again.
    qv::db::Transaction tx(c, qv::db::TransactionMode::StatementUndo, qv::db::BeginLater{});
    if (!qv::db::BeginJob(tx, c, kDemoFinishingLock)) {
        *error = failedText(c);
        return false;
    }
    // The first look was made without the lock, so its answer may be out of date by now.
    const std::optional<bool> done = DemoFinished(c, error);
    if (!done)
        return false;
    if (*done)
        return true; // finished by the wizard this one waited for
    QString why;
    if (qv::fiscal::FinaliseDemoDocuments(c, qv::fiscal::SigningKeyText(), &why) < 0) {
        *error = QStringLiteral("Não foi possível finalizar as facturas da demonstração. ") + why;
        return false;
    }
    // The commit comes last; a return before it leaves the finalised invoices and the mark
    // uncommitted.
    if (!writeMark(c) || !tx.commit()) {
        *error = failedText(c);
        return false;
    }
    return true;
}

QString ForeignKeyNotice(qv::db::Connection& c)
{
    using namespace qv::fiscal;
    // Reads one demonstration invoice, the first of kDemoInvoiceIds, as a sample for all of them.
    const qv::db::RecordsetPtr rs = c.OpenRecordset(
        QStringLiteral("SELECT hash_in, hash FROM tbDocumentos WHERE armazem_id = ? AND tipo_doc_id = ? AND documento_main_id = ? "
                       "AND COALESCE(finalizado, 0) <> 0 AND hash IS NOT NULL"),
        {kDemoInvoiceWarehouse, kDemoInvoiceType, kDemoInvoiceIds[0]});
    // A failed read gives no notice either, just like a missing signed invoice or a signature that
    // verifies.
    if (!rs || rs->EOF_() || VerificarAssinatura(rs->Value(0).toString(), rs->Value(1).toString(), SigningKeyText()))
        return QString();
    return QStringLiteral("Os documentos da base de dados de demonstração foram assinados com a chave de assinatura de "
                          "outro posto, e este posto não a tem. Este posto procura a chave no ficheiro \"%1\" (definição "
                          "ChaveAssinatura): copie para aí o ficheiro da chave do posto que criou a base de dados, pois todos "
                          "os postos de uma instalação partilham a mesma chave. Até lá, a verificação das assinaturas e a "
                          "exportação SAF-T (PT) deste posto recusam estes documentos.")
        .arg(QDir::toNativeSeparators(SigningKeyFile()));
}

} // namespace launcher
