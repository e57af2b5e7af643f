/*
 * Holds the settings tree as a Qt item model of nodes addressed by key, and fills it according to
 * which optional modules the database has. Public methods take a key, look the node up by walking
 * the tree, and turn it into a model index for the view; the hidden root stands for the invalid
 * index. The building function reads a fixed table of rows and asks a probe about each module's
 * main table. It appends rows in table order, so a parent has to come before its children. A probe
 * without an answer ends the build and leaves the nodes added so far.
 */
#include "settingstree.h"
#include "procedures.h"
#include <QHash>

namespace qv::console {

// A node owns its children and only points back at its parent. The model's indexes carry a raw
// Node pointer, so an index must not be used once its node is deleted.
struct SettingsTreeModel::Node {
    QString key, caption;
    int image = 0;
    // Set by Expand and not cleared by any method here; it goes away with the node.
    bool expanded = false;
    Node* parent = nullptr;
    QList<Node*> children;
    // Deletes the whole subtree but does not touch the parent's list, so a node has to be taken
    // out of that list before it is deleted.
    ~Node() { qDeleteAll(children); }
    // The position is searched for at each call rather than stored, so it stays right when
    // siblings are removed. The root has no parent and answers 0.
    int row() const { return parent ? int(parent->children.indexOf(const_cast<Node*>(this))) : 0; }
};

SettingsTreeModel::SettingsTreeModel(QObject* parent) : QAbstractItemModel(parent), m_root(std::make_unique<Node>()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete Node type to delete
// it.
SettingsTreeModel::~SettingsTreeModel() = default;

QModelIndex SettingsTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    Node* p = parent.isValid() ? static_cast<Node*>(parent.internalPointer()) : m_root.get();
    // Out-of-range requests give an invalid index: with 3 children, rows 0 to 2 exist and row 3
    // does not.
    if (column != 0 || row < 0 || row >= p->children.size())
        return QModelIndex();
    return createIndex(row, 0, p->children.at(row));
}

QModelIndex SettingsTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    Node* n = static_cast<Node*>(child.internalPointer());
    // For a top-level node the parent is the hidden root, which indexOf turns into the invalid
    // index that Qt expects there.
    return indexOf(n->parent);
}

QModelIndex SettingsTreeModel::indexOf(Node* n) const
{
    if (!n || n == m_root.get())
        return QModelIndex();
    return createIndex(n->row(), 0, n);
}

int SettingsTreeModel::rowCount(const QModelIndex& parent) const
{
    const Node* p = parent.isValid() ? static_cast<Node*>(parent.internalPointer()) : m_root.get();
    return int(p->children.size());
}

int SettingsTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant SettingsTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const Node* n = static_cast<Node*>(index.internalPointer());
    switch (role) {
    case Qt::DisplayRole:
        return n->caption;
    case KeyRole:
        return n->key;
    case ImageRole:
        return n->image;
    case Qt::DecorationRole:
        // Calling an empty std::function would throw, so without a provider the node simply has no
        // picture.
        return m_imageProvider ? m_imageProvider(n->image) : QVariant();
    default:
        return QVariant();
    }
}

// Walks the tree with a stack of its own, taking siblings from last to first. The order does not
// affect the result because keys are unique. Each lookup may visit the whole tree.
SettingsTreeModel::Node* SettingsTreeModel::find(const QString& key) const
{
    QList<Node*> stack{m_root.get()};
    while (!stack.isEmpty()) {
        Node* n = stack.takeLast();
        // The root's key is empty, so without this test an empty key would match it, and
        // RemoveNode would then follow its null parent.
        if (n != m_root.get() && n->key == key)
            return n;
        stack.append(n->children);
    }
    return nullptr;
}

bool SettingsTreeModel::AddNode(const QString& parentKey, const QString& key, const QString& caption, int image)
{
    if (find(key))
        return false;
    // The empty parent key is handled here because find passes over the root.
    Node* p = parentKey.isEmpty() ? m_root.get() : find(parentKey);
    if (!p)
        return false;
    auto* n = new Node;
    n->key = key;
    n->caption = caption;
    n->image = image;
    n->parent = p;
    // The new row's number is the child count before the append: with 3 children it is 3. Qt wants
    // the rows announced before the list changes, so the append stands between the begin and end
    // calls.
    const int at = int(p->children.size());
    beginInsertRows(indexOf(p), at, at);
    p->children.append(n);
    endInsertRows();
    return true;
}

bool SettingsTreeModel::RemoveNode(const QString& key)
{
    Node* n = find(key);
    if (!n)
        return false;
    Node* p = n->parent;
    const int at = n->row();
    beginRemoveRows(indexOf(p), at, at);
    p->children.removeAt(at);
    endRemoveRows();
    // Deleted only after the node has left its parent's list and the view has been told; its
    // descendants go with it.
    delete n;
    return true;
}

void SettingsTreeModel::RemoveNodesWithPrefix(const QString& prefix)
{
    // The keys are copied first because removing nodes changes the tree being walked. Going
    // backwards through depth-first order reaches children before their parent, so a key is still
    // present when its turn comes. With the prefix "t_familias#", "t_familias#1" goes while
    // "t_familias" stays.
    const QStringList keys = Keys();
    for (qsizetype i = keys.size() - 1; i >= 0; --i) {
        const QString& k = keys.at(i);
        if (k.size() > prefix.size() && k.startsWith(prefix, Qt::CaseSensitive))
            RemoveNode(k);
    }
}

bool SettingsTreeModel::SetCaption(const QString& key, const QString& caption)
{
    Node* n = find(key);
    if (!n)
        return false;
    n->caption = caption;
    const QModelIndex i = indexOf(n);
    // No roles are named, which tells views that all of the node's data may have changed.
    Q_EMIT dataChanged(i, i);
    return true;
}

bool SettingsTreeModel::Exists(const QString& key) const { return find(key) != nullptr; }

QString SettingsTreeModel::Caption(const QString& key) const
{
    const Node* n = find(key);
    return n ? n->caption : QString();
}

int SettingsTreeModel::Image(const QString& key) const
{
    const Node* n = find(key);
    // An unknown key gives 0, the same as a node whose image is 0; Exists tells them apart.
    return n ? n->image : 0;
}

QString SettingsTreeModel::ParentKey(const QString& key) const
{
    const Node* n = find(key);
    // The && binds before the ?:, so an unknown key also takes the empty-string branch and n is
    // not followed when null.
    return n && n->parent != m_root.get() ? n->parent->key : QString();
}

// Lists direct children only. An unknown key gives an empty list, and the root's own children
// cannot be asked for with an empty key.
QStringList SettingsTreeModel::ChildKeys(const QString& key) const
{
    QStringList out;
    if (const Node* n = find(key))
        for (const Node* c : n->children)
            out << c->key;
    return out;
}

QModelIndex SettingsTreeModel::IndexOf(const QString& key) const { return indexOf(find(key)); }

QString SettingsTreeModel::KeyAt(const QModelIndex& index) const
{
    // The index must come from this model, since its pointer is cast to a Node without a check.
    return index.isValid() ? static_cast<Node*>(index.internalPointer())->key : QString();
}

// Writes a node before its descendants, which gives the screen order that RemoveNodesWithPrefix
// walks in reverse.
void SettingsTreeModel::collect(const Node* n, QStringList& out) const
{
    for (const Node* c : n->children) {
        out << c->key;
        collect(c, out);
    }
}

QStringList SettingsTreeModel::Keys() const
{
    QStringList out;
    collect(m_root.get(), out);
    return out;
}

int SettingsTreeModel::Count() const { return int(Keys().size()); }

void SettingsTreeModel::Clear()
{
    beginResetModel();
    // Between these two lines the list holds pointers to deleted nodes; the surrounding reset
    // keeps views from reading it. The root itself stays, so nodes can be added again at once.
    qDeleteAll(m_root->children);
    m_root->children.clear();
    endResetModel();
}

void SettingsTreeModel::Expand(const QString& key)
{
    Node* n = find(key);
    if (!n)
        return;
    // Stored before the signal, so a slot that asks IsExpanded already gets true.
    n->expanded = true;
    Q_EMIT expandRequested(indexOf(n));
}

bool SettingsTreeModel::IsExpanded(const QString& key) const
{
    const Node* n = find(key);
    return n && n->expanded;
}

// ------------------------------------------------------------------ the tree as built

const QList<TreeNodeShape>& SettingsTreeNodes()
{
    // Built once, on the first call, and shared afterwards. BuildSettingsTree depends on the row
    // order: parents precede their children, and the rows of optional modules all lie between
    // "t_advogados" and "t_clientes".
    static const QList<TreeNodeShape> nodes = [] {
        struct Raw {
            const char* key;
            const char* caption;
            const char* parent;
            int image;
            Module module;
        };
        const Module N = Module::None, P = Module::Processos, A = Module::Associados, S = Module::Saude;
        const Raw raw[] = {
            {"root", "Definições do Sistema", "", 4, N},
            {"t_contactos", "Definições de Contactos", "root", 1, N},
            {"t_contactos_singulares", "Contactos Singulares", "t_contactos", 1, N},
            {"t_titulos", "Titulos", "t_contactos_singulares", 2, N},
            {"t_profissoes", "Profissões", "t_contactos_singulares", 2, N},
            {"t_nacionalidades", "Nacionalidades", "t_contactos_singulares", 2, N},
            {"t_empresas", "Empresas (local de trabalho)", "t_contactos_singulares", 2, N},
            {"t_departamentos", "Departamentos", "t_contactos_singulares", 2, N},
            {"t_cargos", "Cargos", "t_contactos_singulares", 2, N},
            {"t_contactos_institucionais", "Contactos Institucionais", "t_contactos", 1, N},
            {"t_areas_negocios", "Àreas de Negócio", "t_contactos_institucionais", 2, N},
            {"t_tipos_sociedade", "Tipos de Sociedade", "t_contactos_institucionais", 2, N},
            {"t_paises", "Países", "t_contactos", 2, N},
            {"t_cod_postais", "Códigos Postais", "t_contactos", 2, N},
            {"t_relacoes", "Relações entre Contactos", "t_contactos", 2, N},
            {"t_categorias", "Categorias", "t_contactos", 2, N},
            {"t_advogados", "Advogados", "root", 1, P},
            {"t_advogados_listar", "Listar Advogados", "t_advogados", 2, P},
            {"t_advogados_processos", "Tipos de Processos", "t_advogados", 2, P},
            {"t_advogados_trabalhos", "Tipos de Trabalhos", "t_advogados", 2, P},
            {"t_tribunais", "Tribunais", "t_advogados", 2, P},
            {"t_advogados_precos", "Tipos de Despesas", "t_advogados", 2, P},
            {"t_advogados_grupos", "Grupos", "t_advogados", 2, P},
            {"t_associados", "Associados", "root", 1, A},
            {"t_associados_bases", "Bases", "t_associados", 2, A},
            {"t_associados_categorias", "Categorias", "t_associados", 2, A},
            {"t_associados_empresas", "Empresas", "t_associados", 2, A},
            {"t_associados_modos_pagamento", "Modos de Pagamento", "t_associados", 2, A},
            {"t_associados_situacoes_laborais", "Situações Laborais", "t_associados", 2, A},
            {"t_associados_situacoes_laborais_causas", "Situações Laborais (Causas)", "t_associados", 2, A},
            {"t_associados_grupos", "Grupos", "t_associados", 2, A},
            {"t_saude", "Plano de Saúde", "root", 1, S},
            {"t_saude_hospitais", "Hospitais", "t_saude", 2, S},
            {"t_saude_instituicoes", "Outras Instituições", "t_saude", 2, S},
            {"t_saude_plafonds", "Plano de Coberturas", "t_saude", 2, S},
            {"t_saude_seguradoras", "Seguradoras (Familiares)", "t_saude", 2, S},
            {"t_clientes", "Clientes", "root", 1, N},
            {"t_tipos_clientes", "Grupos", "t_clientes", 2, N},
            {"t_tipos_documentos", "Tipos de Documentos", "t_clientes", 2, N},
            {"t_templates_documentos", "Templates de Documentos", "t_clientes", 2, N},
            {"t_templates_recibos", "Templates de Recibos", "t_clientes", 2, N},
            {"t_fornecedores", "Fornecedores", "root", 1, N},
            {"t_tipos_fornecedores", "Grupos", "t_fornecedores", 2, N},
            {"t_tipos_documentos_fornec", "Tipos de Documentos", "t_fornecedores", 2, N},
            {"t_entidades", "Entidades de Custos", "root", 1, N},
            {"t_tipos_entidades", "Grupos", "t_entidades", 2, N},
            {"t_outros", "Contactos", "root", 1, N},
            {"t_tipos_outros", "Grupos", "t_outros", 2, N},
            {"t_produtos", "Produtos", "root", 1, N},
            {"t_familias", "Familias", "t_produtos", 1, N},
            {"t_tipos_precos", "Tipos de Preços", "t_produtos", 2, N},
            {"t_cores", "Tabela de Cores", "t_produtos", 2, N},
            {"t_tamanhos", "Tabela de Tamanhos", "t_produtos", 2, N},
            {"t_encomendas", "Encomendas", "root", 1, N},
            {"t_tipos_retorno", "Tipos de Retorno", "t_encomendas", 2, N},
            {"t_custos", "Custos do Exercício", "root", 1, N},
            {"t_centros_custo", "Centros de Custo", "t_custos", 2, N},
            {"t_centros_custo_grupos", "Centros de Custo (Grupos)", "t_custos", 2, N},
            {"t_tipos_custos", "Tipos de Custo", "t_custos", 2, N},
            {"t_tipos_custo_grupos", "Tipos de Custo (Grupos)", "t_custos", 2, N},
            {"t_custos_docs", "Tipos de Documentos", "t_custos", 2, N},
            {"t_contas", "Contas Bancárias", "root", 1, N},
            {"t_contas_bancarias", "Contas Bancárias", "t_contas", 2, N},
            {"t_contas_bancarias_tipos", "Contas Bancárias - Tipos", "t_contas", 2, N},
            {"t_bancos", "Bancos", "t_contas", 2, N},
            {"t_impostos", "IVA", "root", 1, N},
            {"t_iva", "IVA: Taxas", "t_impostos", 2, N},
            {"t_isencoes", "IVA: Tabela de Isenções", "t_impostos", 2, N},
            {"t_validate", "Autorizações de Pagamento", "root", 1, N},
            {"t_validadores", "Utilizadores Autorizados", "t_validate", 2, N},
            {"t_validadores_niveis", "Níveis", "t_validate", 2, N},
            {"t_sistema", "Sistema", "root", 1, N},
            {"t_arquivo_documental", "Arquivo Documental (Classificação)", "t_sistema", 2, N},
            {"t_armazens", "Armazéns", "t_sistema", 2, N},
            {"t_modos_pagamento", "Modos de Pagamento", "t_sistema", 2, N},
            {"t_condicoes_pagamento", "Condições de Pagamento", "t_sistema", 2, N},
            {"t_contadores", "Contadores", "t_sistema", 2, N},
            {"t_contadores_docs", "Contadores (Documentos)", "t_sistema", 2, N},
            {"t_empresa", "Definições da Empresa", "t_sistema", 2, N},
            {"t_permissoes", "Segurança", "", 5, N},
            {"t_users", "Utilizadores", "t_permissoes", 2, N},
            {"t_grupos", "Grupos de Utilizadores", "t_permissoes", 2, N},
            {"t_politicas", "Políticas de Segurança", "t_permissoes", 2, N},
        };
        QList<TreeNodeShape> out;
        // The captions hold accented letters, so the source text is read as UTF-8.
        for (const Raw& r : raw)
            out.append({QString::fromUtf8(r.key), QString::fromUtf8(r.caption), QString::fromUtf8(r.parent), r.image, r.module});
        return out;
    }();
    return nodes;
}

QString ModuleTable(Module m)
{
    switch (m) {
    case Module::Processos:
        return QStringLiteral("tbProcessos");
    case Module::Associados:
        return QStringLiteral("tbAssociados");
    case Module::Saude:
        return QStringLiteral("tbPlano_Saude_Movimentos");
    case Module::None:
        break;
    }
    // Reached for Module::None, which has no table to probe. The switch has no default label, so a
    // compiler can warn when a new module is left out.
    return QString();
}

std::optional<bool> ModuleProbe(qv::db::Connection& c, const QString& name)
{
    // A registered procedure settles the question without a query to the database.
    if (qv::db::Procedures::Exists(name))
        return true;
    bool ok = false;
    const QVariant v = c.Scalar(c.dialect().TableExistsSql(), {name}, &ok);
    // Keeps a failed statement apart from a missing object: the first gives nullopt, the second an
    // invalid value and so false.
    if (!ok)
        return std::nullopt;
    return v.isValid();
}

qint64 AddFirstCompany(qv::db::Connection& c, qint64 contactId)
{
    // The check and the insert are one statement. If contacts 3 and 4 are saved in turn on an
    // empty table, 3 writes its row and 4 then finds a company and gives 0. An id without a
    // contact selects nothing and also gives 0.
    return c.Execute(QStringLiteral("INSERT INTO tbEmpresas (contacto_id, descrit, predef, system) "
                                    "SELECT contacto_id, nome_union, 1, 0 FROM tbContactos WHERE contacto_id = ? "
                                    "AND NOT EXISTS (SELECT 1 FROM tbEmpresas)"),
                     {contactId});
}

ToolVisibility BuildSettingsTree(SettingsTreeModel& tree, const std::function<std::optional<bool>(const QString&)>& probe)
{
    ToolVisibility out;
    const QList<TreeNodeShape>& nodes = SettingsTreeNodes();
    // Adds one module's rows in table order, so the branch node is there before its entries.
    auto addModule = [&](Module m) {
        for (const TreeNodeShape& n : nodes)
            if (n.module == m)
                tree.AddNode(n.parent, n.key, n.caption, n.image);
    };
    // The result says whether the probe answered, not whether the table exists; that answer goes
    // into slot. Callers may read slot's value only after true.
    auto ask = [&](Module m, std::optional<bool>* slot) -> bool {
        const std::optional<bool> r = probe(ModuleTable(m));
        if (slot)
            *slot = r;
        return r.has_value();
    };

    // Nodes 1 to 16: up to the first module branch.
    for (const TreeNodeShape& n : nodes) {
        // The loop stops by key, so renaming this row in the table would let it run on and add the
        // module branches unasked.
        if (n.key == QLatin1String("t_advogados"))
            break;
        tree.AddNode(n.parent, n.key, n.caption, n.image);
    }
    std::optional<bool> present;
    // A failure here leaves the 16 nodes above and every field of out at its default.
    if (!ask(Module::Processos, &present))
        return out;
    if (*present)
        addModule(Module::Processos);
    if (!ask(Module::Associados, &present))
        return out;
    if (*present)
        addModule(Module::Associados);
    // Set before the probe, so it is true even when the probe fails and healthPlan stays unset.
    out.healthPlanHidden = true;
    if (!ask(Module::Saude, &out.healthPlan))
        return out;
    if (*out.healthPlan)
        addModule(Module::Saude);
    // Everything from "t_clientes" to the end is added without looking at the module, since those
    // 47 rows need none. With no module present the tree has 16 + 47 = 63 nodes; with all three,
    // 20 more, 83.
    bool after = false;
    for (const TreeNodeShape& n : nodes) {
        if (n.key == QLatin1String("t_clientes"))
            after = true;
        if (after)
            tree.AddNode(n.parent, n.key, n.caption, n.image);
    }
    // Expansion waits until the nodes exist, because Expand ignores an unknown key.
    tree.Expand(QStringLiteral("t_permissoes"));
    tree.Expand(QStringLiteral("root"));
    // The same table is asked about a second time, now for the tool menus, and its answer is kept
    // in out. A failure from here on leaves a filled tree but complete stays false.
    if (!ask(Module::Associados, &out.members))
        return out;
    out.lawClients = probe(ClientesAdvogadosTable);
    if (!out.lawClients)
        return out;
    // Reached only when all five probes have answered, whether with true or false.
    out.complete = true;
    return out;
}

} // namespace qv::console
