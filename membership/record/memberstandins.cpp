#include "memberstandins.h"
#include "frmmaindata.h"
#include "frmrendimentos.h"
#include "components.h"

namespace qv::membership {

QStringList& StandInCalls()
{
    static QStringList calls;
    return calls;
}

FileCabinetStandIn::FileCabinetStandIn(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ucQvFileCabinet1"));
}

void FileCabinetStandIn::setDataServer(QObject* c)
{
    m_server = c;
    StandInCalls() << QStringLiteral("ucQvFileCabinet.DataServer");
}

void FileCabinetStandIn::setHasRoot(bool b)
{
    m_hasRoot = b;
    StandInCalls() << QStringLiteral("ucQvFileCabinet.HasRoot=%1").arg(b ? QStringLiteral("True") : QStringLiteral("False"));
}

void FileCabinetStandIn::setUsername(const QString& u)
{
    m_user = u;
    StandInCalls() << QStringLiteral("ucQvFileCabinet.Username=") + u;
}

void FileCabinetStandIn::setFND_KEY(const QString& k)
{
    m_key = k;
    StandInCalls() << QStringLiteral("ucQvFileCabinet.FND_KEY=") + k;
}

bool FileCabinetStandIn::Fill(const QVariant& ContactId)
{
    StandInCalls() << QStringLiteral("ucQvFileCabinet.Fill:") + QString::number(ContactId.toLongLong());
    return true;
}

void NotifyStandIn::ShowNotify(int& Number, QString& Title, QString& Text, QObject* Owner, QString& Code, bool& Flag)
{
    Q_UNUSED(Number);
    Q_UNUSED(Flag);
    m_owner = Owner;
    m_code = Code;
    StandInCalls() << QStringLiteral("Notify:%1|%2|%3").arg(Title, Text, Code);
}

void NotifyStandIn::Click()
{
    if (!m_owner)
        return;
    QVariantList args{0, m_code};
    qv::CallByName(m_owner, QStringLiteral("RetornoQVNotify"), args);
}

bool BillingStandIn::Login(QVariant& User, QVariant& Password)
{
    Q_UNUSED(Password);
    StandInCalls() << QStringLiteral("Billing.Login:") + User.toString();
    return true;
}

void BillingStandIn::Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller)
{
    Q_UNUSED(tRs);
    Q_UNUSED(Tabela);
    Q_UNUSED(StrWhere);
    StandInCalls() << QStringLiteral("Billing.Registo:%1:%2").arg(PKey.toString(), Caller ? Caller->objectName() : QString());
}

void RegisterStandIns()
{
    if (!qv::Components::RegisteredFactory(BillingClassId()))
        qv::Components::RegisterClass(BillingClassId(), [] { return new BillingStandIn; });
}

void OpenMemberDialog(const QString& name, qint32 contactId, QWidget* main)
{
    if (fund::OpenFundDialog(name, contactId, main))
        return;
    StandInCalls() << QStringLiteral("%1:%2").arg(name).arg(contactId);
}

std::function<QDate(const QString&, const QDate&)>& DateAnswer()
{
    static std::function<QDate(const QString&, const QDate&)> f;
    return f;
}

QDate AskDate(const QString& label, const QString& caption, const QString& prompt, const QDate& defaultDate, QWidget* owner)
{
    StandInCalls() << QStringLiteral("frmMainData:%1|%2|%3").arg(label, caption, prompt);
    return DateAnswer() ? DateAnswer()(caption, defaultDate) : dues::AskDateDialog(owner, label, caption, prompt, defaultDate);
}

} // namespace qv::membership
