#pragma once
/** @file The registry of back-office windows, by form name ("frmIVA", "frmImportacaoContactos", ...).
 *  The console creates every window of another subsystem through it: dedicated editors, tool windows and
 *  import windows. Each later issue registers its windows once (at plugin load, or in a test):
 *      qv::backroom::BackroomForms::Register("frmIVA", [] { return new FrmIVA; });
 *  The console sets the window's public values with QObject::setProperty (declare them as Q_PROPERTY:
 *  Main, Rsf, File_Defs, Ficheiro, strView, Contacto_ID, IVA_ID, ...) before it shows the window.
 *  A form that is not registered cannot be created: the caller reports it under the error convention. */
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace qv::backroom {

using FormFactory = std::function<QWidget*()>;

class BackroomForms {
public:
    /** Adds or replaces the factory of a form name (compared without case). */
    static void Register(const QString& form, FormFactory factory);
    static bool IsRegistered(const QString& form);
    /** A new window; nullptr and *error (the runtime's "cannot create" text) when none is registered. */
    static QWidget* Create(const QString& form, QString* error = nullptr);
};

} // namespace qv::backroom
