// The main window's notices of pending communications and what their pop-up calls back.
#include "frmmain.h"
#include "frmmain_p.h"
#include "artwork.h"
#include "components.h"
#include "connection.h"
#include "desktoplist.h"
#include "frmmainmenus.h"
#include "menustore.h"
#include "modcheckpermissions.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "modrights.h"
#include "modsession.h"
#include "prompter.h"
#include "qvvariant.h"
#include "outside.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

namespace qv::workbench {

using namespace frmmain;

// ---------------------------------------------------------------------------------------------------------
// Notices

QTimer* FrmMain::Timer(int n) const
{
    // Numbers other than 3, 4 and 5 give nullptr, so callers must be ready for it.
    return n == 3 ? m_timer3 : n == 4 ? m_timer4 : n == 5 ? m_timer5 : nullptr;
}

// Shows one pop-up and keeps it in m_noticePopup. The pop-up receives this window and the code,
// which RetornoQVNotify later takes as ProcedureCode to decide what to open.
void FrmMain::showNotice(const QString& title, const QString& textValue, const QString& code, bool flag)
{
    qv::ComponentError e;
    QObject* popup = qv::Components::CreateObject(qv::outside::NotifyClass, &e);
    if (!popup) {
        modSession::ReportError(Module, QStringLiteral("Notify"), e.number, e.description);
        return;
    }
    // The former pop-up is given up only once the new one exists, so a failed creation leaves it
    // in place. deleteLater puts the deletion off until control is back in the event loop.
    if (m_noticePopup)
        m_noticePopup->deleteLater();
    m_noticePopup = popup;
    QVariantList args{0, title, textValue, QVariant::fromValue<QObject*>(this), code, flag};
    qv::CallByName(popup, QStringLiteral("ShowNotify"), args);
}

// Counts its own ticks and asks for the number of pending items once per interval. The first tick
// only loads the interval from the settings.
void FrmMain::Timer3_Timer()
{
    if (m_pendentesInterval == 0) {
        const QVariant v = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("CountPendentesSeconds"));
        m_pendentesInterval = qv::IsNumeric(v) ? static_cast<qint32>(qv::ToLongHalfEven(qv::ToDouble(v))) : 0;
        // Starting the counter at the full interval makes the next tick query at once. A missing,
        // non-numeric or zero setting stops the timer instead.
        m_pendentesTicks = m_pendentesInterval;
        if (m_pendentesInterval == 0)
            m_timer3->stop();
        return;
    }
    if (m_pendentesTicks == m_pendentesInterval) {
        auto& c = modSession::SqlServer();
        const QString cond = RecordRightsCondition(c, modSession::CUser());
        bool ok = false;
        const QVariant no = c.Scalar(notices::PendingCountSql(c.dialect(), cond), {}, &ok);
        if (!ok) {
            modSession::ReportError(Module, QStringLiteral("Timer3_Timer"), 1, c.LastErrorText());
            // The counter still equals the interval here, so a failed query is tried again on the
            // next tick.
            return;
        }
        const qint64 count = qv::IsEmptyOrNull(no) ? 0 : no.toLongLong();
        if (count > 0)
            showNotice(QStringLiteral("Assuntos Pendentes"),
                       QStringLiteral("Tem ") + QString::number(count)
                           + QStringLiteral(" assuntos pendentes. Clique aqui para ver todos os seus assuntos pendentes."),
                       QStringLiteral("AssuntosPendentes"), false);
        // The increment below follows directly, so the counter is 1 after a query. With an
        // interval of 60, the next query comes 60 ticks later.
        m_pendentesTicks = 0;
    }
    ++m_pendentesTicks;
}

// Runs the query and shows a notice for each usable row, reading at most four rows per call. A
// query that fails is reported only if reportErrors is set; Timer4_Timer passes false and
// Timer5_Timer passes true.
void FrmMain::announceRows(const QString& sql, const QVariantList& params, const QString& title, bool flag,
                           bool reportErrors)
{
    auto& c = modSession::SqlServer();
    auto rs = c.OpenRecordset(sql, params);
    if (!rs) {
        if (reportErrors)
            modSession::ReportError(Module, QStringLiteral("Timer5_Timer"), 1, c.LastErrorText());
        return;
    }
    for (int n = 0; n < 4 && !rs->EOF_(); ++n) {
        const QVariant id = rs->Value(QStringLiteral("comunicacao_id"));
        const QVariant assunto = rs->Value(QStringLiteral("assunto"));
        if (!qv::IsEmptyOrNull(id) && !qv::IsEmptyOrNull(assunto))
            showNotice(title, notices::NoticeText(assunto.toString()), notices::NoticeCode(id.toLongLong()), flag);
        // The id is stored even when the row has no subject and brought no notice. Timer4_Timer
        // reads this setting back as the parameter of its next query.
        if (!qv::IsEmptyOrNull(id))
            modRegistry::DefinirValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID"), QString::number(id.toLongLong()));
        rs->MoveNext();
    }
    rs->Close();
}

// Uses the same tick counting as Timer3_Timer, with its own interval, and looks for rows by the
// last id stored in the settings.
void FrmMain::Timer4_Timer()
{
    if (m_newComInterval == 0) {
        const QVariant v = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID_Interval"));
        m_newComInterval = qv::IsNumeric(v) ? static_cast<qint32>(qv::ToLongHalfEven(qv::ToDouble(v))) : 0;
        m_newComTicks = m_newComInterval;
        if (m_newComInterval == 0)
            m_timer4->stop();
        return;
    }
    if (m_newComTicks == m_newComInterval) {
        const QVariant last = modRegistry::ObterValorString(NotificationsKey, QStringLiteral("LastKnownCom_ID"));
        // Without a numeric last id there is nothing to compare with. The counter is not reset, so
        // the setting is read again on the next tick.
        if (!qv::IsNumeric(last))
            return;
        auto& c = modSession::SqlServer();
        const QString cond = RecordRightsCondition(c, modSession::CUser());
        const double lastId = qv::ToDouble(last);
        announceRows(notices::NewRowsSql(c.dialect(), cond), {lastId}, QStringLiteral("Novo Pendente:"), false, false);
        // announceRows returns no result, so the counter starts again even if the query failed,
        // and the next attempt waits a full interval.
        m_newComTicks = 0;
    }
    ++m_newComTicks;
}

// Keeps no tick counter: each tick runs the query for due rows.
void FrmMain::Timer5_Timer()
{
    auto& c = modSession::SqlServer();
    // Takes the time from the database server and cuts it after the minute, keeping the last
    // colon: 14:05:37 becomes 14:05: after the date.
    const auto bound = [&c] {
        const QVariant d = modCode::GetServerDate(c);
        return qv::ToDate(d).toString(QStringLiteral("yyyy-MM-dd HH:mm:"));
    };
    const QString from = bound();
    // The server is asked a second time, so the two bounds differ if the minute turns between the
    // calls.
    const QString to = bound();
    const QString cond = RecordRightsCondition(c, modSession::CUser());
    announceRows(notices::DueRowsSql(c.dialect(), cond, from, to), {}, QStringLiteral("Notificação ..."), true, true);
}

// Acts on the code given to showNotice. AssuntosPendentes opens a search of the pending items,
// AbrirPendente# followed by a number opens that one record, and other codes do nothing.
void FrmMain::RetornoQVNotify(int Retorno, const QString& ProcedureCode)
{
    Q_UNUSED(Retorno);
    auto& c = modSession::SqlServer();
    if (ProcedureCode == QLatin1String("AssuntosPendentes")) {
        qv::ComponentError e;
        QObject* search = qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e);
        if (!search) {
            modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), e.number, e.description);
            return;
        }
        // The previous search object is deleted only after its replacement was created; deleting a
        // null pointer is harmless.
        delete m_pendentesSearch.data();
        m_pendentesSearch = search;
        QVariantList login{modSession::CUser(), modSession::CPassword()};
        qv::CallByName(search, QStringLiteral("Login"), login);
        // Uses the same rights condition as the count in Timer3_Timer, for the current user.
        const QString where = notices::PendingSearchWhere(c.dialect(), RecordRightsCondition(c, modSession::CUser()));
        QVariantList args{QStringLiteral("COM01"), true, qv::outside::LinklineClass, QVariant(), where,
                          true, true, QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
        const qv::ComponentError oe = qv::CallByName(search, QStringLiteral("OpenSearch"), args);
        if (oe)
            modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), oe.number, oe.description);
        return;
    }
    const QString prefix = QStringLiteral("AbrirPendente#");
    if (!ProcedureCode.startsWith(prefix))
        return;
    // The part after the prefix is the record's number: AbrirPendente#4711 leaves 4711. An empty
    // or non-numeric rest ends the call before an object is created.
    const QString rest = ProcedureCode.mid(prefix.size());
    if (rest.isEmpty() || !qv::IsNumeric(rest))
        return;
    qv::ComponentError e;
    QObject* record = qv::Components::CreateObject(qv::outside::CommRecordClass, &e);
    if (!record) {
        modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), e.number, e.description);
        return;
    }
    delete m_commRecord.data();
    m_commRecord = record;
    auto rs = MenuStore::OpenCommunication(c, qv::ToDouble(rest));
    if (!rs) {
        modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), 1, c.LastErrorText());
        return;
    }
    // If the record no longer exists, nothing is opened and no message appears.
    if (!rs->EOF_()) {
        QVariantList login{modSession::CUser(), modSession::CPassword()};
        qv::CallByName(record, QStringLiteral("Login"), login);
        // The open recordset itself is handed over, so it is closed only after Registo has
        // returned.
        QVariantList args{QVariant::fromValue(rs), QVariant(rest), QString(), QString(),
                          QVariant::fromValue<QObject*>(nullptr)};
        const qv::ComponentError re = qv::CallByName(record, QStringLiteral("Registo"), args);
        if (re)
            modSession::ReportError(Module, QStringLiteral("RetornoQVNotify"), re.number, re.description);
    }
    rs->Close();
}

} // namespace qv::workbench
