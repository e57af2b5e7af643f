#pragma once
/** @file Early-binding interface of the user and group picker, the component that the menu access editor
 *  and the security editors create anew, by class identity, for each pick. */
#include <QObject>
#include <QString>
#include <QStringList>

namespace qv {

/** The class identity the callers create it by, and the readable name it is registered under too. */
inline const QString UserGroupPickerClassId = QStringLiteral("{3DDA135A-2B2F-475F-9E96-3EC1E7735AC7}");
inline const QString UserGroupPickerClassName = QStringLiteral("QvUserPicker.General");

/** Members in this order; late-bound callers use their names. Each returns, when the user closes the
 *  picker, one text per chosen user or group in the picker's order: one leading character followed by the
 *  code ("&nnnn" or "$nnnn"); empty when nothing was chosen. The connection is the caller's open
 *  database connection (a qv::db::Connection). */
class IUserGroupPicker {
public:
    virtual ~IUserGroupPicker() = default;
    /** 1. Lets the user choose users. */
    virtual QStringList PickUsers(QObject* connection) = 0;
    /** 2. Lets the user choose groups. */
    virtual QStringList PickGroups(QObject* connection) = 0;
};

} // namespace qv

#define QvUserGroupPicker_iid "org.quorvel.QvUserPicker.General/1"
Q_DECLARE_INTERFACE(qv::IUserGroupPicker, QvUserGroupPicker_iid)
