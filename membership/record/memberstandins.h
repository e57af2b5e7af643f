#pragma once
/** @file Stand-ins of what the member record uses from other libraries not built yet, under their own names, each
 *  recording its calls in StandInCalls() ("frmSite:12", "ucQvFileCabinet.Fill:12", ...):
 *  - the archive control ucQvFileCabinet (class "QvFileCabinet.ucQvFileCabinet"), used when the archive's
 *    library does not create it;
 *  - the notification popup (used when "QvNotify.General" is not registered by the desktop);
 *  - the billing record class {D317D792-2BBA-4287-AE5C-62D1058B8B37} (Login, Registo);
 *  - the member dialogs not built yet (frmSite, frmSituacao_Laboral, frmSeguro, frmImpressoes); the fund's
 *    dialogs (membership/fund) open for real;
 *  - the record of Fill_Quotas calls and of the date prompts (StandInCalls). */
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
inline QString NotifyClass() { return QStringLiteral("QvNotify.General"); }
inline QString BillingClassId() { return QStringLiteral("{D317D792-2BBA-4287-AE5C-62D1058B8B37}"); }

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

/** The notification popup's stand-in: ShowNotify records the title, text and code; Click calls back. */
class NotifyStandIn : public QObject {
    Q_OBJECT
public:
    explicit NotifyStandIn(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void ShowNotify(int& Number, QString& Title, QString& Text, QObject* Owner, QString& Code, bool& Flag);
    void Click();

private:
    QPointer<QObject> m_owner;
    QString m_code;
};

/** The billing record class's stand-in. */
class BillingStandIn : public QObject {
    Q_OBJECT
public:
    explicit BillingStandIn(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE bool Login(QVariant& User, QVariant& Password);
    Q_INVOKABLE void Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller);
};

/** Registers the billing stand-in under its class identity when nothing else is registered there. */
void RegisterStandIns();

/** A member dialog (frmMutualidade, frmSite, ...) opened for a member, modeless over main. */
void OpenMemberDialog(const QString& name, qint32 contactId, QWidget* main);

/** The date asked for a modality (label, caption, prompt) in the modal date prompt frmMainData owned by owner;
 *  DateAnswer, when set, answers in its place (tests). */
QDate AskDate(const QString& label, const QString& caption, const QString& prompt, const QDate& defaultDate,
              QWidget* owner = nullptr);
std::function<QDate(const QString& caption, const QDate& defaultDate)>& DateAnswer();

} // namespace qv::membership
