#pragma once
/** @file The recipient list of a campaign and the walk that sends it: one message at a time through
 *  the window's server or the alternative servers of tbSMTP, statuses per row, the hourly limit, the
 *  stop request, and "Limpar Erros". No widgets: the window shows the model and wires its buttons. */
#include "campaignmessage.h"
#include "campaignrules.h"
#include "smtpsession.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <functional>

namespace emails {

/** Status texts of a row. */
namespace Status {
inline QString Waiting() { return QStringLiteral("..."); }
inline QString Refuses() { return QStringLiteral("(Bloqueado)"); }
inline QString NotIncluded() { return QStringLiteral("Não Incluído"); }
inline QString Blocked() { return QStringLiteral("Bloqueado"); }
inline QString Ok() { return QStringLiteral("OK"); }
inline QString ErrorPrefix() { return QStringLiteral("Erro: "); }
}

struct RecipientRow {
    QString key;   ///< "#" + contacto_id (or the row counter)
    QString name;  ///< column "Contacto"
    QString email; ///< column "Email"
    QString status;
    int icon = 1;  ///< 1 accepts mailings, 2 refuses them
    bool ticked = true;
};

/** ListView1: columns "Contacto", "Email", "Estado"; a tick on column 0; IconRole the icon number. */
class RecipientModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { IconRole = Qt::UserRole + 1, KeyRole };
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /** Adds a row unless its key is listed already; false when it was. */
    bool addRow(const RecipientRow& row);
    void clear();
    const RecipientRow& row(int i) const { return m_rows.at(i); }
    void setStatus(int i, const QString& status);
    void setTicked(int i, bool ticked);
    /** Ticks (or unticks) rows 0..last. */
    void tickUpTo(int last, bool ticked);
    /** "Limpar Erros": every status other than the four fixed ones becomes "...". */
    void clearErrors();
    /** The pictures of small icons 1 and 2 (the window's), shown beside the name. */
    void setIcons(const QVariant& accepts, const QVariant& refuses);

private:
    QList<RecipientRow> m_rows;
    QVariant m_icons[2];
    QSet<QString> m_keys;
};

/** What a run needs from the window, read when the run starts. */
struct SenderSettings {
    qv::mail::SmtpAccount own; ///< FXServidor, FXTCPPort, FXUsername (as typed), FXPassword, CertificadoCA
    bool ownPasswordUnreadable = false;
    QString emissor;           ///< FXEmissor
    QString emissorEmail;      ///< FXEmissorEmail
    QString subject;           ///< FXAssunto
    QString templatePath;      ///< the selected template file
    bool sqlSource = false;    ///< FXOptionSQL: lines go out unmerged
    bool useAlternatives = false; ///< FXSMTPa ticked and enabled
};

class CampaignSender : public QObject {
    Q_OBJECT
public:
    CampaignSender(RecipientModel* model, qv::db::Connection* db, QObject* parent = nullptr);

    /** The recipient's values for the merge (contact id from the row key). */
    std::function<MergeValues(const RecipientRow&)> mergeValues;
    /** The date of the Date line (the server's clock); the local clock when empty or invalid. */
    std::function<QDateTime()> serverDate;
    /** Position of the chosen "Emails por Hora:" entry, read on every pass. */
    std::function<int()> hourlyLimit;
    /** Reports an unexpected error (the error convention). */
    std::function<void(const QString& procedure, const QString& description)> reportError;

    SendingWindow& window() { return m_window; }
    void setReplyTimeout(int ms) { m_timeoutMs = ms; }

    /** Walks the list once (events keep running); returns when the walk has ended. */
    void run(const SenderSettings& settings);
    bool running() const { return m_running; }
    /** A stop request: the walk ends after the current message or wait. */
    void requestStop() { m_stop = true; }
    /** TransferEmail: sends row i (0-based) on the chosen server; the outcome ("" = delivered). */
    QString transfer(int i);

Q_SIGNALS:
    void rowDone(int row);      ///< select and show the row
    void failedRowSeen();       ///< show "Limpar Erros"
    void stoppedByLogin();      ///< a 535 on the window's own server ended the run
    void finished(bool completed); ///< the walk ended (completed: it reached the last row)

private:
    RecipientModel* m_model;
    qv::db::Connection* m_db;
    SenderSettings m_s;
    SendingWindow m_window;
    QTimer m_tick;
    bool m_stop = false;
    bool m_running = false;
    qint64 m_smtpId = 0;
    int m_timeoutMs = 120000;
};

} // namespace emails
