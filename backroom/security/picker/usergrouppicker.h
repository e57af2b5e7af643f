#pragma once
/** @file The user and group picker (qv::IUserGroupPicker): PickUsers / PickGroups, each given the caller's
 *  connection (a qv::db::Connection), show a small modal list of tbUsers or tbGroups (several rows may be
 *  chosen) and answer, in the list's order, "#" + the code of each chosen row ("#&0007", "#$0001"); an empty
 *  list when nothing was chosen or the picker was cancelled. One class serves every caller: it is
 *  registered under "QvUserPicker.General" and under both identities callers create it by. */
#include "iusergrouppicker.h"
#include <QDialog>
#include <QObject>
#include <QStringList>

class QListWidget;

namespace qv::security {

/** The identity the security editors create the picker by. */
inline const QString PickerClassId = QStringLiteral("{DC02166D-3535-465C-A218-5425ECCC27FE}");

class UserGroupPicker : public QObject, public qv::IUserGroupPicker {
    Q_OBJECT
    Q_INTERFACES(qv::IUserGroupPicker)
public:
    Q_INVOKABLE QStringList PickUsers(QObject* connection) override;
    Q_INVOKABLE QStringList PickGroups(QObject* connection) override;
};

/** The picker's window (objectName "frmPickUsersGroups", the list "List1"). */
class FrmPickUsersGroups : public QDialog {
    Q_OBJECT
public:
    FrmPickUsersGroups(QObject* connection, bool users, QWidget* parent = nullptr);
    QStringList Chosen() const;
    QListWidget* List1 = nullptr;
};

/** Registers the picker under qv::UserGroupPickerClassName, qv::UserGroupPickerClassId and PickerClassId,
 *  each unless a class (a test double) is registered there already. Each deliverable that uses the picker
 *  calls it when it loads. */
void RegisterUserGroupPicker();

} // namespace qv::security
