#pragma once
/** @file Rules of a campaign that need no window: the one-minute sending window of the hourly limit,
 *  the user's SQL source, template names and files, and the alternative servers of tbSMTP. */
#include "connection.h"
#include "recordset.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace emails {

/** The hourly limit: entry k of "Emails por Hora:" lets k messages start within one minute. The count
 *  survives runs; each run moves the window's start to its own start; a tick at least a minute after
 *  the start opens a new window. The clock is injectable. */
class SendingWindow {
public:
    using Clock = std::function<QDateTime()>;
    explicit SendingWindow(Clock clock = {});
    void startRun();
    void tick();
    /** True when one more message may start under limit k (0 = no limit). */
    bool mayStart(int k) const { return k <= 0 || m_count < k; }
    void started() { ++m_count; }
    int count() const { return m_count; }

private:
    Clock m_clock;
    QDateTime m_start;
    int m_count = 0;
};

/** The texts of the SQL source's refusal: "Erro a executar o comando SQL. Verifique sintaxe." followed
 *  by LF CR LF CR and the command. */
QString SqlSyntaxMessage(const QString& command);
/** Runs the user's command as one read-only query, prepared before it runs (SQLite query_only, PostgreSQL a
 *  read-only transaction); nullptr when it is refused or fails, and *why says why in Portuguese. */
qv::db::RecordsetPtr RunUserSelect(qv::db::Connection& c, const QString& sql, QString* why = nullptr);

/** Outcome of "criar". */
enum class CreateResult { Created, Exists, InvalidName, Failed };
/** True when name can be a file name here: no "/", "\", "..", controls or the characters the original
 *  platform refused (: * ? " < > |), not blank. */
bool IsValidTemplateName(const QString& name);
/** Copies the seed to folder/name.eml unless a file of that name exists (any case): Exists, then Failed
 *  for a name with a folder separator, InvalidName for one the file system refuses, Failed when the copy
 *  fails. */
CreateResult CreateTemplate(const QString& folder, const QString& name, const QString& seedPath);
/** The shipped seed: <program>/Templates/email.eml. */
QString SeedTemplatePath();

/** A row of tbSMTP, password already opened (or refused). */
struct AltServer {
    qint64 id = 0;
    QVariant server, port, username, password, emissor, returnEmail;
    bool passwordUnreadable = false;
};
/** True when the database has the table tbSMTP. */
bool HasSmtpTable(qv::db::Connection& c);
/** The first usable server (empty or Null last_response) by smtp_id; nullopt when none; *ok false on
 *  a failed read. */
std::optional<AltServer> FirstUsableServer(qv::db::Connection& c, bool* ok = nullptr);
/** Reads the row smtp_id (for the session's values); nullopt when absent. */
std::optional<AltServer> ServerRow(qv::db::Connection& c, qint64 id, bool* ok = nullptr);
/** Marks a server used up: last_response = status. */
bool MarkServerUsedUp(qv::db::Connection& c, qint64 id, const QString& status);

} // namespace emails
