#pragma once
/** @file The classes the back office creates by name besides its windows: the maker's outside components
 *  (platform/outside), the import file reader "QvImportWizard.General" (backroom/imports) and the company record
 *  "QvEmpresa.General", which is the suite's contact record (QvContacts.General) on the company's contact:
 *  - Registo opens the company's contact there, where it can be changed;
 *  - NovoRegisto (no row in tbEmpresas) opens a new contact there; when that window closes after a save, the
 *    contact becomes the company (the row of tbEmpresas, unless another one was made meanwhile).
 *  A class registered earlier under one of these names (a test double) is kept. */
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::backroom {

void RegisterClasses();

class CompanyRecord : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(const QVariant& User, const QVariant& Password);
    Q_INVOKABLE void Registo(const QVariant& Rs, const QVariant& Key, const QVariant& Table = QVariant(),
                             const QVariant& Where = QVariant(), const QVariant& Caller = QVariant());
    Q_INVOKABLE void NovoRegisto(const QVariant& Table = QVariant(), const QVariant& Key = QVariant(),
                                 const QVariant& ContactoId = QVariant(), const QVariant& Caller = QVariant());
    /** The contact record's call back when its window closes: the id of the contact it showed (0: none saved). */
    Q_INVOKABLE void RemoteKey(const QVariant& ID, const QVariant& Flag = QVariant());

private:
    /** A logged-in contact record; nullptr after a report. */
    QObject* contactRecord(const QString& procedure);
    QVariant m_user, m_password;
};

} // namespace qv::backroom
