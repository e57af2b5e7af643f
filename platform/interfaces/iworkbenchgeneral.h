#pragma once
/** @file Early-bound interface of "QvWorkbench.General", the desktop's public class. */
#include "qvpublished.h"
#include <QObject>
#include <QString>

namespace qv {

class QV_PUBLISHED IWorkbenchGeneral {
public:
    virtual ~IWorkbenchGeneral() = default;
    /** Receives the session from the launcher: opens the desktop's connection with ConnString and puts up
     *  the loading window, which then loads the main window. Caller (the launcher's login form) receives
     *  Terminar, late bound, when the desktop ends. strREGKEY is the settings section ("CONTABILIDADE").
     *  Returns normally in every case; a connection failure is reported, never thrown. */
    virtual void Show(QString& ConnString, QString& Dbase, QString& CUser, QString& CPassword, QObject* Caller,
                      QString& strREGKEY) = 0;
};

/** Early-bound interface of "QvWorkbench.OwnerForm". */
class QV_PUBLISHED IWorkbenchOwnerForm {
public:
    virtual ~IWorkbenchOwnerForm() = default;
    /** The desktop's main window once it has finished loading; nullptr before. */
    virtual QObject* GetForm() = 0;
};

} // namespace qv
