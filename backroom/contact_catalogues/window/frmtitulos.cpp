/*
 * Collects two texts and reports the choice through a flag instead of a dialog result. Both
 * buttons end in hide(), so the object and its boxes outlive the answer and the opener can still
 * read them.
 */
#include "frmtitulos.h"
#include "editorsupport.h"
#include <QCloseEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv::contactcat {

frmTitulos::frmTitulos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTitulos"));
    setWindowTitle(QStringLiteral("Títulos"));
    m_titulo = new QLineEdit(this);
    m_titulo->setObjectName(QStringLiteral("FXTitulo"));
    // The box itself enforces the length, so the opener gets at most 15 characters here and 50
    // from the mailing box.
    m_titulo->setMaxLength(15);
    m_mailing = new QLineEdit(this);
    m_mailing->setObjectName(QStringLiteral("FXTitulo_Mailing"));
    m_mailing->setMaxLength(50);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    auto* g = new QGridLayout(this);
    qv::catalogs::AddField(g, 0, QStringLiteral("Descrição:"), m_titulo, 2);
    qv::catalogs::AddField(g, 1, QStringLiteral("Mailing:"), m_mailing, 2);
    g->addWidget(ok, 2, 1);
    g->addWidget(cancel, 2, 2);
    connect(ok, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void frmTitulos::Command1_Click()
{
    // Set before hide(), because hiding ends a modal exec() and the opener may read the flag
    // straight after.
    m_cancelar = false;
    hide();
}

void frmTitulos::Command2_Click()
{
    m_cancelar = true;
    hide();
}

// Escape takes the same path through the reject() override.
void frmTitulos::closeEvent(QCloseEvent* e)
{
    // The opener reads the dialog after it hides; a close request only cancels.
    e->ignore();
    Command2_Click();
}

} // namespace qv::contactcat
