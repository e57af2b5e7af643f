#include "securitypicker.h"
#include "components.h"
#include "connection.h"
#include "dataenv.h"
#include "securitystore.h"
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>
#include <memory>

namespace qv::security {

namespace {
QStringList choose(QObject* connection, bool users)
{
    FrmPickUsersGroups f(connection, users);
    return f.exec() == QDialog::Accepted ? f.Chosen() : QStringList();
}
} // namespace

QStringList UsersGroupsPicker::ChooseUsers(QObject* Connection) { return choose(Connection, true); }
QStringList UsersGroupsPicker::ChooseGroups(QObject* Connection) { return choose(Connection, false); }

FrmPickUsersGroups::FrmPickUsersGroups(QObject* connection, bool users, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPickUsersGroups"));
    setWindowTitle(users ? QStringLiteral("Escolher Utilizadores") : QStringLiteral("Escolher Grupos"));
    auto* top = new QVBoxLayout(this);
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    top->addWidget(List1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* c = qobject_cast<qv::db::Connection*>(connection);
    if (!c)
        return;
    qv::db::RecordsetPtr rs = c->OpenRecordset(
        users ? QStringLiteral("SELECT tbUsers.code, tbUsers.descrit, tbContactos.nome_union FROM tbUsers LEFT JOIN tbContactos "
                               "ON tbUsers.contacto_id = tbContactos.contacto_id ORDER BY tbUsers.descrit")
              : QStringLiteral("SELECT code, descrit FROM tbGroups ORDER BY descrit"));
    for (; rs && !rs->AtEnd(); rs->MoveNext()) {
        const QString code = rs->Value(QStringLiteral("code")).toString();
        const QString text = users ? UserRowText(rs->Value(QStringLiteral("descrit")), rs->Value(QStringLiteral("nome_union")))
                                   : rs->Value(QStringLiteral("descrit")).toString();
        auto* item = new QListWidgetItem(text.trimmed().isEmpty() ? code : text, List1);
        item->setData(Qt::UserRole, code);
    }
}

QStringList FrmPickUsersGroups::Chosen() const
{
    QStringList out;
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected())
            out << QLatin1Char('#') + List1->item(i)->data(Qt::UserRole).toString();
    return out;
}

void RegisterPicker()
{
    for (const QString& name : {PickerClassId, QStringLiteral("QvSecurity.Picker")})
        if (!qv::Components::RegisteredFactory(name))
            qv::Components::RegisterClass(name, [] { return new UsersGroupsPicker; });
}

QStringList PickCodes(bool users, QString* error)
{
    qv::ComponentError err;
    std::unique_ptr<QObject> picker(qv::Components::CreateObject(PickerClassId, &err));
    if (!picker) {
        *error = err.description;
        return {};
    }
    QVariantList args{QVariant::fromValue<QObject*>(&Data::SqlServer())};
    QVariant result;
    const qv::ComponentError e = qv::CallByName(picker.get(), users ? QStringLiteral("ChooseUsers") : QStringLiteral("ChooseGroups"), args, &result);
    if (e.number != 0) {
        *error = e.description;
        return {};
    }
    return result.toStringList();
}

} // namespace qv::security
