/*
 * Asks how a file is to be removed and only records the answer; the removal itself is left to the
 * caller. OK passes through command1Click(), which insists on a choice, while every way of
 * cancelling ends in reject(), which sets Cancelar.
 */
#include "frmremover.h"

#include "formparts.h"
#include "prompter.h"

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
    // HeaderBand fills in Label1 through the pointer, so the label can only be named after this
    // call.
    QWidget* band = HeaderBand(this, QStringLiteral("Deseja remover o ficheiro definitivamente?"), QString(), &Label1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Neither option starts checked, so the user has to choose; sharing one parent makes the two
    // buttons exclude each other.
    Option1 = Named(new QRadioButton(QStringLiteral("Remover a ligação ao ficheiro, não eliminar o ficheiro do disco."), this),
                    "Option1");
    Option2 = Named(new QRadioButton(QStringLiteral("Remover o ficheiro e a ligação definitivamente."), this), "Option2");
    Command1 = Button(QStringLiteral("&OK"), "Command1", this);
    Command2 = Button(QStringLiteral("Cancelar"), "Command2", this);
    connect(Command1, &QPushButton::clicked, this, &FrmRemover::command1Click);
    connect(Command2, &QPushButton::clicked, this, &FrmRemover::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 4, 12, 0);
    body->addWidget(Option1);
    body->addWidget(Option2);
    body->addLayout(ButtonRow({Command1, Command2}));
    layout->addLayout(body);
    FixSizeToLayout(this);
}

void FrmRemover::command1Click()
{
    if (!Option1->isChecked() && !Option2->isChecked()) {
        qv::MsgBox(QStringLiteral("Selecione uma das opções indicadas."), qv::Mb::Information, windowTitle());
        return;
    }
    accept();
}

// Cancelar is not set back to false here, so a dialog that is shown again after a cancel still
// reads as cancelled.
void FrmRemover::reject()
{
    // "Cancelar", Escape and the close box.
    Cancelar = true;
    QDialog::reject();
}

} // namespace qv::archive
