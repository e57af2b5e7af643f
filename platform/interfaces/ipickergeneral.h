#pragma once
/** @file Early-binding interface of the merge-field pickers' public class, "QvCampaignPicker.General"
 *  (e-mail templates) and "QvPeoplePicker.General" (letter templates): one interface, two programs.
 *  Members in their fixed order; over the bus the same members are called by name (CallByName), and
 *  bAssociados is a property (no argument reads it, one argument sets it).
 *
 *  How a client uses a picker:
 *    QObject* picker = qv::Components::CreateObject("QvCampaignPicker.General", &err); // starts the program
 *    qv::CallByName(picker, "bAssociados", {true});      // before every ShowForm
 *    qv::CallByName(picker, "ShowForm", {documentPath}); // "" for the letter picker
 *    delete picker;                                      // releases it: the program ends with its window
 *    qv::EndProgram("QvCampaignPicker.General");         // ends it now (buslifetime.h), as a closing wizard does */
#include <QObject>
#include <QString>

namespace qv {

class IPickerGeneral {
public:
    virtual ~IPickerGeneral() = default;
    /** 1. Creates the window object when there is none, gives it a non-empty Filename and the member
     *  flag, and shows it without waiting (loading it first when it is not loaded). */
    virtual void ShowForm(const QString& Filename = QString()) = 0;
    /** 2. Unloads the window and drops the window object; nothing without one. */
    virtual void UnloadForm() = 0;
    /** 3. The member flag (get): the member fields are listed when the window loads with it set. */
    virtual bool bAssociados() const = 0;
    /** 4. The member flag (let). */
    virtual void setbAssociados(bool value) = 0;
};

} // namespace qv

#define QvPickerGeneral_iid "org.quorvel.QvPicker.General/1"
Q_DECLARE_INTERFACE(qv::IPickerGeneral, QvPickerGeneral_iid)
