/*
 * Wraps the quota engine so that it works on the run's connection, and holds the small readers and
 * messages the runs share. The constructor only creates the engine; Login must succeed before the
 * processing calls, since it lends the connection. After each of these calls the connection is
 * lent again, which for single calls also hands back the engine's fault text.
 */
#include "duesrun.h"
#include "components.h"
#include "loggedrun.h"
#include "importfields.h"
#include "iquotas.h"
#include "qvvariant.h"
#include "vbruntime.h"

namespace qv::duesimports {

DuesEngine::DuesEngine(qv::db::Connection& c) : m_c(c)
{
    qv::ComponentError e;
    m_object.reset(qv::Components::CreateObject(QStringLiteral("QvMembership.Quotas"), &e));
    // An object without the IQuotas interface leaves m_quotas null, just like one that was not
    // created, and error() then gives a reason in both cases.
    if (m_object)
        m_quotas = qobject_cast<qv::IQuotas*>(m_object.get());
    if (!m_quotas)
        m_error = e.description.isEmpty() ? QStringLiteral("A classe QvMembership.Quotas não está disponível.") : e.description;
}

DuesEngine::~DuesEngine()
{
    // The connection is taken back while the engine still exists; m_object is destroyed only after
    // this body. m_quotas merely points into that object.
    if (m_quotas)
        m_quotas->LendConnection(nullptr);
}

bool DuesEngine::Login(const QString& user, const QString& password)
{
    if (!m_quotas)
        return false;
    QVariant u(user), p(password);
    // A refused login returns before the connection is lent.
    if (!m_quotas->Login(u, p))
        return false;
    m_quotas->LendConnection(&m_c);
    return true;
}

QString DuesEngine::ProcessarQuota(qint32 contactId, qint32& quotaId, qint32 tipoId, qv::Currency value, qint32 ano, qint32 mes,
                                   qv::Currency taxa, qv::Currency rend1, qv::Currency rend2, bool flags, QString* fault)
{
    qint32 repetir = 0;
    QDateTime none = qv::NoDate();
    // The single flags argument sets five switches alike, while silent is always on.
    bool silent = true, allowZero = flags, overrideValor = flags, ignorePaid = flags, force = flags, importing = flags;
    const QString r = m_quotas->ProcessarQuota(contactId, quotaId, tipoId, value, ano, mes, nullptr, taxa, rend1, rend2, repetir,
                                               none, silent, allowZero, overrideValor, ignorePaid, force, importing);
    *fault = m_quotas->LendConnection(&m_c);
    return r;
}

QList<qv::QuotaAnswer> DuesEngine::ProcessarQuotas(const QList<qv::QuotaOrder>& orders)
{
    const QList<qv::QuotaAnswer> answers = m_quotas->ProcessarQuotas(orders);
    m_quotas->LendConnection(&m_c); // the faults come with the answers
    return answers;
}

bool DuesEngine::ProcessarRendimento(qint32 contactId, qint32 ano, qint32 mes, qv::Currency rend1, qv::Currency rend2,
                                     qint32 flags, QString* fault)
{
    bool importing = true;
    const bool ok = m_quotas->ProcessarRendimento(contactId, ano, mes, rend1, rend2, flags, importing);
    *fault = m_quotas->LendConnection(&m_c);
    // A plain false gets a text of its own, so the caller always has a reason to show. A fault
    // makes the result false even when the engine returned true.
    if (!ok && fault->isEmpty())
        *fault = QStringLiteral("Não foi possível actualizar a tabela de rendimentos do associado.");
    return ok && fault->isEmpty();
}

QString FailureAt(int line, const QString& error, bool protectedRun, int rowsBefore)
{
    if (line < 0) // the run's end failed, after its last line
        return error + QLatin1Char(' ')
            + (protectedRun ? QStringLiteral("Nenhuma alteração ficou gravada.") : QStringLiteral("Ficaram gravadas as %1 linhas.").arg(rowsBefore));
    return qv::dues::RunFailureText(line, error, protectedRun, rowsBefore);
}

std::optional<qint64> WholeNumber(const QVariant& value)
{
    if (!qv::IsNumeric(value))
        return std::nullopt;
    bool ok = false;
    const double d = qv::ToDouble(value, &ok);
    // Up to this bound a double holds whole numbers exactly and the result fits in 64 bits; larger
    // values give nullopt.
    if (!ok || d > 1e15 || d < -1e15)
        return std::nullopt;
    return qv::ToLongHalfEven(d);
}

qv::Currency AmountOf(const QString& column, const qv::db::Recordset& rs)
{
    const QVariant v = qv::imports::GetField(column, rs, 2);
    // An empty cell counts as zero, not as an error.
    return qv::IsEmptyOrNull(v) ? qv::Currency() : qv::Currency::fromDouble(v.toDouble());
}

} // namespace qv::duesimports
