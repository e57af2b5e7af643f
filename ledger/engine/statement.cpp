/*
 * Turns one bank account and a period into statement rows with a running balance, and shows them
 * through a Qt table model. Fill drives it: it reads the opening balance, moves the period up to
 * the balance date, sums what lies between that date and the start, then streams the movements and
 * swaps the rows in with one model reset. The SQL texts are built apart from the reading and
 * expect an id already rendered by AccountId. Display works from the stored rows without a query,
 * and a toggled check box changes the model alone, not the database.
 */
#include "statement.h"
#include "moddata.h"
#include "qvvariant.h"
#include "rowstream.h"
#include "vbruntime.h"
#include <QBrush>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPalette>

namespace qv::ledger {

namespace {

// Two-section patterns: the part after the semicolon formats negative values. Fill stores debit
// and credit amounts with a minus turned into a plus, so a shown amount uses the first section; a
// balance can use either.
const QString kAmount = QStringLiteral("€ #,##0.00;€ -#,##0.00");
const QString kBalance = QStringLiteral("#,##0.00;- #,##0.00");

QString money(const Currency& c, const QString& pattern)
{
    return qv::Format(QVariant::fromValue(c), pattern);
}

/** A stored date and time: QDateTime on PostgreSQL, "yyyy-mm-dd hh:mm:ss[.zzz]" text on SQLite. */
QDateTime toDateTime(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    // Text is cut to 19 characters so that a fraction does not defeat the pattern: "2024-03-05
    // 14:30:00.123" is read as 14:30:00. If that fails, the first 10 characters are tried as a day
    // at midnight, and qv::ToDate comes last.
    const QString s = v.toString();
    QDateTime dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return dt.isValid() ? dt : qv::ToDate(v);
}

// On failure this gives zero and sets *ok to false; on success it leaves *ok alone. Start the flag
// at true, and one flag can cover several conversions in a row, as Fill does with debito and
// credito.
Currency toMoney(const QVariant& v, bool* ok)
{
    const std::optional<Currency> c = Currency::fromVariant(v);
    if (!c) {
        if (ok)
            *ok = false;
        return Currency();
    }
    return *c;
}

/** ListField kind 3: the value as text, " " for Null. */
QString fieldText(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QStringLiteral(" ");
    return v.typeId() == QMetaType::QString ? v.toString() : modData::ValueText(v);
}

/** A stored date and time as day and time of day, without time-zone work (SQLite gives
 *  "yyyy-mm-dd hh:mm:ss[.zzz]" text, PostgreSQL a QDateTime). */
bool splitDate(const QVariant& v, QDate* day, QTime* time)
{
    // Null leaves both outputs untouched, so a new Row keeps its invalid day.
    if (qv::IsEmptyOrNull(v))
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        auto num = [&s](int from, int len) {
            int n = 0;
            for (int i = from; i < from + len; ++i) {
                const QChar c = s.at(i);
                if (!c.isDigit())
                    return -1;
                n = n * 10 + c.digitValue();
            }
            return n;
        };
        // Digits are read by position: year at 0, month at 5, day at 8, then 11, 14 and 17 for the
        // time. Text shorter than 19 characters gets midnight. An impossible day such as
        // 2024-02-30 fails isValid and goes on to toDateTime below, which overwrites both outputs.
        if (s.size() >= 10 && s.at(4) == u'-' && s.at(7) == u'-') {
            *day = QDate(num(0, 4), num(5, 2), num(8, 2));
            *time = s.size() >= 19 ? QTime(num(11, 2), num(14, 2), num(17, 2)) : QTime(0, 0);
            if (day->isValid() && time->isValid())
                return true;
        }
    }
    const QDateTime dt = toDateTime(v);
    *day = dt.date();
    *time = dt.time();
    return dt.isValid();
}

/** The two small icons of the list: a movement to reconcile, a reconciled one. */
QIcon rowIcon(bool reconciled)
{
    static QIcon icons[2];
    QIcon& icon = icons[reconciled ? 1 : 0];
    // Drawn on first use and kept, because data asks for the icon again whenever a cell of the
    // first column is painted. QPixmap needs a QGuiApplication, so this must not run before one
    // exists.
    if (icon.isNull()) {
        QPixmap p(16, 16);
        p.fill(Qt::transparent);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QColor(90, 90, 90));
        g.setBrush(QColor(250, 250, 245));
        g.drawRect(3, 1, 10, 13);
        g.drawLine(5, 5, 11, 5);
        g.drawLine(5, 8, 11, 8);
        if (reconciled) {
            g.setPen(QPen(QColor(0, 128, 0), 2));
            g.drawLine(4, 9, 7, 13);
            g.drawLine(7, 13, 14, 3);
        }
        icon = QIcon(p);
    }
    return icon;
}

// The bound goes into the SQL text as a literal in the backend's form, which is why CarriedIn and
// Movements need the backend and take no query parameters.
QString dateBound(qv::db::Backend b, const QDate& day, const QTime& at)
{
    return modData::SqlValue(QDateTime(day, at), 1, b);
}

} // namespace

// Also a marker: Fill compares the balance date with it to tell that none was found, and
// AccountLimits::lower falls back to it so that later dates pass the limit.
QDateTime ZeroDate()
{
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

QDateTime storedDate(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // Only the full 19-character form is parsed here. A day without a time, or a QDate, is left to
    // qv::ToDate, unlike in toDateTime, which handles both itself.
    const QDateTime dt = QDateTime::fromString(v.toString().left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dt.isValid() ? dt : qv::ToDate(v);
}

namespace StatementSql {

QString AccountId(const QVariant& accountId)
{
    if (qv::IsEmptyOrNull(accountId))
        return QStringLiteral("null");
    // Text that is no whole number becomes null too. In SQL, conta_id = null matches no row, so
    // the statement then consists of the carried-in row alone and no error is raised.
    bool ok = false;
    const qlonglong id = accountId.toLongLong(&ok);
    return ok ? QString::number(id) : QStringLiteral("null");
}

QString Account(const QString& accountId)
{
    return QStringLiteral("SELECT * FROM tbContas_Bancarias WHERE conta_id = ") + accountId;
}

// Sums from midnight of the balance date up to, but not including, midnight of the start day. With
// a balance date of 01-01-2024 and a start of 10-03-2024 the last day summed is 09-03-2024; the
// 10th belongs to Movements, so no movement counts twice. When both dates fall on the same day the
// range is empty and the sum is Null.
QString CarriedIn(qv::db::Backend b, const QString& accountId, const QDateTime& start, const QDateTime& balanceDate,
                  bool unreconciledOnly)
{
    QString sql = QStringLiteral("SELECT SUM(debito - credito) as saldo FROM vwExtractos_Contas_Bancarias WHERE conta_id = ")
        + accountId + QStringLiteral(" AND data < ") + dateBound(b, start.date(), QTime(0, 0))
        + QStringLiteral(" AND data >= ") + dateBound(b, balanceDate.date(), QTime(0, 0));
    if (unreconciledOnly)
        sql += QStringLiteral(" AND concil = 0");
    return sql;
}

// Covers whole days, from the very bound CarriedIn stops at to 23:59:59 of the end day. The
// ascending date order is needed for more than looks: Fill builds the running balance and picks
// selectedRow in the order the rows arrive.
QString Movements(qv::db::Backend b, const QString& accountId, const QDateTime& start, const QDateTime& end,
                  bool unreconciledOnly)
{
    QString sql = QStringLiteral("SELECT * FROM vwExtractos_Contas_Bancarias WHERE conta_id = ") + accountId
        + QStringLiteral(" AND data >= ") + dateBound(b, start.date(), QTime(0, 0))
        + QStringLiteral(" AND data <=") + dateBound(b, end.date(), QTime(23, 59, 59));
    sql += unreconciledOnly ? QStringLiteral(" AND concil = 0 ORDER BY data, concil DESC")
                            : QStringLiteral(" ORDER BY data, concil DESC");
    // Same moment and state: a fixed order, so a refill lists the rows as before.
    if (b != qv::db::Backend::TSql)
        sql += QStringLiteral(", origem_id, armazem_id, doc_id");
    return sql;
}

} // namespace StatementSql

StatementModel::StatementModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Works on local rows, totals and balance, and touches the model only in finish. Errors in steps 1
// to 3 return before finish is called, so the view is not reset for them.
StatementModel::FillResult StatementModel::Fill(qv::db::Connection& c, const StatementQuery& q, const QDate& today)
{
    FillResult res;
    res.start = q.start;
    res.end = q.end;
    const qv::db::Backend b = c.backend();
    const QString id = StatementSql::AccountId(q.accountId);
    // Completes the result and returns a copy of it, so each error exit is a single return
    // statement. A number of 0 becomes ErrCommand.
    auto fail = [&res](int number, const QString& text) {
        res.kind = qv::Outcome::Kind::Failed;
        res.errorNumber = number ? number : qv::db::ErrCommand;
        res.message = text;
        return res;
    };

    // 1. The account: opening balance and its date.
    Currency opening;
    QDateTime balanceDate = ZeroDate();
    {
        auto rs = c.OpenRecordset(StatementSql::Account(id));
        if (!rs)
            return fail(qv::db::ErrCommand, c.LastErrorText());
        // An account that is not found is no error: the opening balance stays zero and the balance
        // date stays ZeroDate, so a period after that date is not moved.
        if (!rs->EOF_()) {
            bool ok = true;
            const QVariant saldo = rs->Value(QStringLiteral("saldo"));
            if (!qv::IsEmptyOrNull(saldo))
                opening = toMoney(saldo, &ok);
            const QVariant when = rs->Value(QStringLiteral("saldo_data"));
            if (!qv::IsEmptyOrNull(when))
                balanceDate = toDateTime(when);
            // A value that is present but unreadable stops the fill; a Null one was skipped above
            // and keeps its default.
            if (!ok || !balanceDate.isValid())
                return fail(13, QStringLiteral("Type mismatch"));
        }
    }
    // 2. The period guard.
    if (res.start < balanceDate) {
        // Without this, Movements would list rows from before the balance date on top of an
        // opening balance that holds from that date. With a balance date of 01-01-2024, a period
        // of 15-12-2023 to 20-01-2024 starts on 01-01-2024 and keeps its end.
        res.start = balanceDate;
        res.startMoved = true;
    }
    if (res.end < balanceDate) {
        // A period wholly before the balance date thus shrinks to that one day.
        res.end = balanceDate;
        res.endMoved = true;
    }

    // 3. The balance carried in.
    QVariant sum;
    {
        auto rs = c.OpenRecordset(StatementSql::CarriedIn(b, id, res.start, balanceDate, q.unreconciledOnly));
        if (!rs)
            return fail(qv::db::ErrCommand, c.LastErrorText());
        // SUM delivers a row even when nothing matched, with Null in it; hasSum below keeps that
        // case apart from a sum of zero.
        if (!rs->EOF_())
            sum = rs->Value(0);
    }
    QVector<Row> rows;
    // The previous row count is a good guess for a refill and saves regrowing the vector.
    rows.reserve(qMax<qsizetype>(64, m_rows.size()));
    Row carried;
    carried.key = QStringLiteral("#0");
    carried.carried = true;
    bool ok = true;
    const bool hasSum = !qv::IsEmptyOrNull(sum);
    const Currency summed = hasSum ? toMoney(sum, &ok) : Currency();
    if (!ok)
        return fail(13, QStringLiteral("Type mismatch"));
    // The opening balance is left out when only unreconciled movements are asked for. With an
    // opening of 1000.00 and a sum of 250.00 the row starts at 1250.00, or at 250.00 for
    // unreconciled only.
    carried.balance = q.unreconciledOnly ? summed : opening + summed;
    // Without an account (or its balance date) the zero date stays behind the scenes: no date is shown.
    carried.dateText = hasSum ? QStringLiteral("- - -")
                              : balanceDate == ZeroDate() ? QStringLiteral(" ") : balanceDate.toString(QStringLiteral("dd-MM-yyyy"));
    rows.append(carried);

    // 4. The movements, read once in one forward pass.
    Currency debitTotal, creditTotal, balance = carried.balance;
    // Publishes the result and may run once per fill, since it moves the rows away. The reset
    // tells views to drop their indexes into the old rows. With complete false the rows are
    // replaced but the totals are not.
    auto finish = [&](bool complete) {
        beginResetModel();
        m_rows = std::move(rows);
        if (complete) {
            m_debitTotal = debitTotal;
            m_creditTotal = creditTotal;
        }
        endResetModel();
    };
    qv::db::RowStream query(c, StatementSql::Movements(b, id, res.start, res.end, q.unreconciledOnly));
    if (query.Failed()) {
        // At this point rows holds just the carried-in row, so that is what the view shows.
        finish(false);
        return fail(qv::db::ErrCommand, query.Error());
    }
    // Positions are looked up once here instead of by name for each row.
    const int iData = query.FieldIndex(QStringLiteral("data")), iOrigem = query.FieldIndex(QStringLiteral("origem_id")),
              iArmazem = query.FieldIndex(QStringLiteral("armazem_id")), iDoc = query.FieldIndex(QStringLiteral("doc_id")),
              iDebito = query.FieldIndex(QStringLiteral("debito")), iCredito = query.FieldIndex(QStringLiteral("credito")),
              iConcil = query.FieldIndex(QStringLiteral("concil"));
    // The order must match ColOrigem to ColDocumento, because Text picks texts[column -
    // ColOrigem]: ColTipoDocumento is 4 and gets texts[3], modo_pagamento. A column the view lacks
    // has a negative index and shows as a blank.
    const int iTexts[5] = {query.FieldIndex(QStringLiteral("origem")), query.FieldIndex(QStringLiteral("nome_completo")),
                           query.FieldIndex(QStringLiteral("referencia")), query.FieldIndex(QStringLiteral("modo_pagamento")),
                           query.FieldIndex(QStringLiteral("doc_no"))};
    while (query.Next()) {
        Row r;
        const QVariant origin = query.Value(iOrigem), armazem = query.Value(iArmazem), doc = query.Value(iDoc),
                       debito = query.Value(iDebito), credito = query.Value(iCredito), concil = query.Value(iConcil);
        // Ids, amounts and state must be present. The date is not tested: a Null date gives a row
        // with a blank date that does not count as future.
        if (qv::IsEmptyOrNull(origin) || qv::IsEmptyOrNull(armazem) || qv::IsEmptyOrNull(doc)
            || qv::IsEmptyOrNull(debito) || qv::IsEmptyOrNull(credito) || qv::IsEmptyOrNull(concil)) {
            finish(false);
            return fail(94, QStringLiteral("Invalid use of Null"));
        }
        r.origin = origin.toInt();
        r.armazem = armazem.toLongLong();
        r.doc = doc.toLongLong();
        r.key = QLatin1Char('#') + QString::number(r.origin) + QString::number(r.armazem) + QString::number(r.doc);
        splitDate(query.Value(iData), &r.day, &r.time);
        for (int i = 0; i < 5; ++i)
            r.texts[i] = iTexts[i] < 0 ? QStringLiteral(" ") : fieldText(query.Value(iTexts[i]));
        bool good = true;
        const Currency d = toMoney(debito, &good), cr = toMoney(credito, &good);
        if (!good) {
            finish(false);
            return fail(13, QStringLiteral("Type mismatch"));
        }
        const Currency zero;
        // A negative amount is shown as a positive one in the other column and added to that
        // column's total. A debito of -50.00 appears as a green credit of 50.00 and raises
        // creditTotal by 50.00.
        if (d > zero) {
            r.hasDebit = true;
            r.debitShown = d;
            debitTotal += d;
        } else if (d < zero) {
            r.hasCredit = r.greenCredit = true;
            r.creditShown = -d;
            creditTotal += -d;
        }
        if (d >= zero) {
            if (cr > zero) {
                r.hasCredit = true;
                r.creditShown = cr;
                creditTotal += cr;
            } else if (cr < zero) {
                r.hasDebit = r.greenDebit = true;
                r.debitShown = -cr;
                debitTotal += -cr;
            }
        }
        // Uses the signed amounts as read, not the shown ones, so turning a sign for display does
        // not alter the balance: a debito of -50.00 takes 100.00 down to 50.00. Rounding comes
        // before adding; a debito of 20.005 moves the balance by 20.00 while debitTotal gets
        // 20.005.
        balance = balance - cr.rounded(2) + d.rounded(2);
        r.balance = balance;
        // Both start equal, but a toggle changes only checked. The icon and the grey tint follow
        // reconciled and so keep showing the state that was read.
        r.reconciled = r.checked = concil.toLongLong() != 0;
        r.future = r.day.isValid() && r.day > today;
        // Before the append, rows.size() is this row's index: 1 for the first movement, after the
        // carried-in row at 0. Later rows overwrite it, so the last movement that is not in the
        // future remains. One dated today counts.
        if (!r.future)
            res.selectedRow = int(rows.size());
        rows.append(std::move(r));
    }
    if (query.Failed()) { // a read that ends early shows no partial statement
        finish(false);
        return fail(qv::db::ErrCommand, query.Error());
    }
    finish(true);
    return res;
}

int StatementModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so Qt expects 0 for a valid parent, here and in columnCount.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StatementModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString StatementModel::Text(int row, int column) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    const Row& r = m_rows.at(row);
    if (r.carried) {
        // This row has no movement behind it: amounts and the hidden ids come out as a blank, and
        // the date text was settled by Fill.
        switch (column) {
        case ColData: return r.dateText;
        case ColOrigem: return QStringLiteral("S.A.");
        case ColEntidade: return QStringLiteral("Saldo Anterior");
        case ColSaldo: return money(r.balance, kBalance);
        case ColDataHora: return QString();
        default: return QStringLiteral(" ");
        }
    }
    switch (column) {
    case ColData: return r.day.isValid() ? r.day.toString(QStringLiteral("dd-MM-yyyy")) : QStringLiteral(" ");
    case ColOrigem: case ColEntidade: case ColReferencia: case ColTipoDocumento: case ColDocumento:
        return r.texts[column - ColOrigem];
    case ColDebito: return r.hasDebit ? money(r.debitShown, kAmount) : QStringLiteral(" ");
    case ColCredito: return r.hasCredit ? money(r.creditShown, kAmount) : QStringLiteral(" ");
    case ColSaldo: return money(r.balance, kBalance);
    case ColArmazem: return QString::number(r.armazem);
    case ColDoc: return QString::number(r.doc);
    case ColDataHora:
        return r.day.isValid() ? r.day.toString(QStringLiteral("dd-MM-yyyy")) + r.time.toString(QStringLiteral(" HH:mm")) : QString();
    default: return QString();
    }
}

// The first rule that fits wins: future, reconciled, negative balance, turned amount. A reconciled
// row with a balance of -10.00 is therefore grey, not red. A balance of exactly zero is not red,
// and the hidden columns have no tint of their own.
StatementModel::Tint StatementModel::CellTint(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column > ColSaldo)
        return Tint::WindowText;
    const Row& r = m_rows.at(row);
    if (r.future && !r.carried)
        return Tint::Highlight;
    if (r.reconciled && !r.carried)
        return Tint::Grey;
    if (column == ColSaldo)
        return r.balance < Currency() ? Tint::Red : Tint::WindowText;
    if ((column == ColDebito && r.greenDebit) || (column == ColCredito && r.greenCredit))
        return Tint::Green;
    return Tint::WindowText;
}

QVariant StatementModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const int row = index.row(), col = index.column();
    const Row& r = m_rows.at(row);
    switch (role) {
    case Qt::DisplayRole:
        return Text(row, col);
    case Qt::CheckStateRole:
        // The carried-in row has a box as well, unchecked after a fill.
        return col == ColData ? QVariant(r.checked ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::DecorationRole:
        return col == ColData ? QVariant(rowIcon(r.reconciled && !r.carried)) : QVariant();
    case Qt::TextAlignmentRole:
        return col >= ColDebito && col <= ColSaldo ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                   : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::FontRole:
        if (col == ColSaldo) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::ForegroundRole: {
        switch (CellTint(row, col)) {
        // With no brush the view uses its own text colour, which follows the palette.
        case Tint::WindowText: return QVariant();
        case Tint::Red: return QBrush(QColor(255, 0, 0));
        case Tint::Green: return QBrush(QColor(0, 128, 0));
        case Tint::Grey: return QBrush(QColor(128, 128, 128));
        case Tint::Highlight: return QGuiApplication::palette().brush(QPalette::Highlight);
        }
        return QVariant();
    }
    case KeyRole: return r.key;
    case TagRole: return Tag(row);
    case IconRole: return r.reconciled && !r.carried ? 2 : 1;
    default: return QVariant();
    }
}

QVariant StatementModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The order must follow enum Column; the last three entries belong to the hidden columns and
    // have no title. The accented letters are the reason for fromUtf8 below.
    static const char* const names[ColumnCount] = {"Data", "Origem", "Entidade", "Referência", "Tipo de Documento",
                                                    "Documento", "Débito", "Crédito", "Saldo", "", "", ""};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QVariant();
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(names[section]);
    if (role == Qt::TextAlignmentRole)
        return section >= ColDebito && section <= ColSaldo ? int(Qt::AlignRight | Qt::AlignVCenter)
                                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    return QVariant();
}

Qt::ItemFlags StatementModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable; // never editable in place
    // This flag lets the view's delegate toggle the box and pass the change to setData.
    if (index.column() == ColData)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool StatementModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != ColData || index.row() >= m_rows.size())
        return false;
    // Qt::PartiallyChecked counts as unchecked. The state is stored before either signal goes out,
    // so a slot that calls Checked gets the new value.
    m_rows[index.row()].checked = value.toInt() == Qt::Checked;
    Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    Q_EMIT itemCheck(index.row());
    return true;
}

QString StatementModel::Key(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).key : QString();
}

QString StatementModel::Tag(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return QString();
    // The "0" equals StatementOrigin::BalanceCarriedIn, so a tag can be read as an origin number
    // on each row.
    return m_rows.at(row).carried ? QStringLiteral("0") : QString::number(m_rows.at(row).origin);
}

bool StatementModel::Checked(int row) const
{
    return row >= 0 && row < m_rows.size() && m_rows.at(row).checked;
}

void StatementModel::SetChecked(int row, bool checked)
{
    // An unchanged state needs no repaint. Since itemCheck is not emitted from here, a slot of
    // that signal can put the box back without being called again.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).checked == checked)
        return;
    m_rows[row].checked = checked;
    const QModelIndex i = index(row, ColData);
    Q_EMIT dataChanged(i, i, {Qt::CheckStateRole});
}

int StatementModel::FindKey(const QString& key) const
{
    // Row numbers may shift with a refill, so a row is found again by its key.
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).key == key)
            return i;
    return -1;
}

Currency StatementModel::Balance(int row) const
{
    // Zero for a row out of range looks the same as a real zero balance, so check the row first
    // where the difference matters.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).balance : Currency();
}

QString AccountsSql(bool seesProtected, bool sorted)
{
    QString sql = QStringLiteral("SELECT * FROM vwContas_Bancarias");
    // protected can be Null, and in SQL Null = 0 is not true; without the second test those
    // accounts would vanish from the list.
    if (!seesProtected)
        sql += QStringLiteral(" WHERE (protected = 0 OR protected is null)");
    if (sorted)
        sql += QStringLiteral(" ORDER BY descrit2");
    return sql;
}

qv::db::RecordsetPtr OpenOriginReceipt(qv::db::Connection& c, int origin, qint32 armazemId, qint32 docId,
                                       QString* error)
{
    // error must point to a string, as it is written without a test. Clearing it first lets the
    // caller tell an origin without a receipt from a failed read.
    error->clear();
    QString sql;
    // One value per question mark, in the same order. The cost and patient queries ask for
    // recibo_id alone and so replace the list; leaving armazemId in would put it in the receipt's
    // place.
    QVariantList params{armazemId, docId};
    switch (StatementOrigin(origin)) {
    case StatementOrigin::ClientReceipt:
        sql = QStringLiteral("SELECT * FROM tbDocumentos_Recibos WHERE armazem_id = ? AND recibo_id = ?");
        break;
    case StatementOrigin::SupplierReceipt:
        sql = QStringLiteral("SELECT * FROM tbDocumentos_Fornec_Recibos WHERE armazem_id = ? AND recibo_id = ?");
        break;
    case StatementOrigin::CostReceipt:
        sql = QStringLiteral("SELECT * FROM tbCustos_Recibos WHERE recibo_id = ?");
        params = {docId};
        break;
    case StatementOrigin::PatientReceipt:
        sql = QStringLiteral("SELECT * FROM tbPacientes_Tratamentos_Recibos WHERE recibo_id = ?");
        params = {docId};
        break;
    default:
        return {};
    }
    auto rs = c.OpenRecordset(sql, params);
    if (!rs)
        *error = c.LastErrorText();
    return rs;
}

} // namespace qv::ledger
