/*
 * Holds the recipient list as a table model and walks it, sending one message per row that is
 * ticked, accepts mailings and still waits. run() works in the caller's thread and pumps events
 * between rows and while it waits, so the timer, the stop request and the views get their turn.
 * For each such row transfer() picks the account, builds the message and returns an empty text or
 * the error, which run() turns into the row's status. They share m_smtpId, the tbSMTP row last
 * used or 0, which run() marks used up after a refused login.
 */
#include "campaignsender.h"
#include "safefile.h"
#include "protectedpassword.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>

namespace emails {

int RecipientModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int RecipientModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant RecipientModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RecipientRow& r = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return index.column() == 0 ? r.name : index.column() == 1 ? r.email : r.status;
    if (role == Qt::CheckStateRole && index.column() == 0)
        return r.ticked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::DecorationRole && index.column() == 0)
        return m_icons[r.icon == 1 ? 0 : 1];
    if (role == IconRole)
        return r.icon;
    if (role == KeyRole)
        return r.key;
    return {};
}

bool RecipientModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the tick changes from the view; editing a row's text is refused.
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    setTicked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant RecipientModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{QStringLiteral("Contacto"), QStringLiteral("Email"), QStringLiteral("Estado")};
    return titles.value(section);
}

Qt::ItemFlags RecipientModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool RecipientModel::addRow(const RecipientRow& row)
{
    // m_keys mirrors the keys of m_rows; clear() empties both, or a refilled list would refuse its
    // rows as duplicates.
    if (m_keys.contains(row.key))
        return false;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    m_keys.insert(row.key);
    endInsertRows();
    return true;
}

void RecipientModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_keys.clear();
    endResetModel();
}

void RecipientModel::setStatus(int i, const QString& status)
{
    m_rows[i].status = status;
    Q_EMIT dataChanged(index(i, 2), index(i, 2));
}

void RecipientModel::setTicked(int i, bool ticked)
{
    m_rows[i].ticked = ticked;
    Q_EMIT dataChanged(index(i, 0), index(i, 0));
}

void RecipientModel::tickUpTo(int last, bool ticked)
{
    for (int i = 0; i < m_rows.size() && i <= last; ++i)
        setTicked(i, ticked);
}

void RecipientModel::setIcons(const QVariant& accepts, const QVariant& refuses)
{
    m_icons[0] = accepts;
    m_icons[1] = refuses;
}

void RecipientModel::clearErrors()
{
    // run() sends rows that read "...", so "Erro: 550" turned back to "..." is tried again, while
    // "OK" stays and is not sent twice.
    const QStringList kept{Status::NotIncluded(), Status::Blocked(), Status::Ok(), Status::Waiting()};
    for (int i = 0; i < m_rows.size(); ++i)
        if (!kept.contains(m_rows.at(i).status))
            setStatus(i, Status::Waiting());
}

CampaignSender::CampaignSender(RecipientModel* model, qv::db::Connection* db, QObject* parent)
    : QObject(parent), m_model(model), m_db(db)
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] { m_window.tick(); });
}

void CampaignSender::run(const SenderSettings& settings)
{
    // Events handled below can call run() again before it has ended; that inner call must do
    // nothing.
    if (m_running)
        return;
    m_s = settings;
    m_stop = false;
    m_running = true;
    m_tick.start();
    m_window.startRun();
    // Counted once: the list must not shrink while the walk runs, since rows are read by index.
    const int n = m_model->rowCount();
    bool completed = true;
    for (int i = 0; i < n; ++i) {
        // Handling events here lets m_tick fire, and its tick() is what resets the count; without
        // it the wait would not end. With a limit of 2 and both used at once, the third message
        // waits until a tick at least 60 s after the window's start.
        while (hourlyLimit && !m_window.mayStart(hourlyLimit()) && !m_stop) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        if (m_stop) {
            completed = false;
            break;
        }
        const RecipientRow& r = m_model->row(i);
        if (!r.ticked) {
            m_model->setStatus(i, Status::NotIncluded());
        } else if (r.icon != 1) {
            m_model->setStatus(i, Status::Blocked());
        } else if (r.status == Status::Waiting() && !r.email.isEmpty()) {
            const QString outcome = transfer(i);
            // Failed attempts count too, and a row repeated on another server counts once per
            // attempt.
            m_window.started();
            if (outcome.isEmpty()) {
                m_model->setStatus(i, Status::Ok());
            } else {
                const QString status = Status::ErrorPrefix() + outcome;
                m_model->setStatus(i, status);
                Q_EMIT failedRowSeen();
                if (status.contains(QLatin1String("535"))) {
                    // An id of 0 means the window's own server refused the login (535), so no
                    // other account is left to try.
                    if (!m_s.useAlternatives || m_smtpId == 0) {
                        m_stop = true;
                        Q_EMIT stoppedByLogin();
                        completed = false;
                        break;
                    }
                    // If the mark is not stored, the next search would return the same server and
                    // the row would repeat without end, so the walk ends here.
                    if (!MarkServerUsedUp(*m_db, m_smtpId, status)) {
                        if (reportError)
                            reportError(QStringLiteral("Command9_Click"), m_db->LastErrorText());
                        completed = false;
                        break;
                    }
                    m_model->setStatus(i, Status::Waiting());
                    Q_EMIT rowDone(i);
                    QCoreApplication::processEvents();
                    // With i = 4, --i gives 3 and the loop's ++i gives 4 again. Each repeat has
                    // taken one server out, so in the end transfer() falls back to the window's
                    // own, where a 535 stops the run.
                    --i; // the same row again, through the next usable server
                    continue;
                }
            }
        }
        Q_EMIT rowDone(i);
        QCoreApplication::processEvents();
    }
    // Cleared before the signal, so a slot of finished can start a new run.
    m_running = false;
    Q_EMIT finished(completed);
}

QString CampaignSender::transfer(int i)
{
    const RecipientRow row = m_model->row(i);
    m_smtpId = 0;
    qv::mail::SmtpAccount acc = m_s.own;
    bool unreadable = m_s.ownPasswordUnreadable;
    QString mailFrom = m_s.emissorEmail;
    QString fromHeader = m_s.emissorEmail;
    if (m_s.useAlternatives) {
        bool ok = false;
        const auto alt = FirstUsableServer(*m_db, &ok);
        if (!ok) {
            const QString why = m_db->LastErrorText();
            if (reportError)
                reportError(QStringLiteral("TransferEmail"), why);
            // Never empty, because run() takes an empty outcome as delivered.
            return why.isEmpty() ? QStringLiteral("Não foi possível ler os servidores alternativos.") : why;
        }
        // Null columns keep the window's values. With no usable row at all, the message goes
        // through the window's own account.
        if (alt) {
            m_smtpId = alt->id;
            if (!alt->server.isNull())
                acc.host = alt->server.toString();
            if (!alt->port.isNull())
                acc.port = alt->port.toString();
            if (!alt->username.isNull())
                acc.user = alt->username.toString();
            // An unreadable password still replaces the window's, or the row's user would be tried
            // with another account's password.
            if (!alt->password.isNull() || alt->passwordUnreadable) {
                acc.password = alt->password.toString();
                unreadable = alt->passwordUnreadable;
            }
            // mailFrom is the envelope sender given to the SMTP session; fromHeader is what the
            // recipient sees in the From line.
            if (!alt->emissor.isNull())
                mailFrom = alt->emissor.toString();
            if (!alt->returnEmail.isNull())
                fromHeader = alt->returnEmail.toString();
        }
    }
    // The window's own user name decides whether any server is asked to authenticate.
    if (m_s.own.user.trimmed().isEmpty())
        acc.user.clear();
    if (!acc.user.isEmpty() && unreadable)
        return qv::mail::UnreadablePasswordMessage();

    QFile f(m_s.templatePath);
    if (!f.open(QIODevice::ReadOnly))
        return qv::FileErrorText(m_s.templatePath, f.errorString());
    const QByteArray tpl = f.readAll();
    CampaignHeaders h;
    h.senderName = m_s.emissor;
    h.fromAddress = fromHeader;
    h.to = row.email;
    h.subject = m_s.subject;
    h.date = serverDate ? serverDate() : QDateTime();
    if (!h.date.isValid())
        h.date = QDateTime::currentDateTime();
    MergeValues values;
    if (!m_s.sqlSource && mergeValues)
        values = mergeValues(row);
    const QByteArray message = BuildCampaignMessage(tpl, h, m_s.sqlSource ? nullptr : &values);

    qv::mail::SmtpSession session;
    session.setReplyTimeout(m_timeoutMs);
    return session.run(acc, mailFrom, {row.email}, message);
}

} // namespace emails
