#pragma once
/** @file ucQvFileCabinet: the document archive control. A host places it, hands it the connection, the user
 *  and the settings section, and calls Fill with a contact; the control then files, opens, prints, mails,
 *  renames and removes the contact's documents by itself. The work on disk and in the rows is the
 *  archive engine's (archivestore.h, archiverows.h, archivefiling.h); this class wires the widgets to it. */
#include "archivefiling.h"
#include "archiverows.h"
#include "ifilecabinet.h"
#include "modresize.h"
#include <QPointer>
#include <QWidget>

class QAction;
class QMenu;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::db {
class Connection;
}

namespace qv::archive {

class FileListModel;

class ucQvFileCabinet : public QWidget, public qv::IFileCabinet {
    Q_OBJECT
    Q_INTERFACES(qv::IFileCabinet)
public:
    explicit ucQvFileCabinet(QWidget* parent = nullptr);
    ~ucQvFileCabinet() override;

    // The interface, in its order.
    Q_INVOKABLE qint32 Contacto_ID() const override { return m_contactoId; }
    Q_INVOKABLE void Contacto_ID(qint32 value) override { m_contactoId = value; }
    Q_INVOKABLE qint32 Tipo_ID() const override { return m_tipoId; }
    Q_INVOKABLE void Tipo_ID(qint32 value) override { m_tipoId = value; }
    Q_INVOKABLE qint32 Related_ID() const override { return m_relatedId; }
    Q_INVOKABLE void Related_ID(qint32 value) override { m_relatedId = value; }
    Q_INVOKABLE QString Username() const override;
    Q_INVOKABLE void Username(const QString& value) override;
    Q_INVOKABLE bool HasRoot() const override;
    Q_INVOKABLE void HasRoot(bool value) override;
    Q_INVOKABLE QObject* DataServer() const override;
    Q_INVOKABLE void DataServer(QObject* connection) override;
    Q_INVOKABLE bool FicheiroInactivo() const override;
    Q_INVOKABLE void FicheiroInactivo(bool value) override;
    Q_INVOKABLE bool Clear() override;
    Q_INVOKABLE bool ControlChanged() const override { return m_changed; }
    Q_INVOKABLE void ControlChanged(bool value) override;
    Q_INVOKABLE void mnAnexarFicheiro_Click() override;
    Q_INVOKABLE void mnDetalhes_Click() override;
    Q_INVOKABLE void mnImprimir_Click() override;
    Q_INVOKABLE bool Fill(const QVariant& pContacto_ID, const QVariant& pTipo_ID = QVariant(),
                          const QVariant& pRelated_ID = QVariant(), const QVariant& pDataServer = QVariant(),
                          const QVariant& pFicheiroInactivo = QVariant(), const QVariant& Clear_Nodes = QVariant(),
                          const QVariant& Clear_List = QVariant()) override;
    Q_INVOKABLE qint32 Gravar(const QString& CurrentUser) override;
    Q_INVOKABLE void UserControl_Resize() override;
    Q_INVOKABLE void mnVisualizar_Click() override;
    Q_INVOKABLE QString FND_KEY() const override { return m_fndKey; }
    Q_INVOKABLE void FND_KEY(const QString& value) override { m_fndKey = value; }
    Q_INVOKABLE bool Fill_Files(qint32 Contacto_ID, const QVariant& Subfolder = QVariant(),
                                const QVariant& Clear_Nodes = QVariant(), const QVariant& Clear_List = QVariant()) override;
    Q_INVOKABLE bool Fill_Directorios(qint32 Contacto_ID) override;
    Q_INVOKABLE QString GetFolder(const QString& Str) override;

    // Child controls and menus, by their given names.
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidget* TreeView2 = nullptr;
    QTreeView* ListView1 = nullptr;
    QMenu* mnMenu = nullptr;
    QMenu* mnDirectorio = nullptr;
    QMenu* mnAnexar = nullptr;
    QMenu* mnDirectorioCriar = nullptr;

    /** The list's rows (the model behind ListView1). */
    FileListModel* listModel() const { return m_model; }
    /** A menu entry by its name ("mnVisualizar", "mnDirectorioEspecifica", ...). */
    QAction* action(const QString& name) const;
    /** The context menu's enabling rule for the current flags (also what a right click shows). */
    void ApplyMenuRule();
    /** The handlers of the list and the subfolder tree, as the mouse drives them. */
    void ListView1_ItemClick();
    void ListView1_MouseUp(Qt::MouseButton button, const QPoint& globalPos);
    void TreeView2_MouseUp(Qt::MouseButton button, const QPoint& globalPos);
    /** The key and name of the selected subfolder ("" for the main folder or none). */
    QString SelectedSubfolder() const;
    /** Selects the subfolder tree's node with this text (exactly), the main node when "". */
    bool SelectSubfolder(const QString& name);
    bool ItemClicked() const { return m_itemClicked; }
    bool TypeNodeSelected() const { return m_typeNodeSelected; }

Q_SIGNALS:
    void Changed();
    void Error(qint32 ErrNumber, const QString& ErrDescription);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Building (ucqvfilecabinet.cpp).
    void buildMenus();
    QAction* addAction(QMenu* menu, const char* name, const QString& caption, void (ucQvFileCabinet::*slot)());
    void applyColumnRule();
    void reportFailure(const QString& procedure, int number, const QString& description, bool raise);
    qv::db::Connection& connection() const;
    bool connectionOpen() const;
    bool fillContactTree(DbFailure* error);
    void treeView1NodeClick(QTreeWidgetItem* node);
    void treeView2NodeClick(QTreeWidgetItem* node);
    /** Runs the list refresh of the commands: Fill_Files for the selected subfolder. */
    void refreshList();
    /** Selects the list item keyed "#" + docId; false when the list does not show it. */
    bool selectKey(const QString& key);
    /** The selected item's key without "#", its file name and its folder; false when none is selected. */
    bool selectedItem(qint64* docId, QString* name, QString* folder) const;
    /** The same for a command on the selected file: false when the list is empty (nothing to do) or no item
     *  is selected (reported under the procedure). */
    bool commandItem(const QString& procedure, qint64* docId, QString* name, QString* folder);
    /** The files directly in a chosen folder once the user confirmed their count (verb "importar" or
     *  "anexar"); nullopt when the folder cannot be listed (reported) or the answer is not Yes. */
    std::optional<QStringList> confirmFolderFiles(const QString& folder, const QString& verb, const QString& procedure);
    void setBusy(bool busy);

    // Filing commands (ucqvfilecabinet_filing.cpp).
    void mnImportarFicheiro_Click();
    void mnImportarMover_Click();
    void mnImportarDirectorio_Click();
    void importFile(bool move);
    void mnAnexarDirectorio_Click();
    bool askAttach();
    void mnDuplicar_Click();
    void mnDigitalizar_Click();
    void mnDigitalizarScanner_Click();
    void scan(bool scannerInterface);
    bool checkSubfolderForFiling(const QString& title);
    /** The storage root for a filing command; "" after telling the user that there is none. */
    QString filingRoot();
    /** Where this control files: its contact, type, related record, user and selected subfolder. */
    FilingTarget filingTarget(const QString& root) const;
    /** Refreshes the list and selects the filed row; false when the key is unknown or the list does not show it. */
    bool showFiled(const QVariant& docId);
    /** Tells the user why filing stopped (procedure: where an unexpected failure is reported). */
    void showFilingFailure(const ArchiveFiler& filer, FilingStatus status, const QString& procedure);

    // File actions and subfolders (ucqvfilecabinet_actions.cpp).
    void mnAbrirDirectorio_Click();
    void mnEnviar_Click();
    void mnRename_Click();
    void mnRemover_Click();
    void listColumnClick(int column);
    void mnDirectorioCriarI_Click(int index);
    void mnDirectorioEspecifica_Click();
    void createSubfolder(const QString& name);

    qint32 m_contactoId = 0;
    qint32 m_tipoId = 0;
    qint32 m_relatedId = 0;
    QString m_fndKey;
    bool m_changed = false;
    bool m_noRelatedNodes = false;
    bool m_typeNodeSelected = false;
    bool m_itemClicked = false;
    QString m_clickedFolderKey;
    qint32 m_lastWidth = 0;
    qint32 m_lastHeight = 0;
    FileListModel* m_model = nullptr;
    QList<QAction*> m_catalogueItems; ///< mnDirectorioCriarI, item 0 first
};

} // namespace qv::archive
