#pragma once
/** @file Inside the dues engine: the engine of one call or of one group of calls (quotaengine.cpp: the checks
 *  before the months, the update path, the run of months) and the writing of one month for a group of members at
 *  once (quotamonth.cpp: the reads by member list, the keys and numbers taken in blocks, the rows written by
 *  multi-row statements, the incomes). */
#include "quotaengine.h"
#include "connection.h"
#include "marks.h"
#include "signingchain.h"
#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>

namespace qv::membership::modCode {

namespace detail {

/** The most members one set-wise statement names (its IN list, its rows). */
inline constexpr int kGroup = 500;

/** Adds the time since the previous step (of any caller) to a step of the benchmark's clock, when one is set. */
class Laps {
public:
    void operator()(const char* step);
    /** Starts a call: time between calls is the caller's. */
    void start();
};

/** A run-time failure inside the engine (the error path). */
struct Fault {
    int number;
    QString description;
};

/** Statements on one connection that keep the first failure: after one, the caller stops and returns. */
class Statements {
public:
    explicit Statements(qv::db::Connection& connection) : c(connection) {}
    /** The connection's last error (or what, with its number) is the fault; false. */
    bool failSql(const QString& what = QString());
    /** A fault of the engine's own, not the database's; false. */
    bool failWith(const QString& what) { return keep({qv::db::ErrCommand, what}); }
    bool exec(const QString& sql, const QVariantList& p = {}) { return c.Execute(sql, p) >= 0 || failSql(); }
    /** nullptr after a failure. */
    qv::db::RecordsetPtr open(const QString& sql, const QVariantList& p = {});
    bool failed() const { return fault.has_value(); }

    qv::db::Connection& c;
    std::optional<Fault> fault;

private:
    bool keep(Fault f);
};

void Report(const QString& procedure, const Fault& f);
QVariant Money(const qv::Currency& v);
using qv::db::Marks;
/** n groups of "(" row ")" joined by ", ". */
QString Rows(const QString& row, qsizetype n);
/** The members once each, in their first order, as parameters. */
QVariantList DistinctIds(const QList<qint32>& ids);

/** The quota type as the engine reads it. */
struct QuotaType {
    qint32 tipoDoc = 0;
    QString descrit;
    bool unica = false;
    QVariant quotaFixa, campoTipo;
    QString campoIntervalo, campoIntervaloOut;
};

/** A document type's fields the engine writes with, and the series it is numbered in. */
struct DocType {
    QString docName; ///< trimmed: the counter checked
    qint32 centro = 0;
    qv::fiscal::DocumentType fiscal;
};

/** A member's modality subscription (the first row for the modality). */
struct Subscription {
    QVariant activado, dataInicio;
};

/** The month's incomes of one member, as UpdateRendimentos takes and leaves them. */
struct IncomeLine {
    IncomeRequest request;
    IncomeResult result;
};

/** Records the incomes of several members in one month (each as UpdateRendimentosOn does: flags, importing, a
 *  rend1 of 0 doing nothing), reading the month's rows by member list, inserting the missing ones in one
 *  statement, changing only the rows whose values change, then mirroring each member's newest row. A member
 *  named twice is taken in a later round, after the first. False on a failure (st.fault). */
bool RecordIncomes(Statements& st, int ano, int mes, QList<IncomeLine>& lines);

} // namespace detail

struct RunCache::Data {
    QPointer<qv::db::Connection> connection;
    quint64 serial = 0;
    QHash<qint32, detail::QuotaType> types; ///< found ones only: a refusal is read again
    QHash<qint32, detail::DocType> docTypes;
    QHash<qint32, qint32> events; ///< the modality of a type, 0 none
    std::optional<std::optional<qint32>> armazem;
    std::optional<QVariant> condPag;
    QHash<QString, QString> columns; ///< checked rule columns, quoted
    std::optional<std::pair<QVariant, QVariant>> defs; ///< mutualidade, no_diverso2_base_for_quotas
    // Found or locked in one transaction (a call of its own begins one per month).
    quint64 countersSerial = 0, parentsSerial = 0;
    QSet<QString> counters;
    QSet<QString> parents;
    QVariant now; ///< the server's time of transaction nowSerial (PostgreSQL's stays the transaction's start)
    quint64 nowSerial = 0;
};

namespace detail {

/** One request as the engine carries it through its checks and months. */
struct Item {
    const QuotaRequest* request = nullptr;
    QuotaResult* out = nullptr;
    QString result;      ///< the message so far
    QString incomeFault; ///< its month was written, its incomes' update failed
    enum class State { Open, Written, Skipped, Stop } state = State::Open;
};

class Engine : public Statements {
public:
    Engine(qv::db::Connection& connection, const QString& userName, RunCache::Data* shared)
        : Statements(connection), user(userName), k(shared ? *shared : local)
    {
    }
    /** One call: the engine's message ("" when none); out holds the values written back. */
    QString run(const QuotaRequest& r, QuotaResult& out);
    /** A group of creations of one type and month inside the caller's transaction, set-wise. The results'
     *  outcomes are left to the caller; faultFrom() tells which failed. */
    void group(QList<Item>& items);
    /** After a fault: the first item it fails (those before it were processed whole). */
    qsizetype faultFrom() const { return m_faultFrom; }
    /** After run: its month was written and its incomes' update failed (the month stays, the call fails). */
    QString incomeFault;

private:
    /** The checks of the requests before their months (entry, value, type, own price, document type,
     *  modality), set-wise; an item that ends here is Skipped with its result. On a fault, the index of the
     *  item it came at (items.size() when none). */
    qsizetype prepare(const QList<Item*>& items);
    bool readType(qint32 tipoId, QuotaType& t);
    bool readDocType(qint32 tipoDoc);
    qint32 readEvent(qint32 tipoId);
    bool ownPrices(const QList<Item*>& items, QHash<qint32, QVariant>& diverso2);
    bool ownPrice(const QVariant& diverso2, qv::Currency& value);
    bool subscriptions(const QList<Item*>& items);
    bool countersFound(QString& result);
    std::optional<qint32> warehouse();
    QVariant paymentCondition();
    bool keepParents(qint32 armazem, const QVariant& condPag);
    /** The server's time the suite stamps (Dialect::Now); invalid after a fault. */
    QVariant serverTime();
    QString update(const Item& item);
    /** Locks the members' rows (PostgreSQL; SQLite writers already hold the database), with the rule's columns
     *  once they are checked (into ruleRows, *withRule). */
    bool lockMembers(const QVariantList& ids, bool ruleColumns, bool* withRule);
    /** The members (of ids) who have a quota of the type for the month other than excludeId. */
    std::optional<QSet<qint32>> existingQuotas(const QVariantList& ids, qint32 tipoId, int y, int m, qint32 excludeId);
    QString checkedColumn(const QString& name);
    bool readRuleColumns(const QVariantList& ids);
    bool rulePasses(qint32 contactId, int y, int m, QString& message) const;

    // quotamonth.cpp
    /** Writes the month (y, m) of every Open item: checks, then keys and numbers in blocks and the rows in one
     *  statement per table. Each item ends Written, Skipped or Stop; a fault stops the month. */
    void writeMonth(int y, int m, const QList<Item*>& items);
    QList<Item*> chooseWriters(int y, int m, const QList<Item*>& items, const QSet<qint32>& existing);
    bool writeDocuments(int y, int m, const QList<Item*>& writers, const QHash<qint32, QVariantList>& members);

    QString user;
    RunCache::Data local;
    RunCache::Data& k;
    QuotaType type;
    QString docName;
    qint32 centro = 0;
    qv::fiscal::DocumentType fiscal;
    qint32 evento = 0;
    int rule = 0;
    QHash<qint32, Subscription> subscribed;                 ///< read when the type has a modality
    QHash<qint32, std::pair<QVariant, QVariant>> ruleRows; ///< the rule's columns p, q of each member read
    qsizetype m_faultFrom = 0;
};

} // namespace detail

} // namespace qv::membership::modCode
