// frmQuota: saving (Gravar), settling into a receipt ("Liquidar") and closing with the opener's call back.
#include "components.h"
#include "connection.h"
#include "frmquota.h"
#include "membershiplibrary.h"
#include "modcontrols.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "quotaengine.h"
#include "quotapayments.h"
#include "vbruntime.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace qv::membership::dues {

namespace {

// Differs from raw in that an empty or unreadable tag becomes zero, because the request and its
// incomes and rate always need a figure.
qv::Currency rawOrZero(const QLineEdit* b)
{
    const QString t = modControls::Tag(b).trimmed();
    return t.isEmpty() ? qv::Currency() : qv::ToCurrency(t).value_or(qv::Currency());
}

} // namespace

// Checks the entries, hands them to the quota engine and refreshes the member window. True means
// that the engine neither returned a message nor failed; the callers close or go on to settle on
// that answer alone.
bool frmQuota::Gravar()
{
    setMousePointer(11);
    auto* tipo = static_cast<QComboBox*>(control(QStringLiteral("FXTipo_ID")));
    const QString valorTag = modControls::Tag(box("FXValor")).trimmed();
    const auto valor = qv::ToCurrency(valorTag);
    bool yOk = false, mOk = false;
    qint32 ano = box("FXAno")->text().trimmed().toInt(&yOk), mes = box("FXMes")->text().trimmed().toInt(&mOk);
    // Nothing is sent without a type, a readable value, and a whole number in both year and month.
    // A transaction already open on the connection is rolled back first, so the error is not shown
    // while it is still pending.
    if (tipo->currentIndex() < 0 || !valor || !yOk || !mOk) {
        if (::modCode::InTransaction(m_c))
            m_c.RollbackTrans();
        report(QStringLiteral("Gravar"), 13, QStringLiteral("Tipos incompatíveis."));
        return false;
    }
    modCode::QuotaRequest r;
    r.contactId = Contacto_ID;
    r.quotaId = Quota_ID;
    r.tipoId = tipo->currentData(modControls::ItemDataRole).toInt();
    r.value = *valor;
    r.ano = ano;
    r.mes = mes;
    r.taxa = rawOrZero(box("FXTaxa"));
    r.rend1 = rawOrZero(box("FXRend1"));
    r.rend2 = rawOrZero(box("FXRend2"));
    r.repetir = static_cast<QCheckBox*>(control(QStringLiteral("FXRepetir")))->isChecked() ? 1 : 0;
    r.repetirData = QDateTime(static_cast<QDateEdit*>(control(QStringLiteral("FXRepetir_Data")))->date(), QTime(0, 0));
    r.allowZero = true;
    if (Main) {
        // The callbacks hold their own guarded copy of Main, so if the member window is destroyed
        // while the engine works they do nothing instead of reaching a deleted object.
        r.busy = [main = Main] {
            if (main)
                main->setProperty("MousePointer", 11);
        };
        r.written = [main = Main](qint32 quotaId) {
            if (main) {
                QVariantList args{quotaId};
                qv::CallByName(main.data(), QStringLiteral("Fill_Quotas"), args);
            }
        };
    }
    const modCode::QuotaResult saved = modCode::ProcessarQuota(r);
    // Taken over before the result is judged, so a retry after a message sends the id the engine
    // returned, and the refresh below names the same quota.
    Quota_ID = saved.quotaId;
    const QString msg = saved.text;
    // The incomes stored for the month are those the engine returned, not the ones read from the
    // boxes.
    modCode::UpdateRendimentos({Contacto_ID, box("FXAno")->text().trimmed().toInt(), box("FXMes")->text().trimmed().toInt(),
                                saved.rend1, saved.rend2, 0, false});
    if (Main) {
        QVariantList args{Quota_ID};
        qv::CallByName(Main.data(), QStringLiteral("Fill_Quotas"), args);
    }
    setMousePointer(0);
    // A message counts as not saved for the callers, even if the outcome did not fail: the dialog
    // stays open and Command3 does not go on to the payment.
    if (!msg.isEmpty()) {
        qv::MsgBox(msg, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return false;
    }
    if (saved.outcome.failed())
        return false; // reported by the engine: the dialog stays open with its entries
    if (Main)
        Main->setProperty("MousePointer", 0);
    return true;
}

void frmQuota::Command1_Click()
{
    if (Gravar())
        close();
}

void frmQuota::Command2_Click()
{
    close();
}

// Saves first, because the payment needs the quota's id and document. It then settles on a receipt
// (the remembered one, a new one, or one picked by search), records the payment, remembers the
// receipt and closes. Leaving early keeps the dialog open with the quota already saved.
void frmQuota::Command3_Click()
{
    if (!Gravar())
        return;
    // Held by reference: the assignment near the end updates the remembered receipt itself, not a
    // local copy.
    LastReceipt& last = RememberedReceipt();
    qint32 recibo = 0, armazem = 0;
    bool remembered = false;
    const QString title = QStringLiteral("Liquidar Quotização");
    // a remembered receipt finalised meanwhile is not offered
    if (last.recibo != 0 && ReceiptIsOpen(m_c, last.recibo, last.armazem)
        && qv::MsgBox(QStringLiteral("Deseja incluir o pagamento no último recibo utilizado?"), qv::Mb::YesNo | qv::Mb::Question, title)
               == qv::Mb::Yes) {
        recibo = last.recibo;
        armazem = last.armazem;
        remembered = true;
    }
    // Remembered is the starting value because the next question is skipped when the remembered
    // receipt was accepted.
    enum { Remembered, New, Pick } mode = Remembered;
    if (!remembered) {
        const int a = qv::MsgBox(QStringLiteral("Pretende incluir o pagamento desta quota num novo recibo?\n\r\n\rSe pretender utilizar "
                                                "um recibo já existente e que ainda esteja aberto, selecione a opção 'Não'."),
                                 qv::Mb::YesNoCancel | qv::Mb::Question, title);
        if (a == qv::Mb::Cancel)
            return;
        mode = a == qv::Mb::Yes ? New : Pick;
    }
    // Read after Gravar, so it reflects the save just made.
    const QuotaDocument doc = ReadQuotaDocument(m_c, Quota_ID);
    qv::Outcome paid;
    if (doc.state == QuotaDocument::NoDocument)
        qv::MsgBox(Msg::SemDocumento(), qv::Mb::OkOnly | qv::Mb::Information);
    else if (doc.state == QuotaDocument::Settled)
        qv::MsgBox(Msg::Liquidada(), qv::Mb::OkOnly | qv::Mb::Information);
    else if (doc.state == QuotaDocument::Open) {
        if (mode == New) {
            armazem = modCode::Armazem().value_or(1);
            // For a new receipt recibo goes in as 0; unless it is nonzero after the call, the
            // dialog neither remembers a receipt nor closes.
            paid = RecordPayment(m_c, MembershipLibrary::instance().CurrentUser, doc, recibo, armazem);
        } else {
            if (mode == Pick) {
                qv::ComponentError e;
                QObject* finder = qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e);
                if (!finder)
                    return report(QStringLiteral("Command3_Click"), e.number, e.description);
                const MembershipLibrary& lib = MembershipLibrary::instance();
                QVariantList login{lib.CurrentUser, lib.CurrentPassword};
                qv::CallByName(finder, QStringLiteral("Login"), login);
                // The search is limited to receipts not yet finalised, and a null flag counts as
                // open.
                QVariantList args{QStringLiteral("CONTABILIDADE_RECIBOS"), false, QVariant(), QVariant(),
                                  QStringLiteral("(finalizado = 0 OR finalizado is null)"), QVariant(), QVariant(),
                                  QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
                QVariant key;
                e = qv::CallByName(finder, QStringLiteral("OpenSearch"), args, &key);
                QVariantList none;
                // The finder is shut down and released before the search error is examined, so
                // both outcomes clean up.
                qv::CallByName(finder, QStringLiteral("ShutDown"), none);
                finder->deleteLater();
                if (e)
                    return report(QStringLiteral("Command3_Click"), e.number, e.description);
                // A search that ends without a choice gives an empty key, which becomes 0. If no
                // receipt matches the key, recibo is cleared and no payment is recorded.
                const qint64 master = qv::IsEmptyOrNull(key) ? 0 : key.toLongLong();
                if (!ReceiptByMasterId(m_c, master, recibo, armazem))
                    recibo = 0;
            }
            if (recibo != 0)
                paid = RecordPayment(m_c, MembershipLibrary::instance().CurrentUser, doc, recibo, armazem);
        }
    }
    if (paid.failed())
        return report(QStringLiteral("Command3_Click"), qv::db::ErrCommand, paid.message); // the dialog stays open
    // A refusal is a business answer and not an error: it is shown as information, and the
    // remembered receipt stays unchanged.
    if (paid.refused()) {
        qv::MsgBox(paid.message, qv::Mb::OkOnly | qv::Mb::Information);
        return;
    }
    // Zero here means that no receipt was found or created, so there is nothing to remember.
    if (recibo == 0)
        return;
    last = {recibo, armazem};
    // the member window shows the quota's new debt at once
    if (Main) {
        QVariantList args{Quota_ID};
        qv::CallByName(Main.data(), QStringLiteral("Fill_Quotas"), args);
    }
    close();
}

// The flag is set before the call back, so a further close event raised from within the opener
// cannot notify it twice, and eventFilter stops validating boxes that lose focus.
void frmQuota::closeEvent(QCloseEvent* e)
{
    if (!m_closing) {
        m_closing = true;
        callBack();
    }
    QWidget::closeEvent(e);
}

// Does nothing if the opener is unset or already destroyed. A nonzero clCurrentIndex sends
// RemoteActivate with the id and the three stored values; zero sends RemoteKey with the id alone.
// For a new quota cancelled before any save, that id is still 0.
void frmQuota::callBack()
{
    QObject* caller = CallBackClass.data();
    if (!caller)
        return;
    if (clCurrentIndex != 0) {
        QVariantList args{Quota_ID, clCurrentIndex, clCurrentObject, clLast_Related_ID};
        qv::CallByName(caller, QStringLiteral("RemoteActivate"), args);
    } else {
        QVariantList args{Quota_ID};
        qv::CallByName(caller, QStringLiteral("RemoteKey"), args);
    }
}

} // namespace qv::membership::dues
