/*
 * Builds the small widgets the fund's dialogs have in common and moves values between them and
 * variants, record sets and outcomes. 1 January 1900 stands for no date: DatePicker starts there,
 * Delete goes back to it, PickerValue turns it into a null variant and LoadPicker turns null or
 * unreadable values into it. Rows carry "#" plus their id in the user role of column 0, written by
 * FillIncomeList and read back by SelectedKey and SelectedId.
 */
#include "fundui.h"
#include "datebox.h"
#include "connection.h"
#include "incomes.h"
#include "membershiplibrary.h"
#include "moddata.h"
#include "moderrors.h"
#include "modresize.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordrights.h"
#include "telloutcome.h"
#include "vbruntime.h"
#include <QAction>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership::fund {

namespace {

// For date pickers only: eventFilter casts the watched object to QDateTimeEdit without a check, so
// installing it on another kind of widget is undefined behaviour.
class DeleteEmpties : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Delete && (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
                static_cast<QDateTimeEdit*>(o)->setDateTime(QDateTime(EmptyDay(), QTime(0, 0)));
                // The key press stops here; passed on, the editor would also handle it as an edit
                // of its text.
                return true;
            }
        }
        return false;
    }
};

} // namespace

void Place(QWidget* w, const char* name, int left, int top, int width, int height)
{
    w->setObjectName(QLatin1String(name));
    ProportionalResize::SetGeometry(w, TwipsRect{left, top, width, height});
}

void HeaderBand(QWidget* owner, int width, QLabel** name, QLabel** number, const QString& nameText, const QString& numberText)
{
    auto* band = new QFrame(owner);
    Place(band, "Frame1", 0, 0, width, 960);
    // The selector matches the object name Place has just set, so the gradient stays off the child
    // labels; renaming the frame means changing both.
    band->setStyleSheet(QStringLiteral("#Frame1 { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #143460,stop:1 #2e5e96); }"));
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    *name = new QLabel(nameText.isEmpty() ? QStringLiteral("(Nome Completo do Associado)") : nameText, band);
    *number = new QLabel(numberText.isEmpty() ? QStringLiteral("(Nº Socio)") : numberText, band);
    for (QLabel* l : {*name, *number}) {
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    // The labels start 675 twips in and are 900 narrower than the band, which leaves 225 on the
    // right: a band of 9000 gives labels of 8100, ending at 8775.
    Place(*name, "FXNome_Union", 675, 240, width - 900, 255);
    Place(*number, "FXSocio_No", 675, 540, width - 900, 255);
}

QDateTimeEdit* DatePicker(QWidget* parent, const char* name)
{
    auto* d = qv::NewDateTimeBox(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // The empty date has to lie inside the picker's range, or Qt would move it to the nearest
    // allowed date and PickerValue would no longer read it as empty.
    d->setMinimumDate(EmptyDay());
    d->setCalendarPopup(true);
    d->setDateTime(QDateTime(EmptyDay(), QTime(0, 0)));
    d->installEventFilter(new DeleteEmpties(d));
    return d;
}

QVariant PickerValue(const QDateTimeEdit* d)
{
    // Only the date is compared, so any time on 1 January 1900 also reads as empty.
    return d->date() == EmptyDay() ? QVariant() : QVariant(d->dateTime());
}

void LoadPicker(QDateTimeEdit* d, const QVariant& v)
{
    QDateTime t;
    if (!qv::IsEmptyOrNull(v)) {
        // A plain date gets midnight; other types go through Qt's conversion first, and qv::ToDate
        // is tried only when that gives nothing valid.
        t = v.metaType().id() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
        if (!t.isValid() && qv::IsDate(v))
            t = qv::ToDate(v);
    }
    d->setDateTime(t.isValid() ? t : QDateTime(EmptyDay(), QTime(0, 0)));
}

QTreeWidget* ReportList(QWidget* parent, const char* name, const QList<std::tuple<QString, int, bool>>& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setRootIsDecorated(false);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->header()->setStretchLastSection(false); // a last column of amounts keeps its width, by its neighbours
    list->setColumnCount(int(columns.size()));
    QStringList captions;
    for (const auto& [caption, width, right] : columns)
        captions << caption;
    list->setHeaderLabels(captions);
    for (int i = 0; i < columns.size(); ++i) {
        // Twips become pixels at 15 to the pixel, so 1500 gives 100. The right flag aligns just
        // the caption here; FillIncomeList aligns its own cells.
        list->setColumnWidth(i, std::get<1>(columns[i]) / 15);
        if (std::get<2>(columns[i]))
            list->headerItem()->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    }
    return list;
}

QString SelectedKey(const QTreeWidget* list)
{
    const QTreeWidgetItem* item = list->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

qint32 SelectedId(const QTreeWidget* list)
{
    // Drops the "#" before converting: "#42" gives 42, and the empty key of no current item gives
    // 0.
    return SelectedKey(list).mid(1).toInt();
}

QToolBar* RecordToolbar(QWidget* parent, const char* name, const QStringList& keys)
{
    auto* bar = new QToolBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QHash<QString, QPair<QString, QString>> known{
        {QStringLiteral("adicionar"), {QStringLiteral("+"), QStringLiteral("Inserir novo registo")}},
        {QStringLiteral("abrir"), {QStringLiteral("…"), QStringLiteral("Abrir o registo selecionado")}},
        {QStringLiteral("remover"), {QStringLiteral("−"), QStringLiteral("Remover o registo selecionado")}}};
    for (const QString& key : keys.isEmpty() ? QStringList{QStringLiteral("adicionar"), QStringLiteral("abrir"), QStringLiteral("remover")} : keys) {
        // A key outside the table still gets an action, with empty text and tooltip, and
        // ToolbarButton finds it by its key.
        QAction* a = bar->addAction(known.value(key).first);
        a->setObjectName(key);
        a->setToolTip(known.value(key).second);
    }
    return bar;
}

QAction* ToolbarButton(const QToolBar* bar, const QString& key)
{
    for (QAction* a : bar->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

void FillIncomeList(QTreeWidget* list, qint32 contactId, const QString& window)
{
    // Cleared before the query, so a failed read leaves an empty list, not the rows of the member
    // shown before.
    list->clear();
    QString error;
    qv::db::RecordsetPtr rs = IncomeList(Db(), contactId, &error);
    if (!rs) {
        Report(window, QStringLiteral("Fill_Mutualidade"), error);
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto* item = new QTreeWidgetItem(list);
        item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(QStringLiteral("rend_id")).toString());
        item->setText(0, modData::ListField(rs, QStringLiteral("data"), 1));
        item->setText(1, modData::ListField(rs, QStringLiteral("rend1"), 4));
        item->setText(2, modData::ListField(rs, QStringLiteral("rend2"), 4));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void Report(const QString& window, const QString& procedure, const QString& description)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), window, procedure,
                                 {qv::db::ErrCommand, description});
}

bool MayChangeMember(qint32 contactId)
{
    if (CheckMemberRight(contactId, Operation::Change))
        return true;
    qv::MsgBox(ChangeRefused(), qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
    return false;
}

bool Tell(const Outcome& o, QWidget* window, const QString& procedure, const QString& title)
{
    // Only a failure is reported here, under the window's object name; done and refused outcomes
    // both go to TellOutcome, whose answer is returned.
    if (o.failed()) {
        Report(window->objectName(), procedure, o.message);
        return false;
    }
    return qv::TellOutcome(o, window->objectName(), procedure, title.isEmpty() ? QStringLiteral("Associados") : title,
                           window);
}

qv::db::Connection& Db()
{
    return LibraryConnection();
}

QDateTime ServerNow()
{
    const QVariant now = ::modCode::GetServerDate(Db());
    return qv::IsEmptyOrNull(now) ? QDateTime(EmptyDay(), QTime(0, 0)) : now.toDateTime();
}

} // namespace qv::membership::fund
