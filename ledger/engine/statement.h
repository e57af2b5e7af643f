#pragma once
/** @file The account statement: the three statements it runs and its row model.
 *
 *  Rows: one balance-carried-in row (key "#0", tag "0"), then one row per movement of the account in the
 *  period, oldest first. Columns 0 to 8 are shown ("Data" ... "Saldo"); 9 (armazem_id), 10 (doc_id) and
 *  11 (date and time, absent on the carried-in row) are hidden. A movement's key is "#" + origem_id +
 *  armazem_id + doc_id in decimal digits; keys may repeat ("#1125": warehouse 1 receipt 25 and warehouse 12
 *  receipt 5), FindKey takes the first. Money is qv::Currency throughout: the running balance adds each
 *  movement's debito and subtracts its credito, each rounded to cents (halves to even); the totals are
 *  unrounded. Fill reads the database on every call and keeps nothing from the previous one. */
#include "connection.h"
#include "currency.h"
#include "outcome.h"
#include <QAbstractTableModel>
#include <QDateTime>
#include <QVector>

namespace qv::ledger {

/** The origin of a movement as the statement view delivers it (origem_id). */
enum class StatementOrigin : int {
    BalanceCarriedIn = 0,
    ClientReceipt = 1,
    SupplierReceipt = 2,
    CostReceipt = 3,
    TransferOut = 4,
    TransferIn = 40,
    DocumentPayment = 7,
    PatientReceipt = 10,
};

/** The zero date of the runtime, 30-12-1899 00:00: the balance date of an account without one. */
QDateTime ZeroDate();

/** A date column's value as read back from either backend (a date-time, or its text); invalid for Null. */
QDateTime storedDate(const QVariant& v);

/** What a fill asks for: the account (Null for none) and the pickers' values. */
struct StatementQuery {
    QVariant accountId;
    QDateTime start;
    QDateTime end;
    bool unreconciledOnly = false;
};

/** The three statements, rendered for a backend; TSql gives the system's own texts. */
namespace StatementSql {
/** The account id as the statements write it ("null" when none). */
QString AccountId(const QVariant& accountId);
QString Account(const QString& accountId);
QString CarriedIn(qv::db::Backend b, const QString& accountId, const QDateTime& start, const QDateTime& balanceDate,
                  bool unreconciledOnly);
QString Movements(qv::db::Backend b, const QString& accountId, const QDateTime& start, const QDateTime& end,
                  bool unreconciledOnly);
} // namespace StatementSql

/** The bank accounts the account pickers list (vwContas_Bancarias, by descrit2 when sorted): protected
 *  accounts only for a user whose policies let them be seen. */
QString AccountsSql(bool seesProtected, bool sorted);

/** The receipt a statement row came from (client, supplier, cost or patient receipt), for its editor.
 *  Null for an origin without one (*error empty) and when the read fails (*error set); an empty set when
 *  the receipt is gone. */
qv::db::RecordsetPtr OpenOriginReceipt(qv::db::Connection& c, int origin, qint32 armazemId, qint32 docId,
                                       QString* error);

class StatementModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColData, ColOrigem, ColEntidade, ColReferencia, ColTipoDocumento, ColDocumento, ColDebito, ColCredito,
        ColSaldo, ColArmazem, ColDoc, ColDataHora, ColumnCount
    };
    enum Role { KeyRole = Qt::UserRole + 1, TagRole, IconRole };
    /** Colours a cell may take, before the palette maps them. */
    enum class Tint { WindowText, Red, Green, Grey, Highlight };

    /** Done, or failed with the error's text and number; the period as the guard left it either way. */
    struct FillResult : qv::Outcome {
        int errorNumber = 0;
        /** The pickers after the period guard (moved to the balance date when earlier). */
        QDateTime start, end;
        bool startMoved = false, endMoved = false;
        /** The last movement dated today or earlier; -1 when none. */
        int selectedRow = -1;
    };

    explicit StatementModel(QObject* parent = nullptr);

    /** Rebuilds every row and both totals from the database. today is the computer's day (rows after it
     *  are future rows). On failure the rows read so far stay and the totals keep their previous values;
     *  a failure before the movements are read leaves the previous rows. */
    FillResult Fill(qv::db::Connection& c, const StatementQuery& q, const QDate& today);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /** A check-box change from the view: the row's box takes the new state and itemCheck is emitted. */
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    /** The text a cell shows (" " for an empty value; "" for sub-item 11 of the carried-in row). */
    QString Text(int row, int column) const;
    QString Key(int row) const;
    QString Tag(int row) const;
    bool Checked(int row) const;
    /** Sets a row's box from code (no itemCheck). */
    void SetChecked(int row, bool checked);
    Tint CellTint(int row, int column) const;
    /** The first row whose key equals key exactly; -1 when none. */
    int FindKey(const QString& key) const;

    Currency DebitTotal() const { return m_debitTotal; }
    Currency CreditTotal() const { return m_creditTotal; }
    /** The running balance after a row (the carried-in balance on row 0). */
    Currency Balance(int row) const;

Q_SIGNALS:
    /** The user toggled the row's box (the box already shows the new state). */
    void itemCheck(int row);

private:
    struct Row {
        QString key;
        int origin = 0;
        qint64 armazem = 0, doc = 0;
        QDate day;              ///< the movement's date and time (invalid when Null)
        QTime time;
        QString dateText;       ///< carried-in row: the balance date or "- - -"
        QString texts[5];       ///< origem, nome_completo, referencia, modo_pagamento, doc_no
        Currency debitShown, creditShown, balance;
        bool hasDebit = false, hasCredit = false;     ///< the column shows an amount
        bool greenDebit = false, greenCredit = false; ///< the amount is the other column's, sign turned
        bool reconciled = false, checked = false, future = false, carried = false;
    };
    QVector<Row> m_rows;
    Currency m_debitTotal, m_creditTotal;
};

} // namespace qv::ledger
