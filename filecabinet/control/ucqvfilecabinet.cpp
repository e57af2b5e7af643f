// The archive control: its members, Fill, the contact and subfolder trees, the list and the layout.
#include "ucqvfilecabinet.h"

#include "archivestate.h"
#include "archivestore.h"
#include "connection.h"
#include "filelistmodel.h"
#include "frmdetalhes.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>
#include <QTreeWidget>

namespace qv::archive {

namespace {

// Data roles on column 0 of the tree nodes. The key identifies a node; the tag tells the click
// handler what kind of node it is and carries its id.
constexpr int KeyRole = Qt::UserRole;
constexpr int TagRole = Qt::UserRole + 1;
// Error numbers as VB callers know them; they are reported along with the description and must
// stay as they are for callers that test the number.
constexpr int kErrTypeMismatch = 13;
constexpr int kErrObjectNotSet = 91;
constexpr int kErrElementNotFound = 35601;
constexpr int kErrKeyNotUnique = 35602;

QString typeMismatch()
{
    return QStringLiteral("Type mismatch");
}

/** VB CLng of an argument; nullopt when it does not convert. */
std::optional<qint32> toLong(const QVariant& v)
{
    if (qv::IsNull(v) || !qv::IsNumeric(v))
        return std::nullopt;
    bool ok = false;
    const double d = qv::ToDouble(v, &ok);
    if (!ok || d < -2147483648.5 || d > 2147483647.5)
        return std::nullopt;
    // CLng rounds halves to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return qint32(qv::ToLongHalfEven(d));
}

/** VB CBool of an argument; nullopt when it does not convert. */
std::optional<bool> toBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (v.typeId() == QMetaType::QString) {
        // The words are tried before the numeric test, which would turn them away. Case and outer
        // blanks do not matter, so " true " gives true.
        const QString t = v.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    if (qv::IsNull(v) || !qv::IsNumeric(v))
        return std::nullopt;
    // Any number other than zero counts as true, so 0.5 and -1 are true and the text "0" is false.
    return qv::ToDouble(v) != 0;
}

// The new item belongs to nobody until the caller adds it to a tree or to a parent item.
QTreeWidgetItem* node(const QString& key, const QString& text, const QString& tag, int image)
{
    auto* n = new QTreeWidgetItem(QStringList{text});
    n->setData(0, KeyRole, key);
    n->setData(0, TagRole, tag);
    n->setIcon(0, ArchiveIcon(image));
    return n;
}

} // namespace

ucQvFileCabinet::ucQvFileCabinet(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ucQvFileCabinet"));
    // Design sizes are in twips, 15 to a pixel: 8955 by 6135 becomes 597 by 409 pixels.
    resize(8955 / 15, 6135 / 15);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView2 = new QTreeWidget(this);
    TreeView2->setObjectName(QStringLiteral("TreeView2"));
    // Both trees get the same place because only one of them is shown at a time; HasRoot(bool)
    // swaps them.
    for (QTreeWidget* t : {TreeView1, TreeView2}) {
        t->setHeaderHidden(true);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers); // node texts are never edited
        ProportionalResize::SetGeometry(t, {45, 30, 2490, 6090});
    }
    TreeView2->hide();

    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view must not raise a menu of its own; ListView1_MouseUp opens it when the button is
    // released.
    ListView1->setContextMenuPolicy(Qt::NoContextMenu);
    m_model = new FileListModel(this);
    ListView1->setModel(m_model);
    ListView1->header()->setSectionsClickable(true);
    ListView1->header()->setStretchLastSection(false);
    // Has to follow setModel, since the header has no sections until a model supplies the columns.
    // These two keep a fixed 100 pixels; applyColumnRule() shares out the rest between columns 0
    // and 1.
    ListView1->header()->resizeSection(2, 1500 / 15);
    ListView1->header()->resizeSection(3, 1500 / 15);
    ProportionalResize::SetGeometry(ListView1, {2565, 30, 6360, 6095});

    // itemPressed comes from the mouse only. Code that calls setCurrentItem, as the fill methods
    // do, therefore does not set off another load of the list.
    connect(TreeView1, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* n) { treeView1NodeClick(n); });
    connect(TreeView2, &QTreeWidget::itemPressed, this, [this](QTreeWidgetItem* n) { treeView2NodeClick(n); });
    connect(ListView1, &QAbstractItemView::pressed, this, [this] { ListView1_ItemClick(); });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { listColumnClick(c); });
    // Mouse events of an item view arrive at its viewport, so the filter goes there and not on the
    // view itself.
    ListView1->viewport()->installEventFilter(this);
    TreeView2->viewport()->installEventFilter(this);

    buildMenus();
    // The size before any resize event, in twips. UserControl_Resize() measures the first change
    // against it, so it is taken after resize() above.
    m_lastWidth = qv::PixelsToTwips(width());
    m_lastHeight = qv::PixelsToTwips(height());
    applyColumnRule();
}

ucQvFileCabinet::~ucQvFileCabinet() = default;

QAction* ucQvFileCabinet::addAction(QMenu* menu, const char* name, const QString& caption, void (ucQvFileCabinet::*slot)())
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    // A null slot leaves the entry in the menu without a handler.
    if (slot)
        connect(a, &QAction::triggered, this, slot);
    return a;
}

void ucQvFileCabinet::buildMenus()
{
    mnMenu = new QMenu(QStringLiteral("Menu"), this);
    mnMenu->setObjectName(QStringLiteral("mnMenu"));
    addAction(mnMenu, "mnVisualizar", QStringLiteral("&Abrir"), &ucQvFileCabinet::mnVisualizar_Click);
    addAction(mnMenu, "mnAbrirDirectorio", QStringLiteral("&Abrir Directório"), &ucQvFileCabinet::mnAbrirDirectorio_Click);
    addAction(mnMenu, "mnImprimir", QStringLiteral("&Imprimir"), &ucQvFileCabinet::mnImprimir_Click);
    addAction(mnMenu, "mnEnviar", QStringLiteral("&Enviar por email"), &ucQvFileCabinet::mnEnviar_Click);
    mnMenu->addSeparator();
    addAction(mnMenu, "mnDuplicar", QStringLiteral("Criar nova versão do Ficheiro"), &ucQvFileCabinet::mnDuplicar_Click);
    mnMenu->addSeparator();
    addAction(mnMenu, "mnDigitalizar", QStringLiteral("Digitalizar"), &ucQvFileCabinet::mnDigitalizar_Click);
    addAction(mnMenu, "mnDigitalizarScanner", QStringLiteral("Digitalizar (Scanner Interface)"),
              &ucQvFileCabinet::mnDigitalizarScanner_Click);
    mnMenu->addSeparator();
    addAction(mnMenu, "mnImportarMover", QStringLiteral("Importar e Mover"), &ucQvFileCabinet::mnImportarMover_Click);
    addAction(mnMenu, "mnImportarFicheiro", QStringLiteral("Importar Ficheiro"), &ucQvFileCabinet::mnImportarFicheiro_Click);
    addAction(mnMenu, "mnImportarDirectorio", QStringLiteral("Importar Directório"),
              &ucQvFileCabinet::mnImportarDirectorio_Click);
    mnMenu->addSeparator();
    mnAnexar = mnMenu->addMenu(QStringLiteral("Anexar"));
    mnAnexar->setObjectName(QStringLiteral("mnAnexar"));
    // A submenu shows up in its parent as an action. Naming that action too lets action() find the
    // entry as well as the submenu's own items.
    mnAnexar->menuAction()->setObjectName(QStringLiteral("mnAnexar"));
    addAction(mnAnexar, "mnAnexarFicheiro", QStringLiteral("Anexar Ficheiro"), &ucQvFileCabinet::mnAnexarFicheiro_Click);
    addAction(mnAnexar, "mnAnexarDirectorio", QStringLiteral("Anexar Directório"), &ucQvFileCabinet::mnAnexarDirectorio_Click);
    mnMenu->addSeparator();
    addAction(mnMenu, "mnRename", QStringLiteral("Mudar o nome"), &ucQvFileCabinet::mnRename_Click);
    addAction(mnMenu, "mnRemover", QStringLiteral("Eliminar"), &ucQvFileCabinet::mnRemover_Click);
    mnMenu->addSeparator();
    addAction(mnMenu, "mnDetalhes", QStringLiteral("Propriedades do Ficheiro"), &ucQvFileCabinet::mnDetalhes_Click);

    mnDirectorio = new QMenu(this);
    mnDirectorio->setObjectName(QStringLiteral("mnDirectorio"));
    mnDirectorioCriar = mnDirectorio->addMenu(QStringLiteral("Criar uma Subpasta"));
    mnDirectorioCriar->setObjectName(QStringLiteral("mnDirectorioCriar"));
    mnDirectorioCriar->menuAction()->setObjectName(QStringLiteral("mnDirectorioCriar"));
    QAction* first = mnDirectorioCriar->addAction(QStringLiteral("(nome da pasta)"));
    first->setObjectName(QStringLiteral("mnDirectorioCriarI"));
    // The index ties the entry to its place in m_catalogueItems, where it is the first one and has
    // index 0.
    first->setProperty("Index", 0);
    connect(first, &QAction::triggered, this, [this] { mnDirectorioCriarI_Click(0); });
    m_catalogueItems << first;
    QAction* bar = mnDirectorio->addSeparator();
    bar->setObjectName(QStringLiteral("mnBar"));
    addAction(mnDirectorio, "mnDirectorioEspecifica", QStringLiteral("Criar uma pasta específica"),
              &ucQvFileCabinet::mnDirectorioEspecifica_Click);
}

// Looks through each menu by name, since actions() does not go down into submenus. Gives null for
// an unknown name, and ApplyMenuRule() uses the result unchecked, so the names there must match
// those set in buildMenus().
QAction* ucQvFileCabinet::action(const QString& name) const
{
    for (QMenu* m : {mnMenu, mnAnexar, mnDirectorio, mnDirectorioCriar})
        for (QAction* a : m->actions())
            if (a->objectName() == name)
                return a;
    return nullptr;
}

qv::db::Connection& ucQvFileCabinet::connection() const
{
    return ControlConnection();
}

bool ucQvFileCabinet::connectionOpen() const
{
    return ControlConnection().State() == 1;
}

// Always reports the failure, but emits the Error signal only when raise is set and the number is
// not 0.
void ucQvFileCabinet::reportFailure(const QString& procedure, int number, const QString& description, bool raise)
{
    ReportControlError(procedure, number, description);
    if (raise && number != 0)
        Q_EMIT Error(number, QStringLiteral("Erro: ") + description);
}

// The user name, like the connection and the FicheiroInactivo flag, is kept outside this object
// and reached without naming an instance, so it is not a setting of one control.
QString ucQvFileCabinet::Username() const
{
    return ControlUsername();
}

void ucQvFileCabinet::Username(const QString& value)
{
    ControlUsername() = value;
}

bool ucQvFileCabinet::HasRoot() const
{
    // With the list and the contact tree both hidden the answer is still true. isHidden() tells a
    // widget's own state, so the result does not depend on the control being on screen yet.
    if (ListView1->isHidden() && TreeView1->isHidden())
        return true;
    return !TreeView1->isHidden();
}

// Switches between the contact tree (true) and the subfolder tree (false). It loads nothing; the
// new view is filled by the next Fill or Fill_Files.
void ucQvFileCabinet::HasRoot(bool value)
{
    m_noRelatedNodes = !value;
    TreeView1->setVisible(value);
    TreeView2->setVisible(!value);
    applyColumnRule();
}

QObject* ucQvFileCabinet::DataServer() const
{
    return &ControlConnection();
}

void ucQvFileCabinet::DataServer(QObject* c)
{
    SetControlConnection(qobject_cast<qv::db::Connection*>(c));
}

bool ucQvFileCabinet::FicheiroInactivo() const
{
    return ControlFicheiroInactivo();
}

void ucQvFileCabinet::FicheiroInactivo(bool value)
{
    ControlFicheiroInactivo() = value;
}

// Empties the contact tree and the list only. The remembered contact, type and related ids stay,
// so a Fill with its arguments left out uses them again.
bool ucQvFileCabinet::Clear()
{
    TreeView1->clear();
    m_model->clear();
    return true;
}

// Setting true emits Changed each time, even if the flag was already set; setting false is silent.
void ucQvFileCabinet::ControlChanged(bool value)
{
    m_changed = value;
    if (value)
        Q_EMIT Changed();
}

qint32 ucQvFileCabinet::Gravar(const QString& CurrentUser)
{
    Q_UNUSED(CurrentUser);
    return 0;
}

QString ucQvFileCabinet::GetFolder(const QString& Str)
{
    return qv::archive::GetFolder(Str);
}

// An argument left out keeps the value remembered from an earlier call, while 0 is a value like
// any other. Arguments are taken in order: the first that does not convert reports error 13 and
// ends the call, with those before it already in force.
bool ucQvFileCabinet::Fill(const QVariant& pContacto_ID, const QVariant& pTipo_ID, const QVariant& pRelated_ID,
                           const QVariant& pDataServer, const QVariant& pFicheiroInactivo, const QVariant& Clear_Nodes,
                           const QVariant& Clear_List)
{
    const auto fail = [this] {
        reportFailure(QStringLiteral("Fill"), kErrTypeMismatch, typeMismatch(), true);
        return false;
    };
    if (!qv::IsEmpty(pDataServer)) {
        auto* c = qobject_cast<qv::db::Connection*>(pDataServer.value<QObject*>());
        if (!c)
            return fail();
        SetControlConnection(c);
    }
    if (!qv::IsEmpty(pContacto_ID)) {
        const std::optional<qint32> id = toLong(pContacto_ID);
        if (!id)
            return fail();
        m_contactoId = *id;
    }
    if (!qv::IsEmpty(pFicheiroInactivo)) {
        const std::optional<bool> b = toBool(pFicheiroInactivo);
        if (!b)
            return fail();
        ControlFicheiroInactivo() = *b;
    }
    if (!qv::IsEmpty(pTipo_ID)) {
        const std::optional<qint32> id = toLong(pTipo_ID);
        if (!id)
            return fail();
        m_tipoId = *id;
    }
    if (!qv::IsEmpty(pRelated_ID)) {
        const std::optional<qint32> id = toLong(pRelated_ID);
        if (!id)
            return fail();
        m_relatedId = *id;
    }
    // With the connection closed the arguments are just remembered, which still counts as success.
    if (!connectionOpen())
        return true;
    // The list is read for no subfolder, which agrees with Fill_Directorios() making the main node
    // current afterwards. A failed read is announced through reportFailure, not through the result
    // of Fill.
    Fill_Files(m_contactoId, QString(), qv::LeftOutAs(Clear_Nodes, true).toBool(), qv::LeftOutAs(Clear_List, true).toBool());
    Fill_Directorios(m_contactoId);
    return true;
}

// Rebuilds the contact tree as contact, then document types, then policies and claims. On failure
// it fills in error, which must not be null, and leaves the nodes added so far in the tree.
bool ucQvFileCabinet::fillContactTree(DbFailure* error)
{
    TreeView1->clear();
    qv::db::Connection& c = connection();
    const std::optional<QString> name = ContactName(c, m_contactoId, error);
    if (!name)
        return false;
    QHash<QString, QTreeWidgetItem*> keys;
    // Tags steer treeView1NodeClick(): "C" for the contact, "T" and the id for a type, the bare id
    // for a policy or claim.
    QTreeWidgetItem* contact = node(QStringLiteral("##1"), *name, QStringLiteral("C"), 1);
    TreeView1->addTopLevelItem(contact);
    keys.insert(QStringLiteral("##1"), contact);
    const std::optional<QVector<TreeEntry>> types = DocumentTypes(c, error);
    if (!types)
        return false;
    for (const TreeEntry& t : *types) {
        // Type 1 gets the key "##21" and type 2 the key "##22"; the branches below look up their
        // parents by exactly these keys.
        const QString key = QStringLiteral("##2") + QString::number(t.id);
        if (keys.contains(key)) {
            *error = {kErrKeyNotUnique, QStringLiteral("Key is not unique in collection")};
            return false;
        }
        QTreeWidgetItem* n = node(key, t.text, QStringLiteral("T") + QString::number(t.id), 2);
        contact->addChild(n);
        n->setExpanded(true);
        keys.insert(key, n);
    }
    contact->setExpanded(true);
    TreeView1->setCurrentItem(contact);
    // In the subfolder view the policies and claims are not wanted, so the tree stops at the
    // types.
    if (m_noRelatedNodes)
        return true;
    // Policies hang under type 1 and claims under type 2; a missing parent or a repeated key stops the fill.
    const auto branch = [&](const std::optional<QVector<TreeEntry>>& rows, const char* prefix, const char* parent) {
        if (!rows)
            return false;
        for (const TreeEntry& e : *rows) {
            QTreeWidgetItem* p = keys.value(QString::fromLatin1(parent));
            if (!p) {
                *error = {kErrElementNotFound, QStringLiteral("Element not found")};
                return false;
            }
            // Each branch has its own prefix, so a policy and a claim that share id 7 get "#01#7"
            // and "#02#7" and do not clash.
            const QString key = QString::fromLatin1(prefix) + QString::number(e.id);
            if (keys.contains(key)) {
                *error = {kErrKeyNotUnique, QStringLiteral("Key is not unique in collection")};
                return false;
            }
            QTreeWidgetItem* n = node(key, e.text, QString::number(e.id), 2);
            p->addChild(n);
            keys.insert(key, n);
        }
        return true;
    };
    // Claims are read only once the policies are in place, so error holds the first failure.
    return branch(ContactPolicies(c, m_contactoId, error), "#01#", "##21")
        && branch(ContactClaims(c, m_contactoId, error), "#02#", "##22");
}

bool ucQvFileCabinet::Fill_Files(qint32 Contacto_ID, const QVariant& Subfolder, const QVariant& Clear_Nodes,
                                 const QVariant& Clear_List)
{
    // Contact 0 means no contact: everything shown is cleared and the database is not asked.
    if (Contacto_ID == 0) {
        TreeView1->clear();
        m_model->clear();
        return false;
    }
    applyColumnRule();
    DbFailure error;
    if (HasRoot()) {
        if (qv::LeftOutAs(Clear_List, true).toBool())
            m_model->clear();
        // Clear_Nodes matters only in the contact view. Passing false keeps the tree, as a click
        // handler needs while one of its nodes is being handled.
        if (qv::LeftOutAs(Clear_Nodes, true).toBool() && !fillContactTree(&error)) {
            reportFailure(QStringLiteral("Fill_Files"), error.number, error.description, true);
            return false;
        }
    }
    ListSelection s;
    s.contactId = Contacto_ID;
    s.tipoId = m_tipoId;
    s.relatedId = m_relatedId;
    // The current view decides how ReadList selects; type and related id come from the members, so
    // they must be set before this method is called.
    s.contactView = HasRoot();
    s.subfolder = qv::TextOrEmpty(Subfolder);
    std::optional<QVector<ListItem>> items = ReadList(connection(), s, &error);
    if (!items) {
        reportFailure(QStringLiteral("Fill_Files"), error.number, error.description, true);
        return false;
    }
    m_model->setItems(std::move(*items));
    return false;
}

bool ucQvFileCabinet::Fill_Directorios(qint32 Contacto_ID)
{
    // Without a storage key there is no root to look under, and the subfolder tree is left as it
    // was.
    if (m_fndKey.isEmpty())
        return false;
    const QString root = StorageRoot(m_fndKey);
    QString folder;
    if (!root.isEmpty() && Contacto_ID != 0) {
        folder = ContactFolder(root, Contacto_ID);
        EnsureFolder(folder); // a failure leaves the tree with its main node alone
    }
    TreeView2->clear();
    // The main node is always made, even when no folder can be read. SelectedSubfolder() and
    // treeView2NodeClick() know it by the key "#Main", never by its caption.
    QTreeWidgetItem* main = node(QStringLiteral("#Main"), QStringLiteral("Arquivo Principal"), QString(), 2);
    TreeView2->addTopLevelItem(main);
    if (!folder.isEmpty()) {
        const std::optional<QStringList> subfolders = ListFolders(folder);
        if (subfolders)
            for (int i = 0; i < subfolders->size(); ++i)
                main->addChild(node(QLatin1Char('#') + QString::number(i), subfolders->at(i), QString(), 2));
    }
    TreeView2->setCurrentItem(main);
    main->setExpanded(true);
    return false;
}

// Sorts the click by the node's tag. Both calls to Fill pass false for Clear_Nodes, so the tree
// holding the clicked node is not rebuilt under the handler.
void ucQvFileCabinet::treeView1NodeClick(QTreeWidgetItem* n)
{
    if (!n)
        return;
    const QString tag = n->data(0, TagRole).toString();
    if (tag.startsWith(QLatin1Char('C'))) {
        m_typeNodeSelected = false;
        // Zero for type and related id lifts any filter left by an earlier click on a policy or
        // claim.
        Fill(m_contactoId, 0, 0, QVariant(), QVariant(), false, true);
    } else if (tag.startsWith(QLatin1Char('T'))) {
        // A type node is only a heading: the list stays as it is, and ApplyMenuRule() disables the
        // file and filing entries.
        m_typeNodeSelected = true;
    } else {
        m_typeNodeSelected = false;
        const QString parentTag = n->parent() ? n->parent()->data(0, TagRole).toString() : QString();
        // For a policy with id 17 under type 1 the parent's tag is "T1", so Fill gets "1" as the
        // type and "17" as the related id and converts both.
        Fill(m_contactoId, parentTag.mid(1), tag, QVariant(), QVariant(), false, true);
    }
}

void ucQvFileCabinet::treeView2NodeClick(QTreeWidgetItem* n)
{
    if (!n)
        return;
    const QString key = n->data(0, KeyRole).toString();
    // The main node stands for no subfolder, so an empty name is passed instead of its caption.
    Fill_Files(m_contactoId, key == QLatin1String("#Main") ? QString() : n->text(0), true, true);
    m_clickedFolderKey = key;
}

QString ucQvFileCabinet::SelectedSubfolder() const
{
    QTreeWidgetItem* n = TreeView2->currentItem();
    if (TreeView2->topLevelItemCount() == 0 || !n || n->data(0, KeyRole).toString() == QLatin1String("#Main"))
        return QString();
    return n->text(0);
}

// Moves the selection only; the list is not reloaded. An empty name picks the main node. If no
// folder has exactly this name, the selection stays put and the result is false.
bool ucQvFileCabinet::SelectSubfolder(const QString& name)
{
    QTreeWidgetItem* main = TreeView2->topLevelItem(0);
    if (!main)
        return false;
    if (name.isEmpty()) {
        TreeView2->setCurrentItem(main);
        return true;
    }
    bool found = false;
    for (int i = 0; i < main->childCount(); ++i)
        if (main->child(i)->text(0) == name) {
            TreeView2->scrollToItem(main->child(i));
            TreeView2->setCurrentItem(main->child(i));
            found = true;
        }
    return found;
}

// Reads the list again under the remembered ids and the current subfolder. Callers that want the
// same file selected afterwards call selectKey(), as mnDetalhes_Click() does.
void ucQvFileCabinet::refreshList()
{
    Fill_Files(m_contactoId, SelectedSubfolder(), true, true);
}

bool ucQvFileCabinet::selectKey(const QString& key)
{
    const int row = m_model->rowOfKey(key);
    if (row < 0)
        return false;
    const QModelIndex index = m_model->index(row, 0);
    ListView1->setCurrentIndex(index);
    ListView1->scrollTo(index);
    return true;
}

bool ucQvFileCabinet::selectedItem(qint64* docId, QString* name, QString* folder) const
{
    const QModelIndex index = ListView1->currentIndex();
    // A current index alone is not enough: a view can keep one while its row is not selected.
    if (!index.isValid() || !ListView1->selectionModel()->isRowSelected(index.row(), QModelIndex()))
        return false;
    const QModelIndex first = m_model->index(index.row(), 0);
    // Keys are "#" followed by the document id, so "#42" gives 42. Each out pointer may be null
    // when the caller has no use for it.
    if (docId)
        *docId = m_model->data(first, FileListModel::KeyRole).toString().mid(1).toLongLong();
    if (name)
        *name = m_model->data(first, Qt::DisplayRole).toString();
    if (folder)
        *folder = m_model->data(first, FileListModel::PathRole).toString();
    return true;
}

void ucQvFileCabinet::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void ucQvFileCabinet::applyColumnRule()
{
    const int listWidth = ProportionalResize::Geometry(ListView1).Width;
    // Narrower than the two fixed columns: the first two get no width rather than a negative one.
    const double rest = qMax(0, listWidth - 3000 - 450);
    // A list 6360 twips wide leaves 6360 - 3000 - 450 = 2910, shared as 1746 for the first column
    // and 1164 for the second.
    ListView1->header()->resizeSection(0, qv::TwipsToPixels(rest * 0.6));
    ListView1->header()->resizeSection(1, qv::TwipsToPixels(rest * 0.4));
}

void ucQvFileCabinet::UserControl_Resize()
{
    ProportionalResize rpl(this);
    // Growth is worked out against the size at the end of the previous resize, not against the
    // design size.
    rpl.SetRemembered(m_lastWidth, m_lastHeight);
    qint32 order = 0, taxa = 0, w = 0, h = 0;
    for (QTreeWidget* t : {TreeView1, TreeView2}) {
        order = 1, taxa = 1;
        rpl.Rpl_Expand_Bottom(t, order, taxa, w, h);
        order = 1, taxa = 5;
        rpl.Rpl_Expand_Along(t, order, taxa, w, h);
    }
    order = 1, taxa = 1;
    rpl.Rpl_Expand_Bottom(ListView1, order, taxa, w, h);
    if (HasRoot()) {
        // In the contact view, 1000 twips of extra width give the tree 200; the list moves right
        // by 200 and widens by 200 here and by 3 x 200 in the loop, 800 in all.
        order = 2, taxa = 5;
        rpl.Rpl_Expand_Along(ListView1, order, taxa, w, h); // moves by a fifth, widens by a fifth
        for (int i = 0; i < 3; ++i) {
            order = 1, taxa = 5;
            rpl.Rpl_Expand_Along(ListView1, order, taxa, w, h);
        }
    } else {
        order = 1, taxa = 1;
        rpl.Rpl_Expand_Along(ListView1, order, taxa, w, h);
    }
    // Comes after the list has its new width, which the column rule reads back.
    applyColumnRule();
    m_lastWidth = rpl.WindowWidth();
    m_lastHeight = rpl.WindowHeight();
}

void ucQvFileCabinet::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    UserControl_Resize();
}

bool ucQvFileCabinet::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ListView1->viewport()) {
        if (e->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(e);
            ListView1_MouseUp(me->button(), me->globalPosition().toPoint());
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            mnVisualizar_Click(); // also on the empty area: the item still selected opens
        }
    } else if (watched == TreeView2->viewport() && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        TreeView2_MouseUp(me->button(), me->globalPosition().toPoint());
    }
    // The events are only watched: the base class does not consume them, so the views still handle
    // the click themselves.
    return QWidget::eventFilter(watched, e);
}

// Runs on a press over an item, before the release reaches ListView1_MouseUp(). A press on the
// empty area does not come here, which is how the menu can tell the two apart.
void ucQvFileCabinet::ListView1_ItemClick()
{
    m_itemClicked = true;
}

// File entries need a press on an item; filing entries need only that no type node is selected. A
// right click on the empty area can therefore still offer to import.
void ucQvFileCabinet::ApplyMenuRule()
{
    const bool fileEntries = !m_typeNodeSelected && m_itemClicked;
    const bool filingEntries = !m_typeNodeSelected;
    for (const char* n : {"mnVisualizar", "mnAbrirDirectorio", "mnImprimir", "mnEnviar", "mnDuplicar", "mnRename",
                          "mnRemover", "mnDetalhes"})
        action(QString::fromLatin1(n))->setEnabled(fileEntries);
    for (const char* n : {"mnDigitalizar", "mnImportarFicheiro", "mnImportarDirectorio", "mnAnexarFicheiro",
                          "mnAnexarDirectorio"})
        action(QString::fromLatin1(n))->setEnabled(filingEntries);
}

void ucQvFileCabinet::ListView1_MouseUp(Qt::MouseButton button, const QPoint& globalPos)
{
    if (button == Qt::RightButton) {
        ApplyMenuRule();
        mnMenu->popup(globalPos);
    }
    // The flag lasts from a press to its release. popup() returns at once with the entries already
    // set, so clearing the flag here does not change the open menu.
    m_itemClicked = false;
}

void ucQvFileCabinet::mnDetalhes_Click()
{
    qint64 docId = 0;
    if (!selectedItem(&docId, nullptr, nullptr)) {
        ReportControlError(QStringLiteral("mnDetalhes_Click"), kErrObjectNotSet,
                           QStringLiteral("Variável de objecto ou variável de bloco With não definida."));
        return;
    }
    {
        // The inner block destroys the dialog before the list is read again.
        FrmDetalhes form(connection(), this);
        form.Doc_ID = qint32(docId);
        form.exec();
    }
    refreshList();
    // Refreshing replaces the rows, so the document is found again by its key. If it is no longer
    // listed, selectKey() returns false and selects nothing.
    selectKey(QLatin1Char('#') + QString::number(docId));
}

} // namespace qv::archive
