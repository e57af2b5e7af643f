#include "frmnovo.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::contacts {

frmNovo::frmNovo(QWidget* parent) : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmNovo"));
    setWindowTitle(QStringLiteral("Novo Registo"));
    setModal(true);
    auto* v = new QVBoxLayout(this);
    auto* band = new QLabel(QStringLiteral("Escolha o tipo do novo contacto."), this);
    band->setObjectName(QStringLiteral("Label1"));
    band->setMinimumHeight(975 / 15);
    band->setAutoFillBackground(true);
    band->setBackgroundRole(QPalette::Base);
    v->addWidget(band);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fv = new QVBoxLayout(frame);
    Option1 = new QRadioButton(QStringLiteral("Contacto Singular"), frame);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Contacto Institucional"), frame);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option1->setChecked(true);
    fv->addWidget(Option1);
    fv->addWidget(Option2);
    v->addWidget(frame);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    h->addWidget(Command1);
    h->addWidget(Command2);
    v->addLayout(h);
    connect(Command1, &QPushButton::clicked, this, [this] {
        Cancelar = false;
        hide();
        done(Accepted);
    });
    connect(Command2, &QPushButton::clicked, this, &frmNovo::reject);
    Option1->setFocus();
}

void frmNovo::reject()
{
    Cancelar = true;
    QDialog::reject();
}

std::optional<bool> AskContactKind(QWidget* parent)
{
    frmNovo dlg(parent);
    dlg.exec();
    if (dlg.Cancelar)
        return std::nullopt;
    return !dlg.Option2->isChecked();
}

} // namespace qv::contacts
