#pragma once
/** @file Early-binding interface of "QvFileCabinet.ucQvFileCabinet", the document archive control: a
 *  QWidget that a host form places on a tab, hands a connection, the user and a settings section, and
 *  fills for one contact. Members in their fixed order (a property's get and let are adjacent, get
 *  first). Late-bound callers reach the same members by name: a property's get takes no argument and its
 *  let one. Optional Variant arguments are Empty when left out (the Clear_* flags then count as True).
 *
 *  The control's events are Qt signals of the widget: Changed() each time ControlChanged is set True, and
 *  Error(qint32 ErrNumber, QString ErrDescription) when Fill, Fill_Files, Fill_Directorios or GetFolder
 *  fail ("Erro: " followed by the description). DataServer, Username and FicheiroInactivo are held once
 *  per process: setting them on one instance changes them for all. */
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv {

class IFileCabinet {
public:
    virtual ~IFileCabinet() = default;
    /** 1-2. The contact whose archive is shown; 0 = none. */
    virtual qint32 Contacto_ID() const = 0;
    virtual void Contacto_ID(qint32 value) = 0;
    /** 3-4. Document type the subfolder view's list is restricted to; 0 = rows without a type. */
    virtual qint32 Tipo_ID() const = 0;
    virtual void Tipo_ID(qint32 value) = 0;
    /** 5-6. Related record (policy or claim) the subfolder view's list is restricted to; 0 = none. */
    virtual qint32 Related_ID() const = 0;
    virtual void Related_ID(qint32 value) = 0;
    /** 7-8. The user recorded as created_by of the rows the control writes (process-wide). */
    virtual QString Username() const = 0;
    virtual void Username(const QString& value) = 0;
    /** 9-10. True: the contact tree view; False: the subfolder view. Nothing is refilled. */
    virtual bool HasRoot() const = 0;
    virtual void HasRoot(bool value) = 0;
    /** 11-12. The host's connection (a qv::db::Connection), on which every statement runs (process-wide).
     *  Until set, a connection that was never opened stands in. */
    virtual QObject* DataServer() const = 0;
    virtual void DataServer(QObject* connection) = 0;
    /** 13-14. The contact belongs to the inactive file; kept for the host (process-wide). */
    virtual bool FicheiroInactivo() const = 0;
    virtual void FicheiroInactivo(bool value) = 0;
    /** 15. Empties the contact tree and the file list; true, false on a failure. */
    virtual bool Clear() = 0;
    /** 16-17. The host's changed flag; setting it True raises Changed every time. */
    virtual bool ControlChanged() const = 0;
    virtual void ControlChanged(bool value) = 0;
    /** 18. "Anexar Ficheiro": registers a file where it lies. */
    virtual void mnAnexarFicheiro_Click() = 0;
    /** 19. "Propriedades do Ficheiro" on the selected file. */
    virtual void mnDetalhes_Click() = 0;
    /** 20. "Imprimir": prints the selected file with its program. */
    virtual void mnImprimir_Click() = 0;
    /** 21. Takes the given values, then (when the connection is open) fills the file list and the trees.
     *  True, also with a closed connection; false when an argument does not convert (Error raised). */
    virtual bool Fill(const QVariant& pContacto_ID, const QVariant& pTipo_ID = QVariant(),
                      const QVariant& pRelated_ID = QVariant(), const QVariant& pDataServer = QVariant(),
                      const QVariant& pFicheiroInactivo = QVariant(), const QVariant& Clear_Nodes = QVariant(),
                      const QVariant& Clear_List = QVariant()) = 0;
    /** 22. Does nothing; 0. */
    virtual qint32 Gravar(const QString& CurrentUser) = 0;
    /** 23. The resize layout (also run by the control's own resize). */
    virtual void UserControl_Resize() = 0;
    /** 24. "Abrir": opens the selected file with its program. */
    virtual void mnVisualizar_Click() = 0;
    /** 25-26. The settings section whose "ArquivoDocumental" value is the storage root; "" = no root. */
    virtual QString FND_KEY() const = 0;
    virtual void FND_KEY(const QString& value) = 0;
    /** 27. Fills the contact tree (contact view) and the file list for a subfolder ("" = the contact
     *  folder itself). Always false. */
    virtual bool Fill_Files(qint32 Contacto_ID, const QVariant& Subfolder = QVariant(),
                            const QVariant& Clear_Nodes = QVariant(), const QVariant& Clear_List = QVariant()) = 0;
    /** 28. Rebuilds the subfolder tree from the contact folder on disk. Always false. */
    virtual bool Fill_Directorios(qint32 Contacto_ID) = 0;
    /** 29. The text after the last "/" or "\" of Str; "" when there is none or Str ends with one. */
    virtual QString GetFolder(const QString& Str) = 0;
};

} // namespace qv

#define QvIFileCabinet_iid "org.quorvel.QvFileCabinet.IucQvFileCabinet/1"
Q_DECLARE_INTERFACE(qv::IFileCabinet, QvIFileCabinet_iid)
