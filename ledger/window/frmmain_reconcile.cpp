// The statement window's reconciliation: ticking and unticking a row's box.
#include "frmdata.h"
#include "frmmain.h"
#include "ledgerlibrary.h"
#include "moddata.h"
#include "moderrors.h"
#include "prompter.h"
#include "qvvariant.h"
#include "reconcile.h"
#include <QCalendarWidget>

namespace qv::ledger {

namespace {

const QString kCaption = QStringLiteral("Análise de Contas Bancárias");
// Both tick and untick run under the list's check event, so their errors are reported under this
// one procedure name.
const QString kProcedure = QStringLiteral("ListView1_ItemCheck");

// An error number of 0 is replaced by 5, so a report never goes out with number 0.
void report(int number, const QString& description)
{
    modErrors::ReportDescription(QString(), QString(), QStringLiteral("frmMain"), kProcedure,
                                 {number ? number : 5, description}, false, true);
}

} // namespace

// The box has already changed when this runs, so Checked(row) is the state the user asks for, and
// each refusal has to put the box back. The row's tag holds the number of its origin, which
// decides whether the row can be reconciled at all.
void FrmMain::ListView1_ItemCheck(int row)
{
    const QString tag = m_model->Tag(row);
    // A row without an origin has nothing to reconcile, so its box is cleared silently whichever
    // way it was clicked.
    if (tag.isEmpty() || tag == QLatin1String("0")) {
        m_model->SetChecked(row, false);
        return;
    }
    if (tag == QLatin1String("5") || tag == QLatin1String("6") || tag == QLatin1String("10")) {
        qv::MsgBox(QStringLiteral("Este registo não está sujeito a reconciliação bancária."), qv::Mb::Information, kCaption);
        // Negating the toggled state restores the earlier one: a clear box that the click turned
        // on goes back to off.
        m_model->SetChecked(row, !m_model->Checked(row));
        return;
    }
    SelectRow(row);
    bool a = false, b = false;
    const qint64 armazem = m_model->Text(row, StatementModel::ColArmazem).toLongLong(&a);
    const qint64 doc = m_model->Text(row, StatementModel::ColDoc).toLongLong(&b);
    // An empty or non-numeric cell makes toLongLong return 0 with its flag false. Testing both
    // flags keeps that 0 from being used as a real id.
    if (!a || !b) {
        report(13, QStringLiteral("Type mismatch"));
        return;
    }
    if (m_model->Checked(row))
        tick(row, tag.toInt(), armazem, doc);
    else
        untick(row, tag.toInt(), armazem, doc);
}

// Proposes the row's own date as the debit date and opens the calendar only when that date is
// later than the account's closing limit. The write comes last, after the user has had every
// chance to back out.
void FrmMain::tick(int row, int origin, qint64 armazem, qint64 doc)
{
    qv::db::Connection& c = LedgerLibrary::instance().connection();
    bool ok = true;
    const QDateTime limit = ClosingLimit(c, AccountId(), &ok);
    if (!ok) {
        report(qv::db::ErrCommand, c.LastErrorText());
        return;
    }
    // The dialog's calendar also carries the proposed date when the dialog is never opened.
    FrmData dialog;
    QDateTime proposed = QDateTime::fromString(m_model->Text(row, StatementModel::ColDataHora),
                                               QStringLiteral("dd-MM-yyyy HH:mm"));
    if (!proposed.isValid()) {
        const QVariant server = modCode::GetServerDate(c);
        proposed = qv::IsEmptyOrNull(server) ? QDateTime(QDate(1900, 1, 1), QTime(0, 0)) : server.toDateTime();
    }
    dialog.MonthView1->setSelectedDate(proposed.date());
    dialog.Paint();
    bool automatic = false;
    QDate chosen = dialog.MonthView1->selectedDate();
    // With a limit of 31-03 at 00:00, a movement of 15-04 opens the calendar, while one of 20-03
    // keeps its own date and counts as automatic.
    if (QDateTime(chosen, QTime(0, 0)) > limit) {
        dialog.exec();
        chosen = dialog.MonthView1->selectedDate();
        // 01-01-1900 is let through as the empty date; it would otherwise fail against any later
        // limit.
        if (chosen != QDate(1900, 1, 1) && QDateTime(chosen, QTime(0, 0)) < limit) {
            qv::MsgBox(QStringLiteral("A data de débito tem de ser superior a ") + limit.toString(QStringLiteral("dd-MM-yyyy"))
                           + QStringLiteral(" (limite inferior da conta monetária)."),
                       qv::Mb::Information, kCaption);
            m_model->SetChecked(row, false);
            return;
        }
    } else {
        automatic = true;
        // The dialog was not run on this path, so the flag is set by hand for the test below.
        dialog.Cancelar = false;
    }
    if (dialog.Cancelar) {
        m_model->SetChecked(row, false);
        return;
    }
    m_model->SetChecked(row, true);
    SelectRow(row);
    if (!ReconcileTableOf(origin))
        return; // nothing to write for this origin; the box stays ticked
    QString error;
    if (!TickMovement(c, origin, armazem, doc, automatic, chosen, &error)) {
        report(qv::db::ErrCommand, error);
        return;
    }
    refreshAfterWrite(origin, armazem, doc);
}

// Asks first, and a refusal ticks the box again because the click has already cleared it. An
// origin without a reconcile table only loses its tick on screen.
void FrmMain::untick(int row, int origin, qint64 armazem, qint64 doc)
{
    const int answer = qv::MsgBox(QStringLiteral("Tem a certeza que quer marcar este lançamento como não conciliado?"),
                                  qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Conciliação Bancária"));
    if (answer != qv::Mb::Yes) {
        m_model->SetChecked(row, true);
        SelectRow(row);
        return;
    }
    if (!ReconcileTableOf(origin))
        return;
    qv::db::Connection& c = LedgerLibrary::instance().connection();
    bool ok = true;
    const QDateTime limit = ClosingLimit(c, AccountId(), &ok);
    QString error;
    // If the limit could not be read, the short circuit skips the write, and the message then
    // comes from the connection instead of from error.
    if (!ok || !UntickMovement(c, origin, armazem, doc, limit, &error)) {
        report(qv::db::ErrCommand, ok ? error : c.LastErrorText());
        return;
    }
    refreshAfterWrite(origin, armazem, doc);
}

// Refills the list, then finds the movement again by its key, since the row index from before the
// write may now belong to another movement.
void FrmMain::refreshAfterWrite(int origin, qint64 armazem, qint64 doc)
{
    Fill();
    const Reselect r = ReselectFor(origin, armazem, doc);
    RemoteKey(r.key, r.flag);
}

} // namespace qv::ledger
