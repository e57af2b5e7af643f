#pragma once
/** @file frmAdmin, "Ferramentas Administrativas": the console window. The tree of settings tables
 *  (TreeView1) on the left, the chosen table's list (ListView1) on the right, a status bar, and a menu
 *  bar: "&Ficheiro", the 18 pop-up menus of the list (hidden menus; a visible one stands between
 *  "&Ficheiro" and "&Ferramentas"), "&Ferramentas" and "&Ajuda". The work is the engine's (Console);
 *  this window builds the controls and menus, places and lays them out, and turns events into calls.
 *
 *  Members that other windows call by name (editors refreshing the list, the import reader's call-back,
 *  the catalogue editors' Reactivate) are Q_INVOKABLE. */
#include "console.h"
#include "consolemenus.h"
#include "modparentsform.h"
#include "modresize.h"
#include <QHash>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QMenu;
class QStatusBar;
class QTreeView;

namespace qv::backroom {

class frmAdmin : public QMainWindow, public qv::console::ConsoleView {
    Q_OBJECT
    Q_PROPERTY(QObject* frmParent READ frmParentObject WRITE setFrmParentObject)
public:
    explicit frmAdmin(QWidget* parent = nullptr);
    ~frmAdmin() override;

    /** Form_Load: records the design size, fills the tree, places the window. Runs once per window. */
    void Load();
    bool Loaded() const { return m_loaded; }

    qv::console::Console& console() { return *m_console; }
    QTreeView* TreeView1() const { return m_tree; }
    QTreeView* ListView1() const { return m_list; }
    QStatusBar* StatusBar1() const { return m_status; }
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }
    QAction* Entry(const QString& name) const { return m_entries.value(name); }

    frmMainChilds* frmParent() const { return m_frmParent; }
    void setFrmParent(frmMainChilds* parent) { m_frmParent = parent; }
    QObject* frmParentObject() const { return m_frmParent; }
    void setFrmParentObject(QObject* o) { m_frmParent = qobject_cast<frmMainChilds*>(o); }

    qint32 LastWidth() const { return m_resize.RememberedWidth(); }
    qint32 LastHeight() const { return m_resize.RememberedHeight(); }
    /** The window's outer size in twips (what the layout works from). */
    qint32 TwipsWidth() const;
    qint32 TwipsHeight() const;
    /** Sets the outer size in twips (runs the resize rule). */
    void SetTwipsSize(qint32 width, qint32 height);

    // --- entry points called by name
    Q_INVOKABLE void Fill_Tree();
    Q_INVOKABLE void Fill_List(const QString& NodeKey);
    Q_INVOKABLE void Fill_Opcoes(const QString& ParentNodeKey = QString());
    /** Any registered filler by name (for fillers without a member of their own). */
    Q_INVOKABLE void RunFiller(const QString& name, qint32 arg = 0);
    Q_INVOKABLE void Fill_Profissoes() { RunFiller(QStringLiteral("Fill_Profissoes")); }
    Q_INVOKABLE void Fill_Nacionalidades() { RunFiller(QStringLiteral("Fill_Nacionalidades")); }
    Q_INVOKABLE void Fill_Paises() { RunFiller(QStringLiteral("Fill_Paises")); }
    Q_INVOKABLE void Fill_Titulos() { RunFiller(QStringLiteral("Fill_Titulos")); }
    Q_INVOKABLE void Fill_Relacoes(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Relacoes"), id); }
    Q_INVOKABLE void Fill_Advogados() { RunFiller(QStringLiteral("Fill_Advogados")); }
    Q_INVOKABLE void Fill_Advogados_Precos(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Advogados_Precos"), id); }
    Q_INVOKABLE void Fill_Processos_Tipos() { RunFiller(QStringLiteral("Fill_Processos_Tipos")); }
    Q_INVOKABLE void Fill_Trabalhos_Tipos() { RunFiller(QStringLiteral("Fill_Trabalhos_Tipos")); }
    Q_INVOKABLE void Fill_Cores() { RunFiller(QStringLiteral("Fill_Cores")); }
    Q_INVOKABLE void Fill_Tamanhos() { RunFiller(QStringLiteral("Fill_Tamanhos")); }
    Q_INVOKABLE void Fill_Armazens() { RunFiller(QStringLiteral("Fill_Armazens")); }
    Q_INVOKABLE void Fill_Contas_Bancarias() { RunFiller(QStringLiteral("Fill_Contas_Bancarias")); }
    Q_INVOKABLE void Fill_Tipos_Custos(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Tipos_Custos"), id); }
    Q_INVOKABLE void Fill_Tipos_Custos_Grupos() { RunFiller(QStringLiteral("Fill_Tipos_Custos_Grupos")); }
    Q_INVOKABLE void Fill_Tipos_Precos() { RunFiller(QStringLiteral("Fill_Tipos_Precos")); }
    Q_INVOKABLE void Fill_Contadores() { RunFiller(QStringLiteral("Fill_Contadores")); }
    Q_INVOKABLE void Fill_Contadores_Docs() { RunFiller(QStringLiteral("Fill_Contadores_Docs")); }
    Q_INVOKABLE void Fill_Documentos_Tipos(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Documentos_Tipos"), id); }
    Q_INVOKABLE void Fill_Documentos_Tipos_Fornec(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Documentos_Tipos_Fornec"), id); }
    Q_INVOKABLE void Fill_Centros_Custo(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Centros_Custo"), id); }
    Q_INVOKABLE void Fill_Centros_Custo_Grupos(qint32 id = 0) { RunFiller(QStringLiteral("Fill_Centros_Custo_Grupos"), id); }
    Q_INVOKABLE void Fill_Users() { RunFiller(QStringLiteral("Fill_Users")); }
    Q_INVOKABLE void Fill_Grupos() { RunFiller(QStringLiteral("Fill_Grupos")); }
    Q_INVOKABLE void Fill_Politicas() { RunFiller(QStringLiteral("Fill_Politicas")); }

    Q_INVOKABLE void mnOpcoesNovo_Click() { m_console->Novo(); }
    Q_INVOKABLE void mnOpcoesAlterar_Click() { RunEntry(QStringLiteral("mnOpcoesAlterar")); }
    Q_INVOKABLE void mnOpcoesApagar_Click() { m_console->Apagar(); }
    Q_INVOKABLE void mnOpcoesPredef_Click() { m_console->Predef(); }
    Q_INVOKABLE void mnSair_Click() { close(); }
    Q_INVOKABLE void mnImportarDadosContactos_Click() { m_console->Launch(QStringLiteral("mnImportarDadosContactos")); }
    /** Runs the handler of any menu entry by its name. */
    Q_INVOKABLE bool RunEntry(const QString& entry);
    /** The import file reader's call-back: Rs a record set (or nothing), Flags the type code. */
    Q_INVOKABLE void MakeImport(QVariant& Rs, qint32& Flags, QString& File_Defs);
    /** An editor that disabled the console gives it back. */
    Q_INVOKABLE void Reactivate(qint32& Coa, QObject* ObjR, qint32& ID);

    // --- ConsoleView
    QObject* FormObject() override { return this; }
    void SetMenuVisible(const QString& name, bool visible) override;
    void SetEntryEnabled(const QString& name, bool enabled) override;
    void SetEntryCaption(const QString& name, const QString& caption) override;
    void ShowRow(int row) override;
    QString SelectedTreeKey() const override;
    void TestConnection() override;
    void SetBusy(bool busy) override;
    void SetConsoleEnabled(bool enabled) override;
    QObject* OpenForm(const QString& form, const qv::console::FormProperties& properties, bool ownedByConsole,
                      QString* error) override;

    /** The pop-up step of a mouse release over the list (tests drive it; the mouse handler calls it). */
    void ListView1_MouseUp(Qt::MouseButton button);
    /** How a pop-up menu is shown; tests replace it (the default pops up at the pointer and waits). */
    std::function<void(QMenu*)> popupExec;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void addEntries(QMenu* menu, const QList<qv::console::MenuEntry>& entries);
    void applyToolVisibility(const qv::console::ToolVisibility& v);
    void layoutControls();
    void placeControls();
    void syncListColumns();
    QSize frameExtra() const;

    qv::console::Console* m_console = nullptr;
    QTreeView* m_tree = nullptr;
    QTreeView* m_list = nullptr;
    QStatusBar* m_status = nullptr;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QAction*> m_entries;
    QPointer<frmMainChilds> m_frmParent;
    ProportionalResize m_resize;
    TwipsRect m_treeRect, m_listRect;
    bool m_loaded = false;
    bool m_inResize = false;
    bool m_syncing = false;
};

} // namespace qv::backroom
