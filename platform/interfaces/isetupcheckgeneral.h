#pragma once
/** @file Early-binding interface of "QvSetupCheck.General", the installation check's public class.
 *  Members in their fixed order. */
#include <QObject>

namespace qv {

class ISetupCheckGeneral {
public:
    virtual ~ISetupCheckGeneral() = default;
    /** 1. True when every support program of the table is installed; shows nothing. */
    virtual bool CheckInstall() = 0;
    /** 2. Shows the window "Programas de Suporte" without waiting and keeps it. */
    virtual void Show() = 0;
};

} // namespace qv

#define QvSetupCheckGeneral_iid "org.quorvel.QvSetupCheck.General/1"
Q_DECLARE_INTERFACE(qv::ISetupCheckGeneral, QvSetupCheckGeneral_iid)
