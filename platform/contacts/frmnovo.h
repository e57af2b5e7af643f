#pragma once
/** @file frmNovo ("Novo Registo"): which kind of contact a new record is for: "Contacto Singular" (Option1,
 *  chosen when the dialog opens) or "Contacto Institucional" (Option2). A fixed tool window of 6150 x 3015
 *  twips, its controls at the places of the form (a band with a picture over the options' frame, the buttons
 *  bottom right), centred over its owner. "OK" (Command1) and "Cancelar" (Command2, also the close box) hide
 *  it; Cancelar tells which. Shared by the contact record, which asks it
 *  for "Novo", and the members library, where no command opens it (a new member is a person). */
#include "contactsexport.h"
#include <QDialog>
#include <optional>

class QPushButton;
class QRadioButton;

namespace qv::contacts {

class QV_CONTACTS_EXPORT frmNovo : public QDialog {
    Q_OBJECT
public:
    explicit frmNovo(QWidget* parent = nullptr);
    bool Cancelar = false;
    QRadioButton *Option1, *Option2;
    QPushButton *Command1, *Command2;

protected:
    void reject() override;
};

/** Shows frmNovo modally: nullopt when cancelled, else True for a person. */
QV_CONTACTS_EXPORT std::optional<bool> AskContactKind(QWidget* parent);

} // namespace qv::contacts
