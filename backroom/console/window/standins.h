#pragma once
/** @file Small stand-ins of the outside components the console uses, registered by class name (a class
 *  registered earlier under the same name, such as a test double, is kept):
 *  - "QvInsure.General": Login and the seven health-plan operations; each call is recorded (Calls()).
 *  - "QvEmpresa.General": the company record: a read-only window of the company's contact.
 *  The import file reader "QvImportWizard.General" is the real one (backroom/imports, importwizard.h). */
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

namespace qv::backroom {

/** Registers the two stand-ins and the import file reader with the component registry (replacing earlier registrations). */
void RegisterStandIns();

class InsureStandIn : public QObject {
    Q_OBJECT
public:
    /** Every call made on any instance, as "Member:argument". */
    static QStringList& Calls();
    Q_INVOKABLE bool Login(QString& User, QString& Password);
    Q_INVOKABLE void CallCartasDividas(QObject* Caller) { record("CallCartasDividas", Caller); }
    Q_INVOKABLE void CallListagemDividas(QObject* Caller) { record("CallListagemDividas", Caller); }
    Q_INVOKABLE void CallTransferenciasExport(QObject* Caller) { record("CallTransferenciasExport", Caller); }
    Q_INVOKABLE void CallTransferenciasListagem(QObject* Caller) { record("CallTransferenciasListagem", Caller); }
    Q_INVOKABLE void CallHospitaisPagamentos(QObject* Caller) { record("CallHospitaisPagamentos", Caller); }
    Q_INVOKABLE void CallManutencaoDados(QObject* Caller) { record("CallManutencaoDados", Caller); }
    Q_INVOKABLE void CallFechoAno(QObject* Caller) { record("CallFechoAno", Caller); }

private:
    void record(const char* member, QObject* caller);
};

class CompanyRecordStandIn : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(QString& User, QString& Password);
    /** Opens the company's record (its contact) in a read-only window. */
    Q_INVOKABLE void Registo(QVariant& Rs, QVariant& Key, QString& Table, QString& Where, QObject* Caller);
    /** A new company record: the window opens empty. */
    Q_INVOKABLE void NovoRegisto(QString& Table, QVariant& Key, qint32& ContactoId, QObject* Caller);
    /** The window shown last (tests). */
    static QPointer<QWidget>& LastWindow();

private:
    void show(const QVariant& contactoId);
};


} // namespace qv::backroom
