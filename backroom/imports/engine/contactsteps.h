#pragma once
/** @file The steps every import that writes contacts shares (contact, member and entity imports), over
 *  the run's record set at its current row, with the run's own presence test and telephone kinds:
 *  - Notes: obs1..obs9 joined into one note ("\n\r" before each), only for a contact without notes.
 *  - Channels: addresses, telephones (telefone, telemovel 0-9, fax 0-2) and e-mails (0-9), added without
 *    repeats: values trimmed, blank ones skipped; an address repeats a stored one equal without case, a
 *    number or e-mail one that contains it (literally, without case); the first one added to a contact
 *    without a default of its kind becomes the default.
 *  - Stored columns: a row's stored values read once, each column the file has written when forced or
 *    when its stored value is Null (a statement each).
 *  Every write is preceded by the run's transaction step. */
#include "outcome.h"
#include "importlog.h"
#include "importsql.h"
#include "progressrun.h"
#include "recordset.h"
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qv::imports {

/** A person's full name split as the imports store it: the split at the last blank (before the last
 *  comma when there is one; what follows the comma is dropped); a name of one word is both parts. The
 *  short name is the key when given, else the first word and the surname. */
struct NameParts {
    QString given, surname, shortName;
};
NameParts SplitPersonName(const QString& fullName, const QString& key);

/** How a run of the contact, member or entity import ended: done (importId is its log header), refused before
 *  writing (message and title to show), or failed (message: the error to report; the log header may stay
 *  without end). */
struct ImportRunResult : qv::Outcome {
    qint64 importId = 0;
    int created = 0;
    int matched = 0;
};

/** "Importação de " and the server's date as dd-mm-yyyy: the group of a run's new records. */
QString RunGroupName(qv::db::Connection& c);
/** The tipo_id of the group of that name in a groups table (of the caller's allow-list), added when missing. */
bool FindOrAddGroup(ImportSql& sql, const QString& table, const QString& name, qint64* id);

/** The entries a new record receives from the importing user's primary group (the create-rights table of
 *  the caller's allow-list); found false when the user is not in tbUsers, codes '' when the group has none. */
struct CreateRights {
    bool found = false;
    QVariant group, user;
};
bool ReadCreateRights(ImportSql& sql, const QString& table, const QString& user, CreateRights* rights);

/** Contact ids of a run: one take each without the transaction; inside it one block for the records left,
 *  its unused tail given back before commit (the counter ends where single takes leave it). */
class ContactIds {
public:
    ContactIds(qv::db::Connection& c, bool transactions) : m_c(c), m_block(transactions) {}
    bool take(qint64 remaining, qint64* id, QString* error);
    bool giveBack(QString* error);

private:
    qv::db::Connection& m_c;
    bool m_block;
    qint64 m_next = 0, m_end = 0;
};

/** The frame of a run over the record set: the log header (before any transaction), the progress window
 *  by the records, and the two ends (well: ids given back, data_fim, commit; failed: rollback). */
class RunFrame {
public:
    /** run: the run's all-or-nothing transaction (begun before its first change, when the run has one). */
    RunFrame(qv::db::Connection& c, ImportLog& log, qv::db::Transaction& run) : m_c(c), m_log(log), m_run(run) {}
    /** Header (r's importId) and progress window; rs on its first record. False with r failed (rolled back). */
    bool Start(qv::db::Recordset& rs, const QString& user, const QString& title, ImportRunResult* r);
    void Advance() { m_progress.Advance(1); }
    /** The good end; false with r failed. */
    bool Finish(ContactIds& ids, ImportRunResult* r);
    /** The failed end: progress closed, the run's transaction rolled back; r failed with the error. */
    ImportRunResult Failed(ImportRunResult& r, const QString& error);
    void Abort();

private:
    qv::db::Connection& m_c;
    ImportLog& m_log;
    qv::db::Transaction& m_run;
    qv::ProgressRun m_progress;
};

/** One column of a stored row written from the file by the update rule. */
struct StoredColumn {
    const char* source;
    const char* target;
    int kind; ///< 1 date, 2 number, 3 text; 0 the sex code
};
/** The twelve person columns of tbContactos_Singulares every import updates. */
extern const StoredColumn kPersonColumns[12];

/** 1 when the trimmed text begins with M or m, else 2. */
int SexCode(const QString& text);

class ContactSteps {
public:
    /** The column of a name as the run's presence test finds it; -1 when absent. */
    using ColumnFinder = std::function<int(const QString& name)>;
    /** The telephone kind of a value about to be added; family 0 telefone, 1 telemovel, 2 fax. */
    using PhoneKindRule = std::function<int(int family, const QString& value)>;
    /** The run's transaction step; false with the error text on failure. */
    using BeginStep = std::function<bool(QString* error)>;

    ContactSteps(ImportSql& sql, const qv::db::Recordset& rs, ColumnFinder find, BeginStep begin, PhoneKindRule kinds);

    /** The run's record set moved to another row or file: forget the columns looked up. */
    void reset();
    bool has(const QString& name) { return column(name) >= 0; }
    QVariant cell(const QString& name);

    /** Adds the row's note unless the contact has one (checkExisting false: a new contact). */
    bool Notes(qint64 id, bool checkExisting);
    /** Adds the row's addresses, numbers and e-mails (existing: compared with the stored ones). */
    bool Channels(qint64 id, bool existing);
    /** Reads the columns of the contact's row of table; *found false without a row. */
    bool ReadRow(const QString& table, const QStringList& columns, qint64 id, QVariantList* values, bool* found);
    /** Writes each column the file has when force or its stored value (stored[i]) is Null. */
    bool UpdateColumns(const QString& table, const StoredColumn* cols, int n, const QVariantList& stored, qint64 id, bool force);
    /** One column of the contact's row (table and column from the caller's fixed lists). */
    bool UpdateColumn(const QString& table, const QString& column, const QVariant& value, qint64 id);
    QString error() const { return m_error; }

private:
    struct Channel {
        QStringList values;
        int defaults = 0;
    };
    int column(const QString& name);
    QString filled(const QString& name);
    bool fail(const QString& e)
    {
        m_error = e;
        return false;
    }
    bool sqlFail() { return fail(m_sql.error()); }
    bool begin() { return m_begin(&m_error); }
    bool readChannel(const QString& table, const QString& columns, qint64 id, Channel* ch);
    bool postalCode(const QString& code, QVariant* id);
    void findPresent();
    bool addresses(qint64 id, Channel& stored);
    bool containedEntry(qint64 id, Channel& stored, const QString& column, const QString& table, const QString& insert, int family);

    ImportSql& m_sql;
    const qv::db::Recordset& m_rs;
    ColumnFinder m_find;
    BeginStep m_begin;
    PhoneKindRule m_kinds;
    QHash<QString, int> m_cols;
    int m_hasObs = -1;
    struct Present {
        bool known = false;
        QList<int> moradas;
        QList<QPair<int, QString>> phones; // family, column
        QStringList mails;
    } m_present;
    QHash<QString, QVariant> m_postalCodes; // the catalogue's answers of this run (bounded)
    QString m_error;
};

} // namespace qv::imports
