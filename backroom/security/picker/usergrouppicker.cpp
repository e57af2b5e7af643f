/*
 * Lets the user choose accounts or groups from a modal list and hands back their codes. Both entry
 * points go through choose, which builds the dialog, waits for it and reads the selection only
 * after OK. The dialog fills itself once, in its constructor, and keeps each row's code beside its
 * text for Chosen to collect.
 */
#include "usergrouppicker.h"
#include "components.h"
#include "connection.h"
#include "faultlog.h"
#include "pickerrows.h"
#include "userrowtext.h"
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace qv::security {

namespace {
QStringList choose(QObject* connection, bool users)
{
    // The dialog lives on the stack, so Chosen must be read before this returns; Cancel and the
    // close box both give an empty list.
    FrmPickUsersGroups f(connection, users);
    return f.exec() == QDialog::Accepted ? f.Chosen() : QStringList();
}
} // namespace

QStringList UserGroupPicker::PickUsers(QObject* connection) { return choose(connection, true); }
QStringList UserGroupPicker::PickGroups(QObject* connection) { return choose(connection, false); }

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
    // The buttons are connected before this point, so a caller's object that is not a Connection,
    // or null, still gets a window that closes, only with an empty list.
    auto* c = qobject_cast<qv::db::Connection*>(connection);
    if (!c)
        return;
    qv::db::RecordsetPtr rs = OpenPickerRows(*c, users);
    if (!rs) {
        // An empty list would say there is no one to choose.
        qv::ReportErrorText(objectName(), QStringLiteral("Form_Load"), c->LastErrorText());
        return;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QString code = rs->Value(QStringLiteral("code")).toString();
        const QString text = users ? UserRowText(rs->Value(QStringLiteral("descrit")), rs->Value(QStringLiteral("nome_union")))
                                   : rs->Value(QStringLiteral("descrit")).toString();
        // A row without a visible text shows its code: UserRowText gives " " for a user without
        // login, which trims to nothing.
        auto* item = new QListWidgetItem(text.trimmed().isEmpty() ? code : text, List1);
        item->setData(Qt::UserRole, code);
    }
}

QStringList FrmPickUsersGroups::Chosen() const
{
    QStringList out;
    // Walks the rows by index because selectedItems() does not promise the list's order.
    for (int i = 0; i < List1->count(); ++i)
        if (List1->item(i)->isSelected())
            out << QLatin1Char('#') + List1->item(i)->data(Qt::UserRole).toString();
    return out;
}

void RegisterUserGroupPicker()
{
    for (const QString& name : {qv::UserGroupPickerClassName, qv::UserGroupPickerClassId, PickerClassId})
        if (!qv::Components::RegisteredFactory(name))
            qv::Components::RegisterClass(name, [] { return new UserGroupPicker; });
}

} // namespace qv::security
