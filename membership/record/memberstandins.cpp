/*
 * Keeps one process-wide list of text lines describing the calls made to the archive control, the
 * member dialogs and the date prompt. The control's setters store their value and add a line; the
 * two free functions hand over to the fund's dialogs or the dues date dialog where these apply.
 */
#include "memberstandins.h"
#include "frmmaindata.h"
#include "frmrendimentos.h"
#include "components.h"

namespace qv::membership {

QStringList& StandInCalls()
{
    // Built on first use and returned by reference, so a reader can also clear it; lines otherwise
    // pile up across calls.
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

void OpenMemberDialog(const QString& name, qint32 contactId, QWidget* main)
{
    // A dialog that the fund opens leaves no line in the list.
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
    // Logged before the prompt runs, so the line exists whatever the answer.
    StandInCalls() << QStringLiteral("frmMainData:%1|%2|%3").arg(label, caption, prompt);
    // An empty function means the real dialog; a set one receives only the caption and the default
    // date.
    return DateAnswer() ? DateAnswer()(caption, defaultDate) : dues::AskDateDialog(owner, label, caption, prompt, defaultDate);
}

} // namespace qv::membership
