#include "frmremover.h"

#include "prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace qv::archive {

FrmRemover::FrmRemover(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRemover"));
    setWindowTitle(QStringLiteral("Remover Ficheiro"));
    setModal(true);

    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    Label1 = new QLabel(QStringLiteral("Deseja remover o ficheiro definitivamente?"), band);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    auto* bandLayout = new QVBoxLayout(band);
    bandLayout->addWidget(Label1);

    Option1 = new QRadioButton(QStringLiteral("Remover a ligação ao ficheiro, não eliminar o ficheiro do disco."), this);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option2 = new QRadioButton(QStringLiteral("Remover o ficheiro e a ligação definitivamente."), this);
    Option2->setObjectName(QStringLiteral("Option2"));
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    connect(Command1, &QPushButton::clicked, this, &FrmRemover::command1Click);
    connect(Command2, &QPushButton::clicked, this, &FrmRemover::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    body->addWidget(Option1);
    body->addWidget(Option2);
    body->addLayout(buttons);
    layout->addLayout(body);
}

void FrmRemover::command1Click()
{
    if (!Option1->isChecked() && !Option2->isChecked()) {
        qv::MsgBox(QStringLiteral("Selecione uma das opções indicadas."), qv::Mb::Information, windowTitle());
        return;
    }
    accept();
}

void FrmRemover::reject()
{
    // "Cancelar", Escape and the close box.
    Cancelar = true;
    QDialog::reject();
}

} // namespace qv::archive
