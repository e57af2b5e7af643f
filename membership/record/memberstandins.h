#pragma once
/** @file Fallbacks for the suite's own components the member record uses, each recording its calls in
 *  StandInCalls() ("frmSite:12", "ucQvFileCabinet.Fill:12", ...):
 *  - the archive control ucQvFileCabinet (class "QvFileCabinet.ucQvFileCabinet"), used when the archive's
 *    library does not create it;
 *  - the member dialogs (OpenMemberDialog: the fund's dialogs of membership/fund, recorded when none opens);
 *  - the record of Fill_Quotas calls and of the date prompts (StandInCalls).
 *  The maker's outside components it creates (the notification popup, the billing record) are platform/outside's. */
#include <QDate>
#include <QObject>
#include <QWidget>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

namespace qv::membership {

QStringList& StandInCalls();

inline QString FileCabinetClass() { return QStringLiteral("QvFileCabinet.ucQvFileCabinet"); }

/** The archive control's stand-in: the properties the member record sets, and Fill. */
class FileCabinetStandIn : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QObject* DataServer READ DataServer WRITE setDataServer)
    Q_PROPERTY(bool HasRoot READ HasRoot WRITE setHasRoot)
    Q_PROPERTY(QString Username READ Username WRITE setUsername)
    Q_PROPERTY(QString FND_KEY READ FND_KEY WRITE setFND_KEY)
public:
    explicit FileCabinetStandIn(QWidget* parent = nullptr);
    QObject* DataServer() const { return m_server; }
    void setDataServer(QObject* c);
    bool HasRoot() const { return m_hasRoot; }
    void setHasRoot(bool b);
    QString Username() const { return m_user; }
    void setUsername(const QString& u);
    QString FND_KEY() const { return m_key; }
    void setFND_KEY(const QString& k);
    Q_INVOKABLE bool Fill(const QVariant& ContactId);

private:
    QPointer<QObject> m_server;
    bool m_hasRoot = true;
    QString m_user, m_key;
};

/** A member dialog (frmMutualidade, frmSite, ...) opened for a member, modeless over main. */
void OpenMemberDialog(const QString& name, qint32 contactId, QWidget* main);

/** The date asked for a modality (label, caption, prompt) in the modal date prompt frmMainData owned by owner;
 *  DateAnswer, when set, answers in its place (tests). */
QDate AskDate(const QString& label, const QString& caption, const QString& prompt, const QDate& defaultDate,
              QWidget* owner = nullptr);
std::function<QDate(const QString& caption, const QDate& defaultDate)>& DateAnswer();

} // namespace qv::membership
