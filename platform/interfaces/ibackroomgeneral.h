#pragma once
/** @file Early-bound interface of "QvBackroom.General", the back office's public class. The order of the
 *  members is the contract: the members library calls Login (1), Mailing_Personalizado (6) and
 *  Email_Personalizado (7) by position. Arguments are by reference; a left-out optional text is "", a
 *  left-out number 0 and a left-out object nullptr. */
#include <QObject>
#include <QString>

namespace qv {

class IBackroomGeneral {
public:
    virtual ~IBackroomGeneral() = default;
    /** 1. Logs the library in: true at once while its connection is open after an earlier Login; else
     *  reads the five connection values of "Contabilidade", proves User and the scrambled Password on a
     *  trial connection (false, silently, when either fails), keeps them, opens the library's connection
     *  as the application login and loads the console. */
    virtual bool Login(QString& User, QString& Password) = 0;
    /** 2. Shows the console without owner, for a user holding policy "#0003" (else the refusal). */
    virtual void Show() = 0;
    /** 3. Shows the e-mail campaign window. */
    virtual void ShowEmails() = 0;
    /** 4. Shows the letter-mailing window. */
    virtual void ShowMailings() = 0;
    /** 5. Starts the contact import on the instance's console without showing it. */
    virtual void ShowImportContactos() = 0;
    /** 6. The personalised letter of one contact: waits for the mailing window; the document's path or "". */
    virtual QString Mailing_Personalizado(qint32& Contacto_ID, QString& strView) = 0;
    /** 7. The personalised e-mail of one contact: waits for the e-mail window; always "". */
    virtual QString Email_Personalizado(qint32& Contacto_ID, QString& strView) = 0;
    /** 8. Shows the console owned by a hidden window inside Caller's window (policy "#0003"); Flags unused. */
    virtual void ObjectShow(QObject* Caller, qint32 Flags) = 0;
};

} // namespace qv

#define QvIBackroomGeneral_iid "org.quorvel.QvBackroom.IGeneral/1"
Q_DECLARE_INTERFACE(qv::IBackroomGeneral, QvIBackroomGeneral_iid)
