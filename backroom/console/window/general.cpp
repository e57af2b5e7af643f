/*
 * Gives callers one object that logs in to the back office and opens its windows. Login fills the
 * shared BackroomSession and opens the shared SQL connection; the console's policy check reads its
 * user from that session, and the two per-contact calls return empty until LoggedIn is set, so
 * Login has to come first. Windows are held through QPointer, which turns null when a window is
 * deleted, and the next request then builds a new one. Reusable windows come from adminForm() or
 * toolWindow(), while per-contact windows are made afresh and waited on in personal().
 */
#include "general.h"
#include "backroomforms.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "frmadmin.h"
#include "modcheckpermissions.h"
#include "modlogin.h"
#include "modparentsform.h"
#include "prompter.h"
#include <QEventLoop>
#include <QTimer>

namespace qv::backroom {

using qv::console::BackroomSession;

namespace {
const QString EmailsForm = QStringLiteral("frmEmailsContactos");
const QString MailingsForm = QStringLiteral("frmMaillings");

void report(const char* procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("General"), QString::fromLatin1(procedure), description);
}
} // namespace

General::General(QObject* parent) : QObject(parent) {}

General::~General() = default;

frmAdmin* General::AdminForm() const { return m_admin.data(); }

// m_admin is null before first use and again after the window is deleted; both cases build and
// load a new console. Showing it is left to the caller, which lets Login preload it.
frmAdmin* General::adminForm()
{
    if (!m_admin) {
        m_admin = new frmAdmin;
        m_admin->Load();
    }
    return m_admin;
}

bool General::Login(QString& User, QString& Password)
{
    BackroomSession& s = BackroomSession::instance();
    qv::db::Connection& c = Data::SqlServer();
    // Both conditions must hold to skip the work: if the connection has closed, the whole login
    // runs again even with LoggedIn set. On this short path User and Password are not looked at.
    if (c.State() == 1 && s.LoggedIn)
        return true;
    modLogin::LoginValues values;
    if (!modLogin::ReadLoginValues(MainSectionKey, &values))
        return false; // a missing value: false, silently
    if (!modLogin::ProveUser(values, User, Password))
        return false; // refused credentials: false, silently
    s.CurrentUser = User;
    s.CurrentPassword = Password;
    if (c.State() != 1 && !modLogin::OpenApplication(c, values)) {
        report("Login", c.LastErrorText());
        return false;
    }
    // Load the instance's windows without showing them; the e-mail and mailing windows only where their
    // subsystems have registered them.
    adminForm();
    if (!m_emails && BackroomForms::IsRegistered(EmailsForm))
        m_emails = BackroomForms::Create(EmailsForm);
    if (!m_mailings && BackroomForms::IsRegistered(MailingsForm))
        m_mailings = BackroomForms::Create(MailingsForm);
    // Set last, so the early returns above never mark the session as logged in.
    s.LoggedIn = true;
    return true;
}

bool General::allowed()
{
    if (modCheckPermissions::CheckSecurityPolicy(Data::SqlServer(), BackroomSession::instance().CurrentUser, QStringLiteral("#0003")))
        return true;
    qv::MsgBox(QStringLiteral("Não tem permissões para abrir as Ferramentas Administrativas, contacte o administrador do sistema "
                              "para que este lhe estabeleça as permissões necessárias."),
               qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
    return false;
}

void General::Show()
{
    if (!allowed())
        return;
    frmAdmin* f = adminForm();
    f->show();
    f->raise();
}

void General::ObjectShow(QObject* Caller, qint32 Flags)
{
    Q_UNUSED(Flags);
    if (!allowed())
        return;
    modParentsForm::UnloadDeletions();
    frmAdmin* f = adminForm();
    frmMainChilds* host = modParentsForm::GetNewParent(Caller);
    f->setFrmParent(host);
    modParentsForm::ShowOwned(f, host);
    f->raise();
}

// A window preloaded by Login has not been shown, carries no qvShownOnce and is kept. One that was
// shown and then closed is hidden with the flag set: deleting it nulls slot, which leads into
// Create below. Null comes back only after the failure has been reported.
QWidget* General::toolWindow(QPointer<QWidget>& slot, const QString& form, const char* procedure)
{
    // A window the user closed loads again, its start-up with it; one still shown is shown again.
    if (slot && !slot->isVisible() && slot->property("qvShownOnce").toBool())
        delete slot.data();
    if (!slot) {
        QString error;
        slot = BackroomForms::Create(form, &error);
        if (!slot) {
            report(procedure, error);
            return nullptr;
        }
    }
    return slot;
}

void General::ShowEmails()
{
    if (QWidget* w = toolWindow(m_emails, EmailsForm, "ShowEmails")) {
        w->setProperty("qvShownOnce", true);
        w->show();
        w->raise();
    }
}

void General::ShowMailings()
{
    if (QWidget* w = toolWindow(m_mailings, MailingsForm, "ShowMailings")) {
        w->setProperty("qvShownOnce", true);
        w->show();
        w->raise();
    }
}

// Works through the console's own menu handler, so the console is loaded if needed but not shown
// here.
void General::ShowImportContactos()
{
    adminForm()->mnImportarDadosContactos_Click();
}

QString General::personal(const QString& form, qint32 contactoId, const QString& view, const char* procedure)
{
    QString error;
    QPointer<QWidget> w = BackroomForms::Create(form, &error);
    // Each call makes a new window and drops the previous one's reference.
    (form == MailingsForm ? m_personalMailings : m_personalEmails) = w;
    if (!w) {
        report(procedure, error);
        return QString();
    }
    w->setProperty("Contacto_ID", contactoId);
    w->setProperty("strView", view);
    // Closing deletes the window and turns w null, which is why the timer tests w before calling
    // isVisible().
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    // Modal: wait until the window is closed (or hidden).
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(20);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!w || !w->isVisible())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return QString();
}

QString General::Mailing_Personalizado(qint32& Contacto_ID, QString& strView)
{
    BackroomSession& s = BackroomSession::instance();
    if (!s.LoggedIn)
        return QString();
    personal(MailingsForm, Contacto_ID, strView, "Mailing_Personalizado");
    const QString document = s.LastPersonalisedDocument;
    // Cleared once read, so a later call does not hand out this document again.
    s.LastPersonalisedDocument.clear();
    return document;
}

QString General::Email_Personalizado(qint32& Contacto_ID, QString& strView)
{
    if (!BackroomSession::instance().LoggedIn)
        return QString();
    personal(EmailsForm, Contacto_ID, strView, "Email_Personalizado");
    return QString();
}

} // namespace qv::backroom
