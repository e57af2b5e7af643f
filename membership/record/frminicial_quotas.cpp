// frmInicial's quota tab: the member's quota list (Fill_Quotas), its type filter and date range, and the
// toolbar's actions (create, open, remove with the payment checks, the client billing record).
#include "components.h"
#include "connection.h"
#include "frminicial.h"
#include "frmmodalidade.h"
#include "frmquota.h"
#include "membershiplibrary.h"
#include "memberstandins.h"
#include "recordreads.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modparentsform.h"
#include "prompter.h"
#include "qvvariant.h"
#include "quotapayments.h"
#include "values.h"
#include "vbruntime.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership {

namespace {

/** Delete empties the type filter; leaving it refills the list. */
class QuotaFilterKeys : public QObject {
public:
    // The form is passed as QObject parent, so it owns the filter and m_form stays valid for as
    // long as the filter lives.
    QuotaFilterKeys(frmInicial* form) : QObject(form), m_form(form) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        auto* combo = static_cast<QComboBox*>(watched);
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // Only Shift, Ctrl and Alt are ruled out, so the keypad's Delete, which carries its
            // own modifier, clears the filter as well.
            if (k->key() == Qt::Key_Delete && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
                combo->setCurrentIndex(-1);
                // Returning true swallows the key. The list itself keeps its rows until the combo
                // loses focus.
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Fill_Quotas takes its id by reference, so a named variable is needed even for 0,
            // which asks for the whole list. The false returned below lets the combo do its own
            // focus handling too.
            qint32 all = 0;
            m_form->Fill_Quotas(all);
        }
        return false;
    }

private:
    frmInicial* m_form;
};

/** A small picture of the quota list, 16 x 16: 1 a settled quota (a green disc with a tick), 2 an open one (an
 *  amber disc with a bar). */
QIcon drawQuotaIcon(bool settled)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(settled ? QColor(0x1e, 0x6e, 0x2a) : QColor(0x9a, 0x5b, 0x00), 1));
    g.setBrush(settled ? QColor(0x3c, 0xb0, 0x4a) : QColor(0xf0, 0xa0, 0x20));
    // The 1-wide pen straddles the edge, so the disc covers 1 to 15 of the 16 pixels (1.5 - 0.5 to
    // 14.5 + 0.5) and its smoothed rim is not cut off.
    g.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    g.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (settled)
        g.drawPolyline(QPolygonF({QPointF(4.5, 8.5), QPointF(7, 11), QPointF(11.5, 5.5)}));
    else
        g.drawLine(QPointF(4.5, 8), QPointF(11.5, 8));
    return QIcon(p);
}

QIcon quotaIcon(int which)
{
    // Both icons are drawn once, on the first call, and shared by every row. They can't be plain
    // globals because a QPixmap needs the running QApplication. Any number other than 1 gives the
    // open icon.
    static const QIcon settled = drawQuotaIcon(true), open = drawQuotaIcon(false);
    return which == 1 ? settled : open;
}

} // namespace

// Value 11 shows the wait cursor and any other value restores the normal one. Calls are not
// counted, so a single call with 0 ends the wait however many times 11 was set before.
void frmInicial::setMousePointer(int p)
{
    m_pointer = p;
    if (p == 11)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

// Prepares the quota list's columns, then connects the toolbar, both lists, the type filter and
// the two dates to their handlers. The named controls must already exist with the types they are
// cast to, since static_cast checks nothing.
void frmInicial::wireQuotaTab()
{
    m_listView1->setColumnCount(8);
    m_listView1->setHeaderLabels({QStringLiteral("Ano"), QStringLiteral("Mes"), QStringLiteral("Tipo"), QStringLiteral("Nome"),
                                  QStringLiteral("Processamento"), QStringLiteral("Incidência"), QStringLiteral("Valor"),
                                  QStringLiteral("Dívida")});
    const int widths[] = {1200, 1000, 2000, 3200, 1400, 1400, 1400, 1400};
    // The widths are divided by 15 as integers: 1200 becomes 80 pixels and 1400 becomes 93.
    for (int i = 0; i < 8; ++i)
        m_listView1->setColumnWidth(i, widths[i] / 15);
    for (int c : {5, 6, 7}) // the amounts' captions stand over them, on the right as they do
        m_listView1->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // With in-place editing off, a double click on a row only opens the quota.
    m_listView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView1->setIconSize(QSize(16, 16));
    auto* bar = static_cast<QToolBar*>(control(QStringLiteral("Toolbar2")));
    const char* buttons[][2] = {{"criar", "Criar Quota "}, {"abrir", "Abrir           "}, {"remover", "Remover     "},
                                {"cobrancas", "Cobranças "}};
    // The first text of each pair is both the action's object name and the key
    // Toolbar2_ButtonClick compares, so a key changed here must be changed there too. The captions
    // go through fromUtf8 because one of them has a non-ASCII letter.
    for (const auto& b : buttons) {
        QAction* a = bar->addAction(QString::fromUtf8(b[1]));
        a->setObjectName(QLatin1String(b[0]));
        const QString key = QLatin1String(b[0]);
        // The key is captured by value because the lambda outlives this loop.
        connect(a, &QAction::triggered, this, [this, key] { Toolbar2_ButtonClick(key); });
    }
    connect(m_listView1, &QTreeWidget::itemDoubleClicked, this, [this] { QuotaAbrir(); });
    connect(m_listView2, &QTreeWidget::itemDoubleClicked, this, [this] { mnModalidadesPropriedades_Click(); });
    control(QStringLiteral("FXQuota_Tipo_ID"))->installEventFilter(new QuotaFilterKeys(this));
    for (const char* name : {"FXDD_Data_Inicio", "FXDD_Data_Fim"})
        connect(static_cast<QDateEdit*>(control(QLatin1String(name))), &QDateEdit::dateChanged, this, [this] {
            // While inFill is set the dates are being changed by the form itself, and a refill for
            // each change would be wasted or would run on half-set values.
            if (inFill)
                return;
            qint32 all = 0;
            Fill_Quotas(all);
        });
}

// Writes one record into a list row. Fill_Quotas uses it for new rows and for refreshing an
// existing one, so every text, colour and font is set each time and nothing is left from the
// earlier state.
void frmInicial::quotaRow(QTreeWidgetItem* item, const qv::db::Recordset& rs)
{
    // The row's key is "#" plus the id, such as "#42". Fill_Quotas searches for that text, and
    // QuotaAbrir and QuotaRemover drop the first character to get 42 back.
    item->setData(0, Qt::UserRole, QStringLiteral("#") + rs.Value(QStringLiteral("quota_id")).toString());
    item->setText(0, modData::ListField(rs, QStringLiteral("ano"), 3));
    item->setText(1, modData::ListField(rs, QStringLiteral("mes"), 6));
    item->setText(2, modData::ListField(rs, QStringLiteral("tipo"), 3));
    item->setText(3, modData::ListField(rs, QStringLiteral("nome_union"), 3));
    item->setText(4, modData::ListField(rs, QStringLiteral("data"), 1));
    const QVariant r1 = rs.Value(QStringLiteral("rend1")), r2 = rs.Value(QStringLiteral("rend2"));
    qv::Currency base;
    // A null or empty part is skipped, so 100 and null give 100, and two nulls give zero.
    for (const QVariant& r : {r1, r2})
        if (!qv::IsEmptyOrNull(r))
            base += qv::MoneyOrZero(r);
    item->setText(5, qv::Format(QVariant::fromValue(base), QStringLiteral("€ #,##0.00;€ -#,##0.00")));
    item->setText(6, modData::ListField(rs, QStringLiteral("valor"), 4));
    item->setText(7, modData::ListField(rs, QStringLiteral("divida"), 4));
    for (int c : {5, 6, 7})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    const QVariant divida = rs.Value(QStringLiteral("divida"));
    // A quota is settled only when its debt is present and exactly zero; a null debt counts as
    // open.
    const bool settled = !qv::IsEmptyOrNull(divida) && qv::Currency::fromVariant(divida) == qv::Currency();
    const QColor colour = QApplication::palette().color(settled ? QPalette::Mid : QPalette::WindowText);
    item->setData(0, Qt::UserRole + 1, settled ? 1 : 2); // the small icon: 1 settled, 2 open
    item->setIcon(0, quotaIcon(settled ? 1 : 2));
    for (int c = 0; c < 8; ++c)
        item->setForeground(c, colour);
    // The debt of an open quota is bold. Passing !settled also takes the bold off when a refreshed
    // row has become settled.
    QFont f = item->font(7);
    f.setBold(!settled);
    item->setFont(7, f);
}

// Works in two ways. An id whose row is already listed refreshes that row alone; 0 or an unlisted
// id clears the list and reads it again with the filter and dates. Either way the row found is
// selected and scrolled into view.
void frmInicial::Fill_Quotas(qint32& quotaId)
{
    StandInCalls() << QStringLiteral("Fill_Quotas:%1").arg(quotaId);
    setMousePointer(11);
    auto findRow = [this](qint32 id) -> QTreeWidgetItem* {
        const QString key = QStringLiteral("#%1").arg(id);
        for (int i = 0; i < m_listView1->topLevelItemCount(); ++i)
            if (m_listView1->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
                return m_listView1->topLevelItem(i);
        return nullptr;
    };
    QTreeWidgetItem* row = quotaId != 0 ? findRow(quotaId) : nullptr;
    if (row) {
        // Only the id is passed here, not the type filter or the dates, so an edited quota keeps
        // its place in the list.
        auto rs = OpenQuotaListRow(m_c, quotaId);
        if (!rs) {
            setMousePointer(0);
            return report(QStringLiteral("Fill_Quotas"), qv::db::ErrCommand, m_c.LastErrorText());
        }
        if (!rs->EOF_())
            quotaRow(row, *rs);
    } else {
        m_listView1->clear();
        auto* filter = static_cast<QComboBox*>(control(QStringLiteral("FXQuota_Tipo_ID")));
        // With no type chosen a null QVariant is passed in place of a type. The list is already
        // cleared by now, so a failed read leaves it empty.
        auto rs = OpenQuotaList(m_c, Contacto_ID, static_cast<QDateEdit*>(control(QStringLiteral("FXDD_Data_Inicio")))->date(),
                                static_cast<QDateEdit*>(control(QStringLiteral("FXDD_Data_Fim")))->date(),
                                filter->currentIndex() >= 0 ? filter->currentData(modControls::ItemDataRole) : QVariant());
        if (!rs) {
            setMousePointer(0);
            return report(QStringLiteral("Fill_Quotas"), qv::db::ErrCommand, m_c.LastErrorText());
        }
        for (; !rs->EOF_(); rs->MoveNext())
            quotaRow(new QTreeWidgetItem(m_listView1), *rs);
        // The search is repeated because the rows are new. With 0 the first row is taken, but an
        // id that is still not found, for example a quota the filter or dates leave out, selects
        // nothing.
        row = quotaId != 0 ? findRow(quotaId) : nullptr;
        if (!row && quotaId == 0 && m_listView1->topLevelItemCount() > 0)
            row = m_listView1->topLevelItem(0);
    }
    if (row) {
        m_listView1->setCurrentItem(row);
        m_listView1->scrollToItem(row);
    }
    setMousePointer(0);
}

void frmInicial::Toolbar2_ButtonClick(const QString& key)
{
    setMousePointer(11);
    if (key == QLatin1String("criar")) {
        openQuota(0);
    } else if (key == QLatin1String("abrir")) {
        QuotaAbrir();
    } else if (key == QLatin1String("remover")) {
        QuotaRemover();
    } else if (key == QLatin1String("cobrancas")) {
        Toolbar1_ButtonClick(QStringLiteral("btCobranca"));
    }
    setMousePointer(0);
}

// An id of 0 comes from the "criar" button, which has no quota yet. The form's fields are set
// before Form_Load so that they are in place when it runs.
void frmInicial::openQuota(qint32 quotaId)
{
    auto* d = new dues::frmQuota(this);
    d->Main = this;
    d->Quota_ID = quotaId;
    d->Contacto_ID = Contacto_ID;
    d->Form_Load();
    d->show();
}

void frmInicial::QuotaAbrir()
{
    if (m_listView1->topLevelItemCount() == 0 || !m_listView1->currentItem())
        return;
    openQuota(m_listView1->currentItem()->data(0, Qt::UserRole).toString().mid(1).toInt());
}

void frmInicial::QuotaRemover()
{
    QTreeWidgetItem* row = m_listView1->currentItem();
    if (m_listView1->topLevelItemCount() == 0 || !row)
        return;
    if (qv::MsgBox(QStringLiteral("Deseja mesmo remover a quota selecionada?"), qv::Mb::YesNo | qv::Mb::Question, windowTitle())
        != qv::Mb::Yes)
        return;
    // The id is read from the row's key, and CheckQuotaRemoval then decides whether to stop, ask a
    // second question or go on.
    const qint32 id = row->data(0, Qt::UserRole).toString().mid(1).toInt();
    const dues::RemovalCheck check = dues::CheckQuotaRemoval(m_c, id);
    bool payments = false;
    switch (check.kind) {
    case dues::RemovalCheck::Nothing:
        return;
    case dues::RemovalCheck::Signed:
        qv::MsgBox(dues::Msg::RemoverAssinado(), qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
        return;
    case dues::RemovalCheck::Refused:
        qv::MsgBox(dues::Msg::PagamentosFinalizados(), qv::Mb::OkOnly | qv::Mb::Information, QStringLiteral("Associados"));
        return;
    case dues::RemovalCheck::AskPayments:
        if (qv::MsgBox(dues::Msg::PagamentosAbertos(), qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Associados")) != qv::Mb::Yes)
            return;
        // Reached only after a second Yes; RemoveQuota is told through this flag that the payments
        // question was asked and accepted.
        payments = true;
        break;
    case dues::RemovalCheck::Plain:
        break;
    }
    QString error;
    if (!dues::RemoveQuota(m_c, id, payments, &error)) {
        if (!error.isEmpty())
            report(QStringLiteral("QuotaRemover"), qv::db::ErrCommand, error);
        return;
    }
    // Deleting the item also takes it out of the tree. This comes after RemoveQuota has succeeded,
    // so a failed removal leaves the row in the list.
    delete row;
}

void frmInicial::mnModalidadesPropriedades_Click()
{
    if (m_listView2->topLevelItemCount() == 0 || !m_listView2->currentItem())
        return;
    auto* d = new dues::frmModalidade;
    d->Main = this;
    d->List = m_listView2;
    d->Contacto_ID = Contacto_ID;
    // This list's rows carry the same "#" plus id key as the quota rows, here with the event's id.
    d->Evento_ID = m_listView2->currentItem()->data(0, Qt::UserRole).toString().mid(1).toInt();
    d->Form_Load();
    d->show();
}

} // namespace qv::membership
