/*
 * Runs the dues engine for callers that pass their values by reference, and opens the two dues
 * windows. An engine call needs a logged-in library and a working connection whose state is 1; it
 * copies the arguments into a request, runs the engine and copies the results back into the
 * caller's variables. A connection lent through LendConnection takes the place of the library's
 * own for those calls. Their failures are kept in m_fault until the next LendConnection hands the
 * text over. ObjectOpen and Registo both go through open, which checks the right on the member
 * before it creates the dialog.
 */
#include "quotasclass.h"
#include "connection.h"
#include "frmliquidarcontasantigas.h"
#include "frmquota.h"
#include "membershiplibrary.h"
#include "moderrors.h"
#include "modparentsform.h"
#include "prompter.h"
#include "quotaengine.h"
#include "qvvariant.h"
#include "recordrights.h"
#include "quotareads.h"
#include <utility>

namespace qv::membership::dues {

namespace {

/** The connection the engine works on: the lent one while it is lent, else the library's. */
qv::db::Connection& working(const QPointer<qv::db::Connection>& lent)
{
    // A QPointer reads as null once its object is destroyed, so a lent connection that is gone
    // falls back to the library's own without a further call.
    return lent ? *lent : LibraryConnection();
}

// Asked first by both engine calls, which return an empty text or false and leave their arguments
// as they were when it fails. The state is read from the working connection, so a lent one is
// judged in place of the library's.
bool ready(const QPointer<qv::db::Connection>& lent)
{
    return MembershipLibrary::instance().LoggedIn && working(lent).State() == 1;
}

void reportError(const QString& procedure, int number, const QString& description)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("Quotas"), procedure,
                                 {number, description});
}

} // namespace

Quotas::Quotas(QObject* parent) : QObject(parent) {}

frmQuota* Quotas::lastDialog() const
{
    // Null before the first dialog and again once the last one is destroyed, because m_dialog does
    // not own the window.
    return qobject_cast<frmQuota*>(m_dialog.data());
}

QWidget* Quotas::lastClearing() const
{
    return m_clearing.data();
}

bool Quotas::Login(QVariant& User, QVariant& Password)
{
    return LibraryLogin(User, Password, QStringLiteral("Quotas"));
}

// Quota_ID, QuotaValor, Rend1 and Rend2 work in both directions: they go into the request and are
// overwritten with the engine's results, after a failure too. The return value is the engine's own
// text; the fault message goes to m_fault instead.
QString Quotas::ProcessarQuota(qint32& Contacto_ID, qint32& Quota_ID, qint32& QuotaTipo_ID, qv::Currency& QuotaValor,
                               qint32& QuotaAno, qint32& QuotaMes, QObject* Frm, qv::Currency& QuotaTaxa, qv::Currency& Rend1,
                               qv::Currency& Rend2, qint32& Repetir, QDateTime& RepetirData, bool& Silent, bool& AllowZero,
                               bool& OverrideValor, bool& IgnorePagamentos, bool& ForceCreation, bool& Importing)
{
    Q_UNUSED(Silent); // the caller's own flag is neither read nor changed: this call always runs silent
    Q_UNUSED(OverrideValor);
    if (!ready(m_lent))
        return QString();
    modCode::QuotaRequest r;
    r.contactId = Contacto_ID;
    r.quotaId = Quota_ID;
    r.tipoId = QuotaTipo_ID;
    r.value = QuotaValor;
    r.ano = QuotaAno;
    r.mes = QuotaMes;
    r.taxa = QuotaTaxa;
    r.rend1 = Rend1;
    r.rend2 = Rend2;
    r.repetir = Repetir;
    r.repetirData = RepetirData;
    r.silent = true;
    r.allowZero = AllowZero;
    r.ignorePagamentos = IgnorePagamentos;
    r.forceCreation = ForceCreation;
    r.importing = Importing;
    // The callback holds the plain pointer, so Frm must outlive the engine's use of it. The
    // property is set by name, so the form's class need not be known here.
    if (Frm)
        r.busy = [Frm] { Frm->setProperty("MousePointer", 11); };
    const modCode::QuotaResult out = modCode::ProcessarQuotaOn(working(m_lent), MembershipLibrary::instance().CurrentUser, r, &m_run);
    Quota_ID = out.quotaId;
    QuotaValor = out.value;
    Rend1 = out.rend1;
    Rend2 = out.rend2;
    // Written on failure alone: a later call that succeeds does not wipe an earlier fault, while a
    // second failure replaces the first.
    if (out.outcome.failed())
        m_fault = out.outcome.message;
    return out.text;
}

bool Quotas::ProcessarRendimento(qint32& pContacto_ID, qint32& pAno, qint32& pMes, qv::Currency& pRend1, qv::Currency& pRend2,
                                 qint32& Flags, bool& Importing)
{
    if (!ready(m_lent))
        return false;
    const modCode::IncomeResult out =
        modCode::UpdateRendimentosOn(working(m_lent), {pContacto_ID, pAno, pMes, pRend1, pRend2, Flags, Importing});
    // Both amounts are copied back before the outcome is looked at, so the caller's variables
    // change even when the call returns false.
    pRend1 = out.rend1;
    pRend2 = out.rend2;
    if (out.outcome.failed())
        m_fault = out.outcome.message;
    return !out.outcome.failed();
}

void Quotas::open(const QVariant& rsValue, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId,
                  const QString& procedure)
{
    if (!MembershipLibrary::instance().LoggedIn)
        return;
    qv::db::RecordsetPtr rs = rsValue.value<qv::db::RecordsetPtr>();
    // The order of the tests matters: the pointer and the open state come before the field and the
    // row count are asked for.
    if (!rs || !rs->IsOpen() || rs->FieldIndex(QStringLiteral("contacto_id")) < 0 || rs->RecordCount() == 0)
        return reportError(procedure, 3021, QStringLiteral("Não existe registo actual."));
    // An empty or null key becomes 0, which skips the search and leaves the record set on the
    // caller's row.
    const qint32 quotaId = qv::IsEmptyOrNull(key) ? 0 : key.toInt();
    if (quotaId != 0) {
        rs->MoveFirst();
        // A search that finds nothing goes back to the first row, so that a member can still be
        // read below.
        if (!rs->Find(QStringLiteral("quota_id=") + QString::number(quotaId)))
            rs->MoveFirst();
    }
    if (rs->BOF() || rs->EOF_())
        return reportError(procedure, 3021, QStringLiteral("Não existe registo actual."));
    qint32 member = rs->Value(QStringLiteral("contacto_id")).toInt();
    // the right is checked on the quota's own member, not on whatever row the record set stands
    if (quotaId != 0) {
        // Read through the library's own connection even while another one is lent. Where no
        // member comes back, the one from the row stays in use.
        const QVariant own = QuotaMember(LibraryConnection(), quotaId);
        if (!qv::IsEmptyOrNull(own))
            member = own.toInt();
    }
    if (!CheckMemberRight(member, Operation::Open)) {
        qv::MsgBox(QStringLiteral("Não tem permissões para abrir este registo, contacte o administrador do sistema para que este lhe "
                                  "estabeleça as permissões necessárias."),
                   qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
        return;
    }
    // Created only after the right was granted, so a refusal leaves no window behind. The member,
    // the quota and the call-back data are filled in before Form_Load runs, and the dialog is
    // shown last.
    auto* dialog = new frmQuota;
    m_dialog = dialog;
    dialog->Contacto_ID = member;
    dialog->Quota_ID = quotaId;
    dialog->MainClass = this;
    dialog->CallBackClass = caller;
    dialog->clCurrentIndex = index;
    dialog->clCurrentObject = instance;
    dialog->clLast_Related_ID = listId;
    modParentsForm::UnloadDeletions();
    dialog->frmParent = modParentsForm::GetNewParent(caller);
    dialog->Form_Load();
    modParentsForm::ShowOwned(dialog, dialog->frmParent);
}

void Quotas::ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                        qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
{
    Q_UNUSED(Tabela);
    Q_UNUSED(StrWhere);
    open(tRs, PKey, Caller, clCurrentIndex, clCurrentObject, clLast_Related_ID, QStringLiteral("ObjectOpen"));
}

void Quotas::Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller)
{
    Q_UNUSED(Tabela);
    Q_UNUSED(StrWhere);
    open(tRs, PKey, Caller, 0, 0, 0, QStringLiteral("Registo"));
}

QString Quotas::ShowRemoverQuotas(QObject* Caller)
{
    auto* w = new frmLiquidarContasAntigas;
    m_clearing = w;
    modParentsForm::UnloadDeletions();
    w->frmParent = modParentsForm::GetNewParent(Caller);
    modParentsForm::ShowOwned(w, w->frmParent);
    return QString();
}

QString Quotas::LendConnection(qv::db::Connection* Connection)
{
    // Passing null ends the loan, and the engine calls go back to the library's connection. The
    // exchange returns the kept fault and empties it in one step, so the same fault is not told
    // twice.
    m_lent = Connection;
    return std::exchange(m_fault, QString());
}

} // namespace qv::membership::dues
