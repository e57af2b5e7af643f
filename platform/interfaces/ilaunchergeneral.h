#pragma once
/** @file Early-binding interface of "QvLauncher.General", the launcher's public class.
 *  Members in their fixed order; callers that bind early call them by position. */
#include "qvpublished.h"
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv {

class QV_PUBLISHED ILauncherGeneral {
public:
    virtual ~ILauncherGeneral() = default;
    /** 1. Asks for credentials without starting a session. On true Username holds the typed name and
     *  Password the typed password scrambled by EncriptSerial; on false both are "". */
    virtual bool MakeLogin(QVariant& Username, QVariant& Password) = 0;
    /** 2. Starts a session: the login form, or a first-run wizard on a machine without settings. */
    virtual void Start() = 0;
    /** 3. Does nothing; Str is left as it was. */
    virtual void RunEntry(QString& Str) = 0;
    /** 4. The upgrade checker's answer: a new version exists. */
    virtual void NovaVersao_Alert() = 0;
    /** 5. The upgrade checker's answer: no new version. */
    virtual void NotNovaVersao_Alert() = 0;
    /** 6. The notification popup's call when the user clicks a notice. */
    virtual void RetornoQVNotify(qint16& Retorno, QString& ProcedureCode) = 0;
};

} // namespace qv

#define QvLauncherGeneral_iid "org.quorvel.QvLauncher.General/1"
Q_DECLARE_INTERFACE(qv::ILauncherGeneral, QvLauncherGeneral_iid)
