// How a failed statement is told: one table of the kinds of failure, found by SQLSTATE on PostgreSQL and by
// result code on SQLite (with a mark of the server's own words where one code covers several kinds), each
// told by a Portuguese sentence. The server's words go to the log only (qv::KeepFailureDetail).
#include "internal.h"
#include "safefile.h"
#include <sqlite3.h>

namespace qv::db::detail {

namespace {

// A row can serve both backends: PostgreSQL reads state and SQLite reads sqlite, so one Unique row
// tells 23505 and SQLITE_CONSTRAINT alike. A row with nullptr in state and a code in sqlite is
// SQLite's alone, one with a state and -1 is PostgreSQL's alone, and a row with neither code is
// found by its mark on both.
struct Row {
    FailureKind kind;
    const char* state; ///< SQLSTATE, or its class of two characters; nullptr for none
    int sqlite;        ///< SQLite primary result code; -1 for none
    const char* mark;  ///< words the server's text holds (any case); nullptr for any
};

// In order: the first row that matches tells the failure.
const Row kRows[] = {
    {FailureKind::ReadOnly, "25006", SQLITE_READONLY, nullptr},
    {FailureKind::SeveralStatements, "42601", -1, "multiple commands"},
    {FailureKind::SeveralStatements, nullptr, SQLITE_MISUSE, "multiple statements"},
    {FailureKind::StatementTimeout, "57014", -1, "statement timeout"},
    {FailureKind::Cancelled, "57014", -1, nullptr},
    {FailureKind::LockTimeout, "55P03", -1, nullptr},
    {FailureKind::Busy, nullptr, SQLITE_BUSY, nullptr},
    {FailureKind::Busy, nullptr, SQLITE_LOCKED, nullptr},
    {FailureKind::Deadlock, "40P01", -1, nullptr},
    {FailureKind::Conflict, "40", -1, nullptr},
    {FailureKind::LinkLost, "57P01", -1, nullptr},
    {FailureKind::LinkLost, "57P02", -1, nullptr},
    {FailureKind::LinkLost, "57P03", -1, nullptr},
    {FailureKind::LinkLost, "08", -1, nullptr},
    {FailureKind::Unique, "23505", SQLITE_CONSTRAINT, "UNIQUE"},
    {FailureKind::Unique, nullptr, SQLITE_CONSTRAINT, "PRIMARY KEY"},
    {FailureKind::ForeignKey, "23503", SQLITE_CONSTRAINT, "FOREIGN KEY"},
    {FailureKind::NotNull, "23502", SQLITE_CONSTRAINT, "NOT NULL"},
    {FailureKind::Check, "23514", SQLITE_CONSTRAINT, "CHECK"},
    {FailureKind::NoRight, nullptr, SQLITE_CONSTRAINT, "permission denied"},
    // A trigger's own words (SQLite's RAISE, PL/pgSQL's RAISE EXCEPTION): the database's message, as written.
    {FailureKind::Raised, "P0", -1, nullptr},
    {FailureKind::Check, "23", SQLITE_CONSTRAINT, "constraint failed"},
    {FailureKind::Raised, nullptr, SQLITE_CONSTRAINT, nullptr},
    {FailureKind::NoRight, "42501", SQLITE_PERM, nullptr},
    {FailureKind::NoRight, nullptr, SQLITE_AUTH, nullptr},
    {FailureKind::DiskFull, "53100", SQLITE_FULL, nullptr},
    {FailureKind::NoMemory, "53200", SQLITE_NOMEM, nullptr},
    {FailureKind::TooManyConnections, "53300", -1, nullptr},
    {FailureKind::NoTable, "42P01", SQLITE_ERROR, "no such table"},
    {FailureKind::NoColumn, "42703", SQLITE_ERROR, "no such column"},
    {FailureKind::NoColumn, nullptr, SQLITE_ERROR, "has no column named"},
    {FailureKind::NoFunction, "42883", SQLITE_ERROR, "no such function"},
    {FailureKind::Syntax, "42601", SQLITE_ERROR, "syntax error"},
    {FailureKind::Syntax, "42", SQLITE_ERROR, "incomplete input"},
    {FailureKind::ValueTooLong, "22001", SQLITE_TOOBIG, nullptr},
    {FailureKind::OutOfRange, "22003", -1, nullptr},
    {FailureKind::BadValue, "22", SQLITE_MISMATCH, nullptr},
    {FailureKind::AbortedTransaction, "25P02", -1, nullptr},
    {FailureKind::IoError, "58030", SQLITE_IOERR, nullptr},
    {FailureKind::CantOpen, nullptr, SQLITE_CANTOPEN, nullptr},
    {FailureKind::Corrupt, "XX001", SQLITE_CORRUPT, nullptr},
    {FailureKind::Corrupt, nullptr, SQLITE_NOTADB, nullptr},
    {FailureKind::SchemaChanged, nullptr, SQLITE_SCHEMA, nullptr},
    {FailureKind::ParameterCount, nullptr, -1, "Parameter count mismatch"},
    {FailureKind::BadStatement, "42", -1, nullptr},
    {FailureKind::Resources, "53", -1, nullptr},
    {FailureKind::Resources, "54", -1, nullptr},
};

// Tests the mark first, where it concerns this backend, and then the code. The order matters,
// since a row without either code is accepted further down on the strength of the mark found here.
bool matches(const Row& row, Backend backend, const QString& code, const QString& text)
{
    // The mark of a row with both codes is SQLite's (its one code covers several kinds).
    const bool marked = row.mark && (backend == Backend::PostgreSQL ? row.sqlite < 0 : true);
    // On PostgreSQL the mark counts only for rows without an SQLite code: 57014 is
    // StatementTimeout when the text holds "statement timeout" and otherwise falls to the next
    // row, Cancelled, while 23505 is Unique whatever the text says. On SQLite a row's mark must be
    // present whenever it has one.
    if (marked && !text.contains(QLatin1String(row.mark), Qt::CaseInsensitive))
        return false;
    if (backend == Backend::PostgreSQL) {
        if (!row.state)
            return row.sqlite < 0 && row.mark; // a driver's words alone
        const QLatin1String state(row.state);
        // A class of two characters takes each code that begins with it, so "08" matches 08006; a
        // full SQLSTATE must be equal.
        return state.size() == 2 ? code.startsWith(state) : code == state;
    }
    // A row for PostgreSQL alone has a state and is refused here; the row found by words alone
    // passes whatever the code, even an empty one.
    if (row.sqlite < 0)
        return !row.state && row.mark;
    bool ok = false;
    const int n = code.toInt(&ok);
    // The low byte of an extended result code is its primary code: SQLITE_CONSTRAINT_UNIQUE is
    // 2067, and 2067 & 0xff = 19 = SQLITE_CONSTRAINT. Without the mask such a code would match no
    // row by number.
    return ok && (n & 0xff) == row.sqlite;
}

} // namespace

// Stops at the first match, so a narrow row has to stand above a wide one that would also take its
// failure. 40P01 is Deadlock only because that row precedes the class "40", which leaves 40001 as
// Conflict. On SQLite, code 19 with "UNIQUE constraint failed: t.a" is Unique; with "constraint
// failed" and none of the earlier marks it is Check; with no mark at all it is Raised, taken as a
// trigger's own text.
FailureKind KindOfFailure(Backend backend, const QString& code, const QString& serverText)
{
    for (const Row& row : kRows)
        if (matches(row, backend, code, serverText))
            return row.kind;
    return FailureKind::Other;
}

// The limits are read only for the two time-outs. An empty string means that the kind has no fixed
// sentence, and FailureText depends on that to try something else; a kind added to FailureKind
// without a case here ends in the same empty string.
QString FailureSentence(FailureKind kind, const FailureLimits& limits)
{
    switch (kind) {
    case FailureKind::ReadOnly:
        return QStringLiteral("O comando SQL só pode ler dados: não pode alterar a base de dados.");
    case FailureKind::SeveralStatements:
        return QStringLiteral("O comando SQL tem mais do que uma instrução: só pode ter uma.");
    case FailureKind::StatementTimeout:
        // A limit set on the command is named in seconds (30 gives "30 segundos"); with 0 the
        // sentence speaks of the server's limit, whose length is not known here.
        return limits.commandTimeout > 0
                   ? QStringLiteral("A operação na base de dados excedeu o tempo limite de %1 segundos e foi cancelada.")
                         .arg(limits.commandTimeout)
                   : QStringLiteral("A operação na base de dados excedeu o tempo limite definido no servidor e foi cancelada.");
    case FailureKind::Cancelled:
        return QStringLiteral("A operação na base de dados foi cancelada por um administrador da base de dados.");
    case FailureKind::LockTimeout:
        // The bracketed limit goes in as one piece: "5s" gives "tempo de espera (5s)", and an
        // unknown limit gives nothing, so no empty brackets appear.
        return QStringLiteral("Um registo de que a operação precisa está a ser alterado por outro utilizador e não ficou "
                              "livre dentro do tempo de espera%1. Tente de novo dentro de momentos.")
            .arg(limits.lockTimeout.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(limits.lockTimeout));
    case FailureKind::Busy:
        return QStringLiteral("A base de dados está a ser alterada por outro utilizador ou programa e não ficou livre a "
                              "tempo. Tente de novo dentro de momentos.");
    case FailureKind::Deadlock:
        return QStringLiteral("A operação e a de outro utilizador ficaram à espera uma da outra; esta foi anulada. "
                              "Tente de novo.");
    case FailureKind::Conflict:
        return QStringLiteral("A operação colidiu com a de outro utilizador e foi anulada. Tente de novo.");
    case FailureKind::LinkLost:
        return QStringLiteral("A ligação ao servidor de base de dados perdeu-se.");
    case FailureKind::Unique:
        return QStringLiteral("Já existe um registo com este valor, que não se pode repetir.");
    case FailureKind::ForeignKey:
        return QStringLiteral("A alteração quebraria a ligação entre registos: um registo a que este se refere não "
                              "existe, ou há registos que se referem a este.");
    case FailureKind::NotNull:
        return QStringLiteral("Falta um valor obrigatório: um campo que não pode ficar vazio ficou por preencher.");
    case FailureKind::Check:
        return QStringLiteral("Um valor não respeita a regra da sua coluna.");
    case FailureKind::NoRight:
        return QStringLiteral("O utilizador da base de dados não tem permissões para esta operação.");
    case FailureKind::DiskFull:
        return QStringLiteral("O disco está cheio: a base de dados não pode crescer.");
    case FailureKind::NoMemory:
        return QStringLiteral("A base de dados ficou sem memória para esta operação.");
    case FailureKind::TooManyConnections:
        return QStringLiteral("O servidor de base de dados não aceita mais ligações neste momento.");
    case FailureKind::NoTable:
        return QStringLiteral("Uma tabela de que o comando precisa não existe na base de dados.");
    case FailureKind::NoColumn:
        return QStringLiteral("Uma coluna de que o comando precisa não existe na base de dados.");
    case FailureKind::NoFunction:
        return QStringLiteral("Uma função de que o comando precisa não existe na base de dados.");
    case FailureKind::Syntax:
        return QStringLiteral("O comando SQL não está bem escrito.");
    case FailureKind::BadStatement:
        return QStringLiteral("O comando SQL não é válido para esta base de dados.");
    case FailureKind::ValueTooLong:
        return QStringLiteral("Um valor é mais longo do que a sua coluna permite.");
    case FailureKind::OutOfRange:
        return QStringLiteral("Um número está fora do intervalo que a sua coluna permite.");
    case FailureKind::BadValue:
        return QStringLiteral("Um valor não é válido para o tipo da sua coluna.");
    case FailureKind::AbortedTransaction:
        return QStringLiteral("A transacção foi anulada por uma falha anterior: nada do que escreveu nela ficou gravado.");
    case FailureKind::IoError:
        return QStringLiteral("Erro de leitura ou escrita no disco da base de dados.");
    case FailureKind::CantOpen:
        return QStringLiteral("Não foi possível abrir o ficheiro da base de dados.");
    case FailureKind::Corrupt:
        return QStringLiteral("O ficheiro está danificado ou não é uma base de dados.");
    case FailureKind::SchemaChanged:
        return QStringLiteral("A estrutura de uma tabela mudou enquanto o comando a lia.");
    case FailureKind::ParameterCount:
        return QStringLiteral("O número de valores dados não corresponde ao comando.");
    case FailureKind::Resources:
        return QStringLiteral("O servidor de base de dados não tem recursos para esta operação.");
    case FailureKind::Raised:
    case FailureKind::Other:
        break;
    }
    return QString();
}

namespace {

/** The message a trigger or procedure raised: the server's first line without its "ERROR:" and its code. */
QString raisedMessage(const QString& serverText, const QString& code)
{
    // Only the first line is kept, as PostgreSQL may add lines of detail and context below the
    // message.
    QString t = serverText.section(u'\n', 0, 0).trimmed();
    for (const char* prefix : {"ERROR:", "FATAL:"})
        if (t.startsWith(QLatin1String(prefix)))
            t = t.mid(int(qstrlen(prefix))).trimmed();
    // The code is cut only at the end and in brackets: "Saldo insuficiente (P0001)" loses 5 + 2 =
    // 7 characters and then the blank before them. Other brackets in the message stay.
    if (!code.isEmpty() && t.endsWith(QStringLiteral("(%1)").arg(code)))
        t = t.chopped(code.size() + 2).trimmed();
    return t;
}

} // namespace

// Goes from the most telling choice to the least: the raised message, the kind's sentence, on
// SQLite a file system reason, and last the plain refusal. That last one is a fixed sentence, so
// the result is never empty.
QString FailureText(Backend backend, const QString& code, const QString& serverText, const FailureLimits& limits)
{
    const FailureKind kind = KindOfFailure(backend, code, serverText);
    // A raised message with nothing left once its prefix and code are cut is passed over; Raised
    // has no sentence either, so the choices below decide.
    if (kind == FailureKind::Raised) // the schema's own words, which its writer meant for the user
        if (const QString raised = raisedMessage(serverText, code); !raised.isEmpty())
            return raised;
    const QString sentence = FailureSentence(kind, limits);
    if (!sentence.isEmpty())
        return sentence;
    // The system's own words for a file ("No such file or directory") have a Portuguese form.
    if (backend == Backend::SQLite)
        if (const QString reason = qv::SystemReason(serverText); !reason.isEmpty())
            return reason.left(1).toUpper() + reason.mid(1) + u'.';
    return code.isEmpty() ? QStringLiteral("A base de dados recusou o comando.")
                          : QStringLiteral("A base de dados recusou o comando (código %1).").arg(code);
}

// Writes the number as the decimal text that matches() parses, so primary and extended codes both
// work: 13 (SQLITE_FULL) finds the DiskFull row. The limits stay at their defaults, as no kind
// found by an SQLite code reads them.
QString SqliteErrorText(int code, const QString& english)
{
    return FailureText(Backend::SQLite, QString::number(code), english, {});
}

} // namespace qv::db::detail
