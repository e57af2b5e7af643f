#pragma once
/** @file The import log every import writes: one header per run (tbImportacao_Dados), one line per
 *  record handled (tbImportacao_Dados_Details). Kinds and outcomes as below; labels come with the
 *  database (tbImportacao_Dados_Tipos, tbImportacao_Dados_Operacoes).
 *
 *      ImportLog log(sql);
 *      if (!log.Open(ImportKind::Contacts, user)) ...  // before the run's transaction: it survives a rollback
 *      log.Line(ImportKind::Contacts, contactId, name, Outcome::Created);
 *      log.Close();                                    // data_fim; before the run commits */
#include "importsql.h"
#include <QString>
#include <QVariant>

namespace qv::imports {

namespace ImportKind {
inline constexpr int Contacts = 5;   ///< contact, member and entity imports
inline constexpr int Documents = 10; ///< documents and document payments
inline constexpr int QuotaBatch = 100;
inline constexpr int Quotas = 101;
inline constexpr int QuotaPayments = 102;
} // namespace ImportKind

namespace Outcome {
inline constexpr int Matched = 1;
inline constexpr int Created = 2;
inline constexpr int Rejected = 3;
} // namespace Outcome

class ImportLog {
public:
    explicit ImportLog(ImportSql& sql) : m_sql(sql) {}
    /** Writes the header (server time, the login user); false with the error on failure. */
    bool Open(int kind, const QString& user);
    /** One line; obs only for rejections (Null otherwise). A blank descrit is stored Null. */
    bool Line(int kind, qint64 relatedId, const QString& descrit, int outcome, const QVariant& obs = QVariant());
    /** Inside an all-or-nothing transaction lines may be written in groups (in order; a failure loses
     *  them with the transaction anyway). Flush writes what is held; Close flushes first. */
    void SetGrouped(bool grouped) { m_grouped = grouped; }
    bool Flush();
    /** The run ended well: data_fim. */
    bool Close();
    qint64 ImportId() const { return m_id; }
    QString error() const { return m_sql.error(); }

private:
    ImportSql& m_sql;
    qint64 m_id = 0;
    bool m_grouped = false;
    QVariantList m_held; // six values per line
};

} // namespace qv::imports
