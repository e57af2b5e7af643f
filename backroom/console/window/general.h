#pragma once
/** @file QvBackroom.General, the back office's public class: logs the library in, shows the console
 *  (after the policy check "#0003"), the e-mail and letter-mailing windows, starts the contact import, and
 *  runs the two windows for one contact. Late binding through the Q_INVOKABLE members; early binding
 *  through qv::IBackroomGeneral (members in their fixed order). */
#include "ibackroomgeneral.h"
#include "settingskey.h"
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qv::backroom {

class frmAdmin;

/** The fixed main section every Login reads. */
inline const QString MainSectionKey = qv::SettingsKey({qv::MainSettingsSection});

class General : public QObject, public qv::IBackroomGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::IBackroomGeneral)
public:
    explicit General(QObject* parent = nullptr);
    ~General() override;

    Q_INVOKABLE bool Login(QString& User, QString& Password) override;
    Q_INVOKABLE void Show() override;
    Q_INVOKABLE void ShowEmails() override;
    Q_INVOKABLE void ShowMailings() override;
    Q_INVOKABLE void ShowImportContactos() override;
    Q_INVOKABLE QString Mailing_Personalizado(qint32& Contacto_ID, QString& strView) override;
    Q_INVOKABLE QString Email_Personalizado(qint32& Contacto_ID, QString& strView) override;
    Q_INVOKABLE void ObjectShow(QObject* Caller, qint32 Flags) override;

    /** This instance's console (nullptr before first use or after it was closed). */
    frmAdmin* AdminForm() const;

private:
    frmAdmin* adminForm();
    bool allowed();
    QWidget* toolWindow(QPointer<QWidget>& slot, const QString& form, const char* procedure);
    QString personal(const QString& form, qint32 contactoId, const QString& view, const char* procedure);

    QPointer<frmAdmin> m_admin;
    QPointer<QWidget> m_emails, m_mailings, m_personalMailings, m_personalEmails;
};

} // namespace qv::backroom
