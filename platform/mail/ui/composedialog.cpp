/*
 * Lets the user edit a prepared message and send it, and installs that dialog as the process
 * composer. Compose() fills the dialog through setMessage() and blocks in exec(); the Send button
 * runs send(), which reads the fields back with message(), checks the addresses and hands the
 * result to transport(). Only a successful send reaches accept(), so Compose() returns true just
 * then and false after a cancel.
 */
#include "composedialog.h"
#include "mime.h"
#include "prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::mail {

namespace {

const QString kTitle = QStringLiteral("Enviar Email");

class DialogComposer : public Composer {
public:
    bool Compose(const Message& m) override
    {
        ComposeDialog dlg(QApplication::activeWindow());
        dlg.setMessage(m);
        return dlg.exec() == QDialog::Accepted;
    }
};

} // namespace

ComposeDialog::ComposeDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEnviarEmail"));
    setWindowTitle(kTitle);
    m_to = new QLineEdit(this);
    m_to->setObjectName(QStringLiteral("FXPara"));
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("FXAssunto"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("FXTexto"));
    m_attachments = new QListWidget(this);
    m_attachments->setObjectName(QStringLiteral("FXAnexos"));
    m_attachments->setMaximumHeight(70);
    m_receipt = new QCheckBox(QStringLiteral("Pedir recibo de leitura"), this);
    m_receipt->setObjectName(QStringLiteral("FXRecibo"));
    m_send = new QPushButton(QStringLiteral("&Enviar"), this);
    m_send->setObjectName(QStringLiteral("cmdEnviar"));
    // Enter in the recipient or subject field triggers this button; in the text editor it still
    // starts a new line.
    m_send->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    m_cancel->setObjectName(QStringLiteral("cmdCancelar"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Para:"), m_to);
    form->addRow(QStringLiteral("Assunto:"), m_subject);
    form->addRow(QStringLiteral("Anexos:"), m_attachments);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_receipt);
    buttons->addStretch();
    buttons->addWidget(m_send);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_text, 1);
    layout->addLayout(buttons);
    resize(560, 420);

    connect(m_send, &QPushButton::clicked, this, &ComposeDialog::send);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ComposeDialog::setMessage(const Message& m)
{
    m_message = m;
    m_to->setText(m.to);
    m_subject->setText(m.subject);
    // The text keeps its own line breaks; the editor shows them as lines.
    QString shown = m.text;
    // Pairs must shrink to one break before a lone \r becomes \n, or each pair would show as two
    // lines. For "\r\n\r\n" the first pass matches the "\n\r" in the middle and leaves "\r\n\n";
    // the second gives "\n\n", still two breaks.
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    m_text->setPlainText(shown);
    m_attachments->clear();
    for (int i = 0; i < m.attachments.size(); ++i)
        m_attachments->addItem(AttachmentName(m, i));
    m_receipt->setChecked(m.returnReceipt);
}

Message ComposeDialog::message() const
{
    // Starts from the stored message, so what the user cannot edit here, such as the attachments,
    // goes out as the caller gave it.
    Message m = m_message;
    m.to = m_to->text().trimmed();
    // Both sides are trimmed, so stray spaces around an unchanged address do not cost the message
    // its recipient name.
    if (m.to != m_message.to.trimmed())
        m.toName.clear(); // the name went with the address the caller gave
    m.subject = m_subject->text();
    m.text = m_text->toPlainText();
    m.returnReceipt = m_receipt->isChecked();
    return m;
}

void ComposeDialog::send()
{
    const Message m = message();
    const QStringList to = SplitAddresses(m.to);
    if (to.isEmpty()) {
        qv::MsgBox(QStringLiteral("Tem de indicar o endereço de email do destinatário."), qv::Mb::Information, kTitle);
        m_to->setFocus();
        return;
    }
    // One bad address stops the whole send before the transport is touched; the box names the
    // first one found.
    for (const QString& a : to) {
        if (!IsValidAddress(a)) {
            qv::MsgBox(InvalidAddressMessage() + QStringLiteral(" (") + a + u')', qv::Mb::Information, kTitle);
            m_to->setFocus();
            return;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Keeps a second click from starting another send should events be processed during Send().
    // This and the cursor are undone before the error box, so the user can correct the message and
    // try again.
    setEnabled(false);
    QString error;
    const bool ok = transport().Send(m, &error);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        qv::MsgBox(QStringLiteral("Não foi possível enviar a mensagem.\n\nErro: ") + error, qv::Mb::Critical, kTitle);
        return;
    }
    accept();
}

void InstallComposeDialog(SettingsReader reader)
{
    // Comes before the checks below, so the transport is installed even where the dialog is not.
    InstallSmtpTransport(std::move(reader));
    // Also true when no application object exists yet, so call this after creating the
    // QApplication.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return; // nobody could answer it: the composer that sends at once stays
    // Static because setComposer() is given its address, which has to stay valid after this
    // function returns.
    static DialogComposer composer;
    setComposer(&composer);
}

} // namespace qv::mail
