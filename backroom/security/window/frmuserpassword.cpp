#include "frmuserpassword.h"
#include "editorlist.h"
#include "prompter.h"
#include "securitystore.h"
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::security {

namespace {
QLineEdit* passwordBox(const char* name, QWidget* parent)
{
    auto* t = new QLineEdit(parent);
    t->setObjectName(QLatin1String(name));
    t->setEchoMode(QLineEdit::Password);
    return t;
}
} // namespace

FrmUserPassword::FrmUserPassword(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmUserPassword"));
    setWindowTitle(QStringLiteral("Alteração da Palavra-Chave"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* top = new QVBoxLayout(this);
    auto* who = new QHBoxLayout;
    who->addWidget(new QLabel(QStringLiteral("Login:"), this));
    FXLogin = new QLabel(this);
    FXLogin->setObjectName(QStringLiteral("FXLogin"));
    who->addWidget(FXLogin, 1);
    top->addLayout(who);
    auto* frame = new QGroupBox(QStringLiteral("Definição da Palavra-Passe:"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(frame);
    Text1 = passwordBox("Text1", frame);
    Text2 = passwordBox("Text2", frame);
    Text3 = passwordBox("Text3", frame);
    form->addRow(QStringLiteral("Antiga Palavra-Passe:"), Text1);
    form->addRow(QStringLiteral("Nova Palavra-Passe:"), Text2);
    form->addRow(QStringLiteral("Confirmar Nova:"), Text3);
    top->addWidget(frame);
    top->addLayout(ButtonRow(this, QStringLiteral("&Confirmar"), &Command1, &Command2));
    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command2);
    connect(Command1, &QPushButton::clicked, this, &FrmUserPassword::confirm);
    connect(Command2, &QPushButton::clicked, this, [this] {
        Cancelar = true;
        hide();
    });
}

void FrmUserPassword::confirm()
{
    if (Text3->text() != Text2->text()) {
        qv::MsgBox(QStringLiteral("A nova palavra-passe e a confirmação da mesma não coincidem."), qv::Mb::Information, windowTitle());
        return;
    }
    // No login is left with an empty password.
    if (Text2->text().isEmpty()) {
        qv::MsgBox(Msg::PasswordEmpty, qv::Mb::Information, windowTitle());
        Text2->setFocus();
        return;
    }
    Cancelar = false;
    hide();
}

void FrmUserPassword::closeEvent(QCloseEvent* e)
{
    // The close box cancels: the caller must not act on entries never compared.
    if (isVisible()) {
        e->ignore();
        Cancelar = true;
        hide();
    }
}

} // namespace qv::security
