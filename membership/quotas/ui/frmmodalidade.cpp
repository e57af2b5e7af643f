/*
 * Edits one subscription held as a row of a tree that belongs to another window. The caller sets
 * Evento_ID and List and then calls Form_Load, which copies the row's stored values into the
 * controls. Paint switches between the subscribed and unsubscribed states, and OK writes the
 * values back to the row and flags Main as changed. Nothing is written to the database here.
 */
#include "frmmodalidade.h"
#include "datebox.h"
#include "connection.h"
#include "membershiplibrary.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modresize.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include "quotareads.h"
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace qv::membership::dues {

namespace {

// Stands for "no date", since a date picker cannot be blank. It is also the pickers' minimum, so
// no real date can lie below it.
const QDate kEmpty(1900, 1, 1);

// control() finds widgets by the name given here.
void place(QWidget* w, const char* name, int l, int t, int wd, int h)
{
    w->setObjectName(QLatin1String(name));
    ProportionalResize::SetGeometry(w, TwipsRect{l, t, wd, h});
}

// Gives 5 March 2024 as "05-03-2024", and the caller's substitute for kEmpty or an invalid date.
QString dayText(const QDate& d, const QString& empty)
{
    return d == kEmpty || !d.isValid() ? empty : d.toString(QStringLiteral("dd-MM-yyyy"));
}

} // namespace

// Recolours columns 1 to 3, which hold the two dates and the fee; column 0 with the tick box keeps
// its colour.
void ModalityRowColours(QTreeWidgetItem* item, bool active)
{
    const QColor c = QApplication::palette().color(active ? QPalette::ButtonText : QPalette::Dark);
    for (int col = 1; col <= 3; ++col)
        item->setForeground(col, c);
}

frmModalidade::frmModalidade(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Modalidade"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    place(this, "frmModalidade", 0, 0, 8205, 5325);
    setFixedSize(size());
    auto* band = new QFrame(this);
    place(band, "Frame1", -45, 0, 8745, 960);
    band->setStyleSheet(QStringLiteral("#Frame1 { background: #1f3f6f; }"));
    auto* title = new QLabel(QStringLiteral("Modalidade"), band);
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    title->setFont(f);
    title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    place(title, "FXLabel", 675, 405, 6000, 240);
    auto* frame2 = new QFrame(this);
    frame2->setFrameShape(QFrame::StyledPanel);
    place(frame2, "Frame2", -135, 890, 8790, 3795);
    m_activado = new QCheckBox(QStringLiteral("Subscrição desta modalidade."), frame2);
    place(m_activado, "FXActivado", 1260, 585, 5145, 330);
    place(new QLabel(QStringLiteral("Data Inscrição:"), frame2), "Label1", 2025, 1260, 1995, 240);
    place(new QLabel(QStringLiteral("Data Demissão:"), frame2), "Label2", 2025, 2002, 1995, 240);
    place(new QLabel(QStringLiteral("Taxa Adicional:"), frame2), "Label3", 2025, 2745, 1995, 240);
    // Both pickers get the same setup. The minimum must admit kEmpty, or an unset date could not
    // be shown, and the event filter provides the double-click fill.
    for (QDateEdit** d : {&m_inicio, &m_fim}) {
        *d = qv::NewDateBox(frame2);
        (*d)->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        (*d)->setMinimumDate(kEmpty);
        (*d)->setCalendarPopup(true);
        (*d)->installEventFilter(this);
    }
    place(m_inicio, "FXData_Inicio", 4050, 1215, 2220, 330);
    place(m_fim, "FXData_Fim", 4050, 1957, 2220, 330);
    m_taxa = new QLineEdit(frame2);
    m_taxa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(m_taxa, "FXTaxa", 4050, 2700, 2220, 330);
    modControls::AttachFormatting(m_taxa, 4);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    place(ok, "Command2", 4995, 4770, 1545, 465);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    place(cancel, "Command1", 6615, 4770, 1500, 465);
    connect(ok, &QPushButton::clicked, this, &frmModalidade::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmModalidade::Command1_Click);
    // clicked fires for the user only, not for setChecked(), which is why Form_Load calls Paint
    // itself.
    connect(m_activado, &QCheckBox::clicked, this, &frmModalidade::Paint);
}

QWidget* frmModalidade::control(const QString& name) const
{
    return findChild<QWidget*>(name);
}

// Finds the row by its key, "#12" for Evento_ID 12, among top-level items only. Returns null when
// the list is gone or no key matches, so callers must check.
QTreeWidgetItem* frmModalidade::row() const
{
    if (!List)
        return nullptr;
    const QString key = QStringLiteral("#%1").arg(Evento_ID);
    for (int i = 0; i < List->topLevelItemCount(); ++i)
        if (List->topLevelItem(i)->data(0, Qt::UserRole).toString() == key)
            return List->topLevelItem(i);
    return nullptr;
}

// Today by the server's clock, or kEmpty when the server gives no date.
QDate frmModalidade::serverDay() const
{
    const QVariant now = ::modCode::GetServerDate(LibraryConnection());
    return qv::IsEmptyOrNull(now) ? kEmpty : now.toDateTime().date();
}

void frmModalidade::Form_Load()
{
    if (Evento_ID != 0) {
        // In column 0, role UserRole + 4 holds the start date, + 5 the end date and + 6 the fee.
        // Command2_Click writes the same three, so both places must agree.
        if (QTreeWidgetItem* r = row()) {
            modControls::LoadControl(m_inicio, r->data(0, Qt::UserRole + 4).toString(), 0);
            modControls::LoadControl(m_fim, r->data(0, Qt::UserRole + 5).toString(), 0);
            const QString fee = r->data(0, Qt::UserRole + 6).toString();
            modControls::LoadControl(m_taxa, fee.trimmed().isEmpty() ? QVariant(0) : QVariant(fee), 4);
            m_activado->setChecked(r->checkState(0) == Qt::Checked);
        }
        Paint();
    }
    // Set last so that the Paint call above cannot put today's date into a subscribed row that was
    // stored without a start date.
    m_loaded = true;
}

// Applies the tick box to the other controls; it has nothing to do with paint events. Unticked,
// only the end date can be edited. Ticked, the start date and fee can be edited and the end date
// is locked.
void frmModalidade::Paint()
{
    if (!m_activado->isChecked()) {
        m_inicio->setEnabled(false);
        m_fim->setEnabled(true);
        m_taxa->setReadOnly(true);
        m_taxa->setStyleSheet(QStringLiteral("background: palette(button);"));
        return;
    }
    m_inicio->setEnabled(true);
    m_fim->setEnabled(false);
    // An active subscription has no end date. The old one is discarded, and clearing the tick
    // again does not bring it back.
    m_fim->setDate(kEmpty);
    m_taxa->setReadOnly(false);
    m_taxa->setStyleSheet(QStringLiteral("background: palette(base);"));
    if (m_loaded && isVisible() && m_inicio->date() == kEmpty)
        m_inicio->setDate(serverDay());
    const QString tag = modControls::Tag(m_taxa).trimmed();
    // Only a blank or "0" fee is replaced by the event's own value, so a fee such as 12.5
    // survives. A deliberate zero on a ticked subscription is therefore looked up again at each
    // call.
    if (Evento_ID != 0 && (tag == QLatin1String("0") || tag.isEmpty())) {
        if (const std::optional<QVariant> value = EventQuotaValue(LibraryConnection(), Evento_ID))
            modControls::LoadControl(m_taxa, *value, 4);
    }
}

bool frmModalidade::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        // The cast relies on the filter being installed on the two date pickers alone. A picker
        // that already holds a date is left as it is, and the event is passed on in either case.
        auto* d = static_cast<QDateEdit*>(watched);
        if (d->date() == kEmpty)
            d->setDate(serverDay());
    }
    return QWidget::eventFilter(watched, e);
}

// Copies the controls into the row, once as display text and once as raw data for the next
// Form_Load.
void frmModalidade::Command2_Click()
{
    if (QTreeWidgetItem* r = row()) {
        const QSignalBlocker quiet(List.data()); // a tick set here is not the user's: no date is asked
        const bool on = m_activado->isChecked();
        r->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        ModalityRowColours(r, on);
        // An unset date shows as "- - -" but is stored as an empty string, so the dashes are never
        // read back as a date.
        r->setText(1, dayText(m_inicio->date(), QStringLiteral("- - -")));
        r->setText(2, dayText(m_fim->date(), QStringLiteral("- - -")));
        r->setText(3, qv::Format(modControls::Tag(m_taxa), QStringLiteral("€ #,##0.00")));
        r->setData(0, Qt::UserRole + 4, dayText(m_inicio->date(), QString()));
        r->setData(0, Qt::UserRole + 5, dayText(m_fim->date(), QString()));
        // Keeps the unformatted fee, so reloading does not have to parse the currency text of
        // column 3.
        r->setData(0, Qt::UserRole + 6, modControls::Tag(m_taxa));
    }
    // Runs even when no row was found, so Main is marked as changed after every OK.
    if (Main) {
        Main->setProperty("prpEventos", true);
        Main->setProperty("prpAlteracoes", true);
    }
    close();
}

// Edits live only in the controls until OK, so closing is enough to drop them.
void frmModalidade::Command1_Click()
{
    close();
}

} // namespace qv::membership::dues
