#pragma once
/** @file The user and group picker, under its class identity PickerClassId (and "QvSecurity.Picker"):
 *  member 1 ChooseUsers, member 2 ChooseGroups, each given the connection (a qv::db::Connection) and
 *  returning the chosen entries as texts of one leading character ("#") and the code ("&0007", "$0001");
 *  an empty list when nothing was chosen. Its window is a small modal list over tbUsers or tbGroups.
 *  PickCodes is how the editors call it; tests register a double under the class identity. */
#include <QDialog>
#include <QObject>
#include <QStringList>

class QListWidget;

namespace qv::security {

inline const QString PickerClassId = QStringLiteral("{DC02166D-3535-465C-A218-5425ECCC27FE}");

class UsersGroupsPicker : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QStringList ChooseUsers(QObject* Connection);
    Q_INVOKABLE QStringList ChooseGroups(QObject* Connection);
};

/** The picker's window: the rows of one table, several may be chosen. */
class FrmPickUsersGroups : public QDialog {
    Q_OBJECT
public:
    FrmPickUsersGroups(QObject* connection, bool users, QWidget* parent = nullptr);
    QStringList Chosen() const;
    QListWidget* List1 = nullptr;
};

/** Registers the picker unless a class is registered under its identity already. */
void RegisterPicker();
/** Creates the picker, calls its users (or groups) member with the shared connection and releases it;
 *  *error is set when it cannot be created or called. */
QStringList PickCodes(bool users, QString* error);

} // namespace qv::security
