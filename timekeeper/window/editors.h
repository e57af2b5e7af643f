#pragma once
/** @file The time counter editors: outside record editors created by class identity and bound through
 *  their interfaces (members in their given order). The counter calls them by name, so any replacement
 *  that honours the members works, in this process or over the bus. RegisterEditorStandIns registers our
 *  own small editors under those identities: record views for ObjectOpen and AbrirArquivo, an entry form
 *  for NovoLancamento and AssistenteLancamento, a list of works for AtribuirTrabalho and a date editor for
 *  ObjectOpenModal. Each calls its caller's RemoteKey back when it closes after a change (4003 with a
 *  task, 4004 with a time entry). */
#include <QObject>
#include <QString>
#include <QVariant>

namespace timekeeper {

inline const QString kEntryEditorClass = QStringLiteral("{993F2E41-9354-4024-ADCE-C05D698102CC}");
inline const QString kWizardClass = QStringLiteral("{F37AC64C-D1FA-4BCC-A2AC-76D45B1713CC}");
inline const QString kTaskEditorClass = QStringLiteral("{D4EA334D-C2ED-4E63-A0C7-C583757C2317}");
inline const QString kDossierEditorClass = QStringLiteral("{53E73AA4-8C81-4E27-AA94-FFC67C6A96BE}");
inline const QString kWorkEditorClass = QStringLiteral("{23E6AB47-B0A2-4958-AE2B-614814059ACF}");

/** Flags of RemoteKey: a task changed, a time entry changed. */
constexpr qint32 kFlagTask = 4003;
constexpr qint32 kFlagEntry = 4004;

/** Time-entry editor. */
class ITimeEntryEditor {
public:
    virtual ~ITimeEntryEditor() = default;
    virtual bool Login(QString& User, QString& Password) = 0;
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    virtual void NovoLancamento(qint32& Contacto_ID, qint32& Processo_ID, qint32& Tarefa_ID, qint32& Advogado_ID,
                                QObject* Caller) = 0;
};

/** New-entry wizard. */
class INewEntryWizard {
public:
    virtual ~INewEntryWizard() = default;
    virtual bool Login(QString& User, QString& Password) = 0;
    virtual qint32 AtribuirTrabalho() = 0;
    virtual void AssistenteLancamento() = 0;
};

/** Task editor. */
class ITaskEditor {
public:
    virtual ~ITaskEditor() = default;
    virtual bool Login(QString& User, QString& Password) = 0;
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
};

/** Dossier editor; its third member is never called by the counter. */
class IDossierEditor {
public:
    virtual ~IDossierEditor() = default;
    virtual bool Login(QString& User, QString& Password) = 0;
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    virtual void ObjectNew() = 0;
    virtual void AbrirArquivo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                              qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
};

/** Work editor; its third member is never called by the counter. */
class IWorkEditor {
public:
    virtual ~IWorkEditor() = default;
    virtual bool Login(QString& User, QString& Password) = 0;
    virtual void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                            qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
    virtual void ObjectNew() = 0;
    virtual bool ObjectOpenModal(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                 qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID) = 0;
};

/** Registers the counter's own editors under the five class identities. */
void RegisterEditorStandIns();

} // namespace timekeeper

Q_DECLARE_INTERFACE(timekeeper::ITimeEntryEditor, "{3F58ED65-D050-45BD-AB68-138DF2103210}")
Q_DECLARE_INTERFACE(timekeeper::INewEntryWizard, "{E36F4542-FE1A-4C31-A683-3B3F7673CFB2}")
Q_DECLARE_INTERFACE(timekeeper::ITaskEditor, "{146824AF-3395-4193-A7FA-85F5B8E2A09E}")
Q_DECLARE_INTERFACE(timekeeper::IDossierEditor, "{2746B7F2-912E-4E76-A77B-C5B8B5020E10}")
Q_DECLARE_INTERFACE(timekeeper::IWorkEditor, "{C8974F35-92B2-493F-A709-E7C9F4E823DD}")
