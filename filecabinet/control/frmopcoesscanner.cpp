/*
 * Builds a modal form from the scanner's option list, one widget per option, and hands back what
 * was changed. The constructor copies the options into m_options and files each widget in m_fields
 * under the option's name. On OK, accept() walks that same copy, reads each widget through
 * fieldValue() and passes differing values to the adapter. The copy is thus both the plan of the
 * form and the baseline for telling what changed.
 */
#include "frmopcoesscanner.h"

#include "archivestate.h"
#include "prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qv::archive {

FrmOpcoesScanner::FrmOpcoesScanner(ScannerAdapter& scanner, QWidget* parent)
    : QDialog(parent)
    , m_scanner(scanner)
    , m_options(scanner.Options())
{
    setObjectName(QStringLiteral("frmOpcoesScanner"));
    setWindowTitle(QStringLiteral("Opções do Scanner"));
    setModal(true);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    // Points at the layout of the newest group box; newGroup redirects it, so a row lands under
    // the heading that last came before it.
    QFormLayout* form = nullptr;
    const auto newGroup = [&](const QString& title) {
        auto* box = new QGroupBox(title.isEmpty() ? QStringLiteral("Geral") : title, content);
        form = new QFormLayout(box);
        contentLayout->addWidget(box);
    };
    for (const ScannerOption& o : m_options) {
        if (o.kind == ScannerOption::Kind::Group) {
            newGroup(o.title);
            continue;
        }
        // Options ahead of the first heading still need a layout, so an untitled group, shown as
        // "Geral", is opened for them.
        if (!form)
            newGroup(QString());
        QWidget* w = nullptr;
        if (o.kind == ScannerOption::Kind::Bool) {
            auto* c = new QCheckBox(content);
            c->setChecked(o.value.toBool());
            w = c;
        } else if (!o.choices.isEmpty()) {
            auto* c = new QComboBox(content);
            for (const QVariant& v : o.choices)
                c->addItem(v.toString(), v);
            // findData gives -1 for a value that is not among the choices, which would leave the
            // box blank; qMax turns that into 0, the first entry.
            c->setCurrentIndex(qMax(0, c->findData(o.value)));
            w = c;
        } else if (o.kind == ScannerOption::Kind::Int && o.maximum > o.minimum) {
            auto* s = new QSpinBox(content);
            // The range goes in before the value: a new spin box spans 0 to 99, so setting 300
            // first would cut it to 99.
            s->setRange(int(o.minimum), int(o.maximum));
            s->setSingleStep(o.step > 0 ? int(o.step) : 1);
            s->setValue(o.value.toInt());
            s->setSuffix(o.unit.isEmpty() ? QString() : QLatin1Char(' ') + o.unit);
            w = s;
        } else if (o.kind == ScannerOption::Kind::Fixed && o.maximum > o.minimum) {
            auto* s = new QDoubleSpinBox(content);
            s->setDecimals(2);
            s->setRange(o.minimum, o.maximum);
            s->setSingleStep(o.step > 0 ? o.step : 1);
            s->setValue(o.value.toDouble());
            s->setSuffix(o.unit.isEmpty() ? QString() : QLatin1Char(' ') + o.unit);
            w = s;
        } else {
            // Takes text options, and also numbers whose maximum is not above their minimum, for
            // which a spin box would have no usable range.
            w = new QLineEdit(o.value.toString(), content);
        }
        w->setObjectName(o.name);
        w->setToolTip(o.description);
        w->setEnabled(o.settable);
        form->addRow(o.title.isEmpty() ? o.name : o.title, w);
        m_fields.insert(o.name, w);
    }
    contentLayout->addStretch();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Command1"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &FrmOpcoesScanner::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(buttons);
    resize(460, 520);
}

// Tries the widget kinds the constructor creates. A new kind needs a branch here too, or its value
// comes back as an invalid QVariant. A combo box yields the stored choice, not its label.
QVariant FrmOpcoesScanner::fieldValue(const ScannerOption& o) const
{
    QWidget* w = m_fields.value(o.name);
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->isChecked();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentData();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->value();
    if (auto* s = qobject_cast<QDoubleSpinBox*>(w))
        return s->value();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return o.kind == ScannerOption::Kind::String ? QVariant(e->text()) : QVariant(e->text().toDouble());
    return QVariant();
}

void FrmOpcoesScanner::accept()
{
    // Only what the user changed goes to the device, in the device's order (one setting may change others).
    QStringList refused;
    for (const ScannerOption& o : m_options) {
        if (o.kind == ScannerOption::Kind::Group || !o.settable || !m_fields.contains(o.name))
            continue;
        const QVariant v = fieldValue(o);
        // Compared with the value copied when the dialog was built, not with what the device holds
        // now.
        if (v == o.value)
            continue;
        QString error;
        if (!m_scanner.SetOption(o.name, v, &error))
            refused << error;
    }
    // A refusal does not stop the loop: the other options are still tried, then one message lists
    // all refusals and the dialog closes as accepted.
    if (!refused.isEmpty())
        qv::MsgBox(refused.join(Br()), qv::Mb::Exclamation, windowTitle());
    QDialog::accept();
}

} // namespace qv::archive
