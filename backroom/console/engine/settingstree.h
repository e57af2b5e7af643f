#pragma once
/** @file The console's settings tree (TreeView1) as a model of keyed nodes, and its building (Fill_Tree).
 *  Keys are unique and compared exactly, with case. Optional modules are recognised by their main table:
 *  the law practice (tbProcessos), members (tbAssociados), the health plan (tbPlano_Saude_Movimentos) and
 *  law-firm clients (tbClientes_Advogados); a module's branch and tools show only when its table is there. */
#include "connection.h"
#include <QAbstractItemModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qv::console {

class SettingsTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Roles { KeyRole = Qt::UserRole, ImageRole = Qt::UserRole + 1 };

    explicit SettingsTreeModel(QObject* parent = nullptr);
    ~SettingsTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    /** Adds a node as the last child of parentKey ("" for a top-level node). False when the key is taken
     *  or the parent does not exist. */
    bool AddNode(const QString& parentKey, const QString& key, const QString& caption, int image);
    bool RemoveNode(const QString& key);
    /** Removes, walking the nodes from the last to the first, every node whose key begins with prefix and
     *  is longer than it. */
    void RemoveNodesWithPrefix(const QString& prefix);
    bool SetCaption(const QString& key, const QString& caption);
    bool Exists(const QString& key) const;
    QString Caption(const QString& key) const;
    int Image(const QString& key) const;
    /** The parent's key ("" for a top-level node or an unknown key). */
    QString ParentKey(const QString& key) const;
    QStringList ChildKeys(const QString& key) const;
    QModelIndex IndexOf(const QString& key) const;
    QString KeyAt(const QModelIndex& index) const;
    /** Every key, in the order on screen (depth first). */
    QStringList Keys() const;
    int Count() const;
    void Clear();

    /** Expansion as the view should show it; the window expands its view on expandRequested. */
    void Expand(const QString& key);
    bool IsExpanded(const QString& key) const;

    /** Pictures of the node images (DecorationRole), set by the window. */
    void SetImageProvider(std::function<QVariant(int image)> provider) { m_imageProvider = std::move(provider); }

Q_SIGNALS:
    void expandRequested(const QModelIndex& index);

private:
    struct Node;
    Node* find(const QString& key) const;
    QModelIndex indexOf(Node* n) const;
    void collect(const Node* n, QStringList& out) const;
    std::unique_ptr<Node> m_root;
    std::function<QVariant(int)> m_imageProvider;
};

/** One row of the tree as built: key, caption, parent key, picture and the module it needs. */
enum class Module { None, Processos, Associados, Saude };
struct TreeNodeShape {
    QString key;
    QString caption;
    QString parent;
    int image;
    Module module;
};

/** The 83 nodes in screen order. */
const QList<TreeNodeShape>& SettingsTreeNodes();

/** The module main tables. */
QString ModuleTable(Module m);
inline const QString ClientesAdvogadosTable = QStringLiteral("tbClientes_Advogados");

/** True when the database holds an object of that name (table or view), or a procedure of that name is
 *  registered; nullopt when the question cannot be asked (the statement fails). */
std::optional<bool> ModuleProbe(qv::db::Connection& c, const QString& name);

/** "Definições da Empresa" without a company row: the contact saved there becomes the company, unless
 *  another became it meanwhile. The rows written (0 or 1), -1 when the statement fails. */
qint64 AddFirstCompany(qv::db::Connection& c, qint64 contactId);

/** What the build found, for the tool menus. Unset (nullopt) when the build stopped before the probe. */
struct ToolVisibility {
    bool healthPlanHidden = false;        ///< the health-plan probe began: its menus were hidden
    std::optional<bool> healthPlan;       ///< tbPlano_Saude_Movimentos
    std::optional<bool> members;          ///< tbAssociados (the second probe)
    std::optional<bool> lawClients;       ///< tbClientes_Advogados
    bool complete = false;                ///< the whole build ran
    QString error;                        ///< the failure that stopped the build
};

/** Fill_Tree's work on an empty model: nodes, expansion, probes. A failing probe stops the build
 *  where it happened (the nodes added so far stay) and gives its error. */
ToolVisibility BuildSettingsTree(SettingsTreeModel& tree, const std::function<std::optional<bool>(const QString&)>& probe);

} // namespace qv::console
