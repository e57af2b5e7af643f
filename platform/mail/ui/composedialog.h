#pragma once
/** @file Our compose dialog: the user checks or changes the recipient, subject and text of a message a
 *  window prepared, sees its attachments, and sends it (through transport()) or drops it. */
#include "compose.h"
#include "smtptransport.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace qv::mail {

class ComposeDialog : public QDialog {
    Q_OBJECT
public:
    explicit ComposeDialog(QWidget* parent = nullptr);
    void setMessage(const Message& m);
    /** The message as the dialog holds it now. */
    Message message() const;
    /** Checks the recipients, sends through transport() and closes on success; on failure tells the
     *  user why (prompter) and stays open. */
    void send();

private:
    Message m_message;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_text = nullptr;
    QListWidget* m_attachments = nullptr;
    QCheckBox* m_receipt = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
};

/** Installs the compose dialog as the process composer (where a user can answer it: not offscreen or
 *  minimal, as the Qt prompter) and the SMTP transport reading the Email key with reader. */
void InstallComposeDialog(SettingsReader reader = {});

} // namespace qv::mail
