/*
 * Provides simple components that the console can create by class name, and registers them
 * together with the import wizard. The insurance one opens nothing: its members append a line to
 * one list shared by all instances, which can be read back afterwards. The company one turns both
 * of its entry points into a single read-only window, filled from the contact's row through the
 * shared SQL connection.
 */
#include "standins.h"
#include "components.h"
#include "consolemenus.h"
#include "dataenv.h"
#include "faultlog.h"
#include "importwizard.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordset.h"
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace qv::backroom {

void RegisterStandIns()
{
    qv::Components::RegisterClass(qv::console::InsureClass, [] { return new InsureStandIn; });
    qv::Components::RegisterClass(qv::console::CompanyRecordClass, [] { return new CompanyRecordStandIn; });
    qv::imports::RegisterImportWizard();
}

// ------------------------------------------------------------------ QvInsure.General

QStringList& InsureStandIn::Calls()
{
    static QStringList calls;
    return calls;
}

// Accepts any credentials; user "ana" is recorded as "Login:ana", and the password is left out of
// the list.
bool InsureStandIn::Login(QString& User, QString& Password)
{
    Q_UNUSED(Password);
    Calls() << QStringLiteral("Login:") + User;
    return true;
}

// A null caller still leaves an entry, with nothing after the colon, such as "CallFechoAno:".
void InsureStandIn::record(const char* member, QObject* caller)
{
    Calls() << QString::fromLatin1(member) + QLatin1Char(':') + (caller ? caller->objectName() : QString());
}

// ------------------------------------------------------------------ company record

QPointer<QWidget>& CompanyRecordStandIn::LastWindow()
{
    static QPointer<QWidget> w;
    return w;
}

bool CompanyRecordStandIn::Login(QString& User, QString& Password)
{
    Q_UNUSED(User);
    Q_UNUSED(Password);
    return true;
}

void CompanyRecordStandIn::Registo(QVariant& Rs, QVariant& Key, QString& Table, QString& Where, QObject* Caller)
{
    Q_UNUSED(Rs);
    Q_UNUSED(Table);
    Q_UNUSED(Where);
    Q_UNUSED(Caller);
    show(Key);
}

// ContactoId, not Key, picks the contact: 0 opens blank fields, any other id is looked up as in
// Registo.
void CompanyRecordStandIn::NovoRegisto(QString& Table, QVariant& Key, qint32& ContactoId, QObject* Caller)
{
    Q_UNUSED(Table);
    Q_UNUSED(Key);
    Q_UNUSED(Caller);
    show(ContactoId);
}

void CompanyRecordStandIn::show(const QVariant& contactoId)
{
    auto* w = new QWidget;
    w->setObjectName(QStringLiteral("frmEmpresa"));
    w->setWindowTitle(QStringLiteral("Definições da Empresa"));
    w->setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout(w);
    const auto field = [&](const char* name, const QString& label, const QVariant& value) {
        auto* e = new QLineEdit(qv::IsEmptyOrNull(value) ? QString() : value.toString(), w);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        form->addRow(label, e);
    };
    QVariant name, nif, key;
    // Text that is not a number converts to 0, so it skips the query just as an empty key does.
    if (!qv::IsEmptyOrNull(contactoId) && contactoId.toLongLong() != 0) {
        qv::db::RecordsetPtr rs = Data::SqlServer().OpenRecordset(
            QStringLiteral("SELECT nome_union, no_contribuinte, chave FROM tbContactos WHERE contacto_id = ?"), {contactoId.toLongLong()});
        // An id without a row leaves the three values null and the fields blank, with no report.
        // Only a failed query is reported, and the window opens in that case too.
        if (rs && !rs->AtEnd()) {
            name = rs->Value(QStringLiteral("nome_union"));
            nif = rs->Value(QStringLiteral("no_contribuinte"));
            key = rs->Value(QStringLiteral("chave"));
        } else if (!rs) {
            qv::ReportErrorText(QStringLiteral("frmEmpresa"), QStringLiteral("Registo"), Data::SqlServer().LastErrorText());
        }
    }
    field("FXNome", QStringLiteral("Nome:"), name);
    field("FXNo_Contribuinte", QStringLiteral("Nº Contribuinte:"), nif);
    field("FXChave", QStringLiteral("Chave:"), key);
    setParent(w); // the component lives as long as its window
    // Turns null by itself once the window is closed, because WA_DeleteOnClose deletes it.
    LastWindow() = w;
    w->show();
}

} // namespace qv::backroom
