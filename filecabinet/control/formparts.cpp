/*
 * Sizes a dialog before its native window exists, delays loading until it is shown, and builds
 * widgets for the forms' layouts. The first setVisible(true) calls FixSizeToLayout; showEvent then
 * calls Form_Load. Whatever Form_Load reads must therefore be set between construction and
 * showing.
 */
#include "formparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::archive {

LoadedDialog::LoadedDialog(QWidget* parent, const char* name, const QString& caption)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(caption);
    setModal(true);
}

void LoadedDialog::setVisible(bool visible)
{
    // The attribute is set once the native window is created, so the size is fixed on the first
    // showing only.
    if (visible && !testAttribute(Qt::WA_WState_Created))
        FixSizeToLayout(this);
    QDialog::setVisible(visible);
}

void FixSizeToLayout(QDialog* dialog)
{
    if (QLayout* layout = dialog->layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->activate();
    }
}

void LoadedDialog::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        // Set before Form_Load runs, so another show event arriving meanwhile does not load twice.
        m_loaded = true;
        Form_Load();
    }
}

QWidget* HeaderBand(QWidget* parent, const QString& title, const QString& hint, QLabel** titleLabel)
{
    auto* band = new QWidget(parent);
    // A plain child widget does not paint its palette's Window colour without this.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    auto* layout = new QVBoxLayout(band);
    auto* label = new QLabel(title, band);
    label->setWordWrap(true);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    if (!hint.isEmpty()) {
        auto* grey = new QLabel(hint, band);
        grey->setWordWrap(true);
        grey->setStyleSheet(QStringLiteral("color: grey"));
        layout->addWidget(grey);
    }
    if (titleLabel)
        *titleLabel = label;
    return band;
}

QPushButton* Button(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = Named(new QPushButton(caption, parent), name);
    // Push buttons in a QDialog are auto-default, so Enter in a text box could otherwise click
    // one.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    // Created without a parent; the caller must add it to a layout, which then owns it.
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace qv::archive
