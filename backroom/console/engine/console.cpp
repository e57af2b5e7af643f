/*
 * Turns a selected tree node into a list, decides the list's pop-up, and runs menu commands and
 * tools. FillList replaces m_def with the node's table description and fills m_list through
 * FillOpcoes or a named filler; the menu commands later act on that m_def, the current row and the
 * selected tree key. A right click passes through ListMouseUp, which prepares the entries, and the
 * chosen entry comes back through RunEntry. Handlers and fillers are found by name in shared
 * registries, while the list, the tree and m_def belong to one Console. Failures go to report
 * under a procedure name, and the call then gives up.
 */
#include "console.h"
#include "components.h"
#include "consolemenus.h"
#include "dispatchtable.h"
#include "faultlog.h"
#include "listfillers.h"
#include "moddata.h"
#include "popuprules.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <QMutex>

namespace qv::console {

BackroomSession& BackroomSession::instance()
{
    // Built on the first call, which C++11 makes thread-safe; reading and writing the fields
    // afterwards takes no lock.
    static BackroomSession s;
    return s;
}

// ------------------------------------------------------------------ handlers by entry name

namespace {
// Held by both Register and Find, so the table's first construction also happens under it.
QMutex g_handlersLock;
QHash<QString, ConsoleHandler>& handlers()
{
    // The four generic commands are there from the first use, so a Register call under one of
    // these names replaces the built-in one.
    static QHash<QString, ConsoleHandler> h = {
        {QStringLiteral("mnOpcoesNovo"), [](Console& c) { c.Novo(); }},
        {QStringLiteral("mnOpcoesAlterar"), [](Console& c) { c.Alterar(); }},
        {QStringLiteral("mnOpcoesApagar"), [](Console& c) { c.Apagar(); }},
        {QStringLiteral("mnOpcoesPredef"), [](Console& c) { c.Predef(); }},
    };
    return h;
}
} // namespace

void ConsoleHandlers::Register(const QString& entry, ConsoleHandler handler)
{
    QMutexLocker lock(&g_handlersLock);
    // insert overwrites an existing entry, so the last registration of a name wins.
    handlers().insert(entry, std::move(handler));
}

// Returns a copy, so the lock is already released when the caller runs the handler, and a handler
// may itself call Register. An unknown name gives an empty function, which tests false in
// RunEntry.
ConsoleHandler ConsoleHandlers::Find(const QString& entry)
{
    QMutexLocker lock(&g_handlersLock);
    return handlers().value(entry);
}

const QList<DedicatedEditor>& DedicatedEditors()
{
    // The key is the tree node's key. Both template catalogues open the same form, so their last
    // field asks openEditor to pass the table name as well.
    static const QList<DedicatedEditor> editors = {
        {QStringLiteral("t_validadores"), QStringLiteral("frmValidadores"), "Main", "Validador_ID", false},
        {QStringLiteral("t_custos_docs"), QStringLiteral("frmTipoCustoDocs"), "Main", "Doc_Tipo_ID", false},
        {QStringLiteral("t_iva"), QStringLiteral("frmIVA"), "Main", "IVA_ID", false},
        {QStringLiteral("t_templates_documentos"), QStringLiteral("frmTemplatesClientes"), "MainForm", "Template_ID", true},
        {QStringLiteral("t_templates_recibos"), QStringLiteral("frmTemplatesClientes"), "MainForm", "Template_ID", true},
        {QStringLiteral("t_saude_plafonds"), QStringLiteral("frmCobertura"), "Main", "Rubrica_ID", false},
        {QStringLiteral("t_saude_hospitais"), QStringLiteral("frmHospital"), "Main", "Hospital_ID", false},
        {QStringLiteral("t_centros_custo"), QStringLiteral("frmCentroCusto"), "Main", "Centro_ID", false},
        {QStringLiteral("t_centros_custo_grupos"), QStringLiteral("frmCentroCustoGrupo"), "Main", "Grupo_ID", false},
    };
    return editors;
}

// The pointer leads into the static list and stays valid for the life of the process. nullptr
// means that the catalogue uses the generic editor.
const DedicatedEditor* FindDedicatedEditor(const QString& key)
{
    for (const DedicatedEditor& e : DedicatedEditors())
        if (e.key == key)
            return &e;
    return nullptr;
}

// ------------------------------------------------------------------ the console

Console::Console(ConsoleView& view, qv::db::Connection& c, QObject* parent) : QObject(parent), m_view(view), m_c(c)
{
    // The filler captures nothing and takes the console from its context, so it serves whichever
    // Console runs it.
    ListFillers::Register(QStringLiteral("Abrir_Empresa"), [](FillContext& ctx, qint32) {
        if (ctx.console)
            ctx.console->openCompanyRecord();
    });
}

void Console::report(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("frmAdmin"), procedure, description);
}

// The connection is tested before the probes, because each probe asks the database through m_c. An
// incomplete result is reported but still returned, so the window can apply what was found.
ToolVisibility Console::FillTree()
{
    m_tree.Clear();
    m_view.TestConnection();
    ToolVisibility v = BuildSettingsTree(m_tree, [this](const QString& table) { return ModuleProbe(m_c, table); });
    if (!v.complete)
        report(QStringLiteral("Fill_Tree"), m_c.LastErrorText());
    return v;
}

// arg is the parent's id when the list belongs to a sub node and 0 for a top-level key.
void Console::RunFiller(const QString& name, qint32 arg)
{
    const Filler f = ListFillers::Find(name);
    if (!f) {
        m_list.Clear(); // the catalogue's own filler has not been built: an empty list
        return;
    }
    // The context is a local that lends references to the models and two callbacks into this
    // console, so a filler must not keep it after it returns.
    FillContext ctx{m_c, m_list, m_tree, this, [this] { m_view.TestConnection(); }, [this](int row) { m_view.ShowRow(row); }};
    f(ctx, arg);
}

// Looks the key up twice, first as a whole key and then as a sub key made of a parent and an id.
// The second lookup runs whatever the first one found, and its description replaces the first
// one's in m_def.
void Console::FillList(const QString& nodeKey)
{
    // Hidden before any lookup, so a node without a description does not keep the menus of the
    // node selected before it.
    for (const QString& menu : DispatchTable::TableMenus())
        m_view.SetMenuVisible(menu, false);
    // An empty description makes the generic commands return at their described() test instead of
    // working on the previous table.
    m_def = TableDef();
    const auto showMenus = [this](const QStringList& menus) {
        for (const QString& m : menus)
            m_view.SetMenuVisible(m, true);
    };

    if (const KeyDescription* d = DispatchTable::Find(nodeKey)) {
        m_def = d->def;
        // The description chooses whether its menus appear before or after the filler has run;
        // exactly one of the two tests shows them.
        if (!d->menusAfterFill)
            showMenus(d->menus);
        if (d->filler == QLatin1String("Fill_Opcoes"))
            FillOpcoes(d->opcoesNodeKey);
        else
            RunFiller(d->filler, 0);
        if (d->menusAfterFill)
            showMenus(d->menus);
        if (d->expandNode)
            m_tree.Expand(nodeKey);
    } else {
        // A sub key without a whole-key description also passes here, so it starts from an empty
        // list.
        m_list.Clear();
    }

    const std::optional<SubKeyMatch> sub = DispatchTable::FindSubKey(nodeKey);
    if (!sub)
        return;
    const SubKeyDescription& sd = *sub->description;
    m_def = sd.def;
    m_def.ParentValue = sub->parentId;
    bool ok = false;
    const qint32 parentId = sub->parentId.toInt(&ok);
    // The id is bound as a parameter, not written into the SQL. With a ParentField of grupo_id and
    // a parentId of "12", Filter becomes "grupo_id = ?" and FilterParams holds 12.
    if (sd.filterByParent && ok) {
        m_def.Filter = m_def.ParentField + QStringLiteral(" = ?");
        m_def.FilterParams = {parentId};
    }
    m_view.SetMenuVisible(QStringLiteral("mnOpcoes"), true);
    // The menu is already visible at this point, but no filler runs, because without a number
    // there is no parent to list.
    if (!ok) {
        report(QStringLiteral("Fill_List"), QStringLiteral("O identificador \"%1\" não é um número.").arg(sub->parentId));
        return;
    }
    // The empty parent key keeps FillOpcoes from adding tree nodes for the rows of a sub list.
    if (sd.filler == QLatin1String("Fill_Opcoes"))
        FillOpcoes(QString());
    else
        RunFiller(sd.filler, parentId);
}

// Lists the table described by m_def. Column 0 is the id and column 1 the description; the
// optional value comes next and the optional text last. The commands rely on this order when they
// read cell 1 as the description and cell 2 as the value.
void Console::FillOpcoes(const QString& parentNodeKey)
{
    m_view.TestConnection();
    m_list.Clear();
    // Tested after the clear, so a missing description leaves an empty list and not the previous
    // rows.
    if (!m_def.described())
        return;
    m_list.AddColumn(QStringLiteral("Nº Série"), 1000);
    m_list.AddColumn(m_def.DescCaption, 4500);
    if (!m_def.ValueField.isEmpty())
        m_list.AddColumn(m_def.ValueCaption, 2500, Qt::AlignRight);
    if (!m_def.TextField.isEmpty())
        m_list.AddColumn(m_def.TextCaption, 3500);
    // The '#' limits the removal to this node's own children: "t_centros_custo#" matches
    // "t_centros_custo#4" but not the neighbour "t_centros_custo_grupos".
    if (!parentNodeKey.isEmpty())
        m_tree.RemoveNodesWithPrefix(parentNodeKey + QLatin1Char('#'));

    // These names are joined into the SQL text, where a parameter cannot stand for them, so each
    // must be a plain identifier. ValueField and TextField are only looked up in the result and
    // never enter the statement.
    const QStringList names{m_def.TableName, m_def.KeyField, m_def.DescField};
    for (const QString& n : names) {
        if (!IsIdentifier(n)) {
            report(QStringLiteral("Fill_Opcoes"), QStringLiteral("Nome inválido na descrição da tabela: %1").arg(n));
            return;
        }
    }
    QString sql = QStringLiteral("SELECT * FROM ") + m_def.TableName;
    if (!m_def.Filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_def.Filter;
    sql += QStringLiteral(" ORDER BY ") + m_def.DescField;
    qv::db::RecordsetPtr rs = m_c.OpenRecordset(sql, m_def.FilterParams);
    if (!rs) {
        report(QStringLiteral("Fill_Opcoes"), m_c.LastErrorText());
        return;
    }
    // Null and empty values appear as two spaces, the same filler text that listedValue uses for
    // Null.
    const auto text = [](const QVariant& v) { return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v); };
    for (; !rs->EOF_(); rs->MoveNext()) {
        int icon = 3;
        if (m_def.HasPredef) {
            // Checked on a row, so an empty table is listed without complaint even if it lacks the
            // column; otherwise the first row ends the fill.
            if (rs->FieldIndex(QStringLiteral("predef")) < 0) {
                report(QStringLiteral("Fill_Opcoes"), QStringLiteral("A tabela %1 não tem a coluna predef.").arg(m_def.TableName));
                return;
            }
            // The icon is the list's only record of the default: 6 marks it and 3 an ordinary row.
            // ListMouseUp and Predef read it back from there.
            const QVariant p = rs->Value(QStringLiteral("predef"));
            if (qv::IsNonZero(p))
                icon = 6;
        }
        const QString id = modData::ValueText(rs->Value(m_def.KeyField));
        // A row with id 7 gets the key "#7" and the text "7"; selectedId later drops the '#' to
        // recover the number.
        ListRow row{QLatin1Char('#') + id, id, icon, {}};
        const QString desc = text(rs->Value(m_def.DescField));
        row.subItems << desc;
        if (!m_def.ValueField.isEmpty()) {
            const QVariant v = rs->Value(m_def.ValueField);
            row.subItems << (qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : qv::Format(v, QStringLiteral("#,##0.00")));
        }
        if (!m_def.TextField.isEmpty())
            row.subItems << text(rs->Value(m_def.TextField));
        m_list.AddRow(row);
        // Child keys are the parent key, '#' and the id, the form that Novo, Alterar and Apagar
        // build again from TreeKey.
        if (!parentNodeKey.isEmpty())
            m_tree.AddNode(parentNodeKey, parentNodeKey + QLatin1Char('#') + id, desc, 2);
    }
}

// A release of another button only forgets the click. A right release keeps the mark, because the
// pop-up decision needs it, and ListPopupClosed clears it later.
QString Console::ListMouseUp(bool rightButton)
{
    if (!rightButton) {
        m_itemClicked = false;
        return QString();
    }
    m_view.SetEntryEnabled(QStringLiteral("mnOpcoesNovo"), true);
    if (m_def.HasPredef) {
        m_view.SetMenuVisible(QStringLiteral("mnOpcoesPredef"), true);
        m_view.SetMenuVisible(QStringLiteral("mnBarPredef"), true);
        if (m_list.Count() > 0) {
            const int row = m_list.CurrentRow();
            // A list can have rows but no current one; that case counts as not default and gets
            // the caption "Predefinir".
            const bool isDefault = row >= 0 && m_list.Row(row).icon == 6;
            m_view.SetEntryCaption(QStringLiteral("mnOpcoesPredef"), isDefault ? QStringLiteral("Não predefinir") : QStringLiteral("Predefinir"));
        }
    } else {
        m_view.SetMenuVisible(QStringLiteral("mnOpcoesPredef"), false);
        m_view.SetMenuVisible(QStringLiteral("mnBarPredef"), false);
    }
    const int current = m_list.CurrentRow();
    const PopupDecision d = PopupRules::Decide(m_view.SelectedTreeKey(), m_itemClicked,
                                               [this, current](int col) { return m_list.Cell(current, col); });
    // Applied last, so the rules can still disable "mnOpcoesNovo", which was enabled at the top.
    for (const auto& [entry, enabled] : d.enabled)
        m_view.SetEntryEnabled(entry, enabled);
    return d.menu;
}

bool Console::RunEntry(const QString& entry)
{
    // Registered handlers are tried before launchers, so a handler under a launcher's entry name
    // takes its place.
    if (const ConsoleHandler h = ConsoleHandlers::Find(entry)) {
        h(*this);
        m_c.ClearErrors(); // the command has shown or reported what failed in it
        return true;
    }
    if (FindLauncher(entry)) {
        Launch(entry);
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ tools

namespace {
/** Creates a component; nullptr with the error's description. */
QObject* createComponent(const QString& cls, QString* error)
{
    qv::ComponentError e;
    QObject* o = qv::Components::CreateObject(cls, &e);
    // A component that fails without a description still gets a message, so the caller has
    // something to report.
    if (!o && error)
        *error = e.description.isEmpty() ? QStringLiteral("Não foi possível criar \"%1\".").arg(cls) : e.description;
    return o;
}

/** Login(user, scrambled password) on a component; its result is not looked at. */
qv::ComponentError login(QObject* o)
{
    const BackroomSession& s = BackroomSession::instance();
    QVariantList args{s.CurrentUser, s.CurrentPassword};
    return qv::CallByName(o, QStringLiteral("Login"), args);
}
} // namespace

// Each kind of launcher has its own ownership rule: windows come from OpenForm, the import reader
// is kept by this object, and the other components are released after their call unless something
// has become their parent.
void Console::Launch(const QString& entry)
{
    const ToolLauncher* t = FindLauncher(entry);
    if (!t)
        return;
    const QString procedure = entry + QStringLiteral("_Click");
    QString error;
    QObject* console = m_view.FormObject();
    switch (t->launch) {
    case Launch::Audience:
    case Launch::OwnedWindow:
    case Launch::FreeWindow: {
        FormProperties props;
        if (t->launch == Launch::Audience && !t->strView.isEmpty())
            props.append({QByteArrayLiteral("strView"), t->strView});
        QObject* w = m_view.OpenForm(t->form, props, t->ownedByConsole, &error);
        if (!w) {
            report(procedure, error);
            return;
        }
        // Owned windows are not remembered. For the others a new window replaces the earlier one
        // of the same form, and the QPointer turns null once the window is destroyed.
        if (t->launch != Launch::OwnedWindow)
            m_lastWindows.insert(t->form, w);
        return;
    }
    case Launch::Import: {
        QObject* reader = createComponent(t->form, &error);
        if (!reader) {
            report(procedure, error);
            return;
        }
        // deleteLater waits for the event loop, so a reader with a call still on the stack is not
        // destroyed beneath it.
        if (m_importReader)
            m_importReader->deleteLater(); // the console lets go of the previous reader
        // The reader must outlive this call, since it delivers its records later through
        // MakeImport.
        reader->setParent(this);
        m_importReader = reader;
        QVariantList args{QVariant::fromValue<QObject*>(console), t->code, t->caption, t->kind};
        const qv::ComponentError e = qv::CallByName(reader, QStringLiteral("Start"), args);
        if (e)
            report(procedure, e.description);
        return;
    }
    case Launch::Members:
    case Launch::Insurance: {
        QObject* o = createComponent(t->form, &error);
        if (!o) {
            // Insurance launches re-enable the console on both failure paths; on success this
            // method leaves its state alone.
            if (t->launch == Launch::Insurance)
                m_view.SetConsoleEnabled(true);
            report(procedure, error);
            return;
        }
        qv::ComponentError e = login(o); // a False from Login does not stop the launch
        // If the Login call itself fails, the operation is skipped, but the release and the report
        // below still happen.
        if (!e) {
            QVariantList args{QVariant::fromValue<QObject*>(console)};
            e = qv::CallByName(o, t->operation, args);
        }
        // A component that gained a parent during the call now belongs to that parent and is left
        // alone; one without a parent would otherwise never be freed.
        if (!o->parent())
            o->deleteLater();
        if (e) {
            if (t->launch == Launch::Insurance)
                m_view.SetConsoleEnabled(true);
            report(procedure, e.description);
        }
        return;
    }
    }
}

// Passes the reader's records to the window that the flags select. Flags without a known kind end
// the call silently.
void Console::MakeImport(const QVariant& rs, qint32 flags, const QString& fileDefs)
{
    const qv::db::RecordsetPtr records = rs.value<qv::db::RecordsetPtr>();
    // A variant of another type and a null recordset both arrive here as null and get the same
    // message.
    if (!records) {
        qv::MsgBox(QStringLiteral("Não foram recolhidos dados para importação."), qv::Mb::Information,
                   QStringLiteral("Importação de Dados"));
        return;
    }
    const ImportKind* kind = FindImportKind(flags);
    if (!kind)
        return;
    FormProperties props{{QByteArrayLiteral("Rsf"), QVariant::fromValue(records)}, {QByteArrayLiteral("File_Defs"), fileDefs}};
    if (!kind->ficheiro.isEmpty())
        props.append({QByteArrayLiteral("Ficheiro"), kind->ficheiro});
    QString error;
    QObject* w = m_view.OpenForm(kind->form, props, false, &error);
    if (!w) {
        // The transaction open on the connection (if any) is not this call's: it is left alone.
        m_view.SetBusy(false);
        // The busy and disabled states are undone only when no window opened; after a success they
        // are not touched here.
        m_view.SetConsoleEnabled(true);
        report(QStringLiteral("MakeImport"), error);
        return;
    }
    m_lastWindows.insert(kind->form, w);
}

// Opens the company's record if tbEmpresas has a row, otherwise a new one. Registered as a filler,
// it leaves the list model untouched.
void Console::openCompanyRecord()
{
    qv::db::RecordsetPtr rs = m_c.OpenRecordset(QStringLiteral("SELECT * FROM tbEmpresas"));
    if (!rs) {
        report(QStringLiteral("Fill_List"), m_c.LastErrorText());
        return;
    }
    // An existing company: the hourglass from the component's creation until its record is open.
    const bool existing = !rs->EOF_();
    if (existing)
        m_view.SetBusy(true);
    QString error;
    QObject* company = createComponent(CompanyRecordClass, &error);
    if (!company) {
        m_view.SetBusy(false);
        report(QStringLiteral("Fill_List"), error);
        return;
    }
    login(company);
    qv::ComponentError e;
    if (!existing) {
        QVariantList args{QStringLiteral("Activo"), QVariant(), 0, QVariant::fromValue<QObject*>(nullptr)};
        e = qv::CallByName(company, QStringLiteral("NovoRegisto"), args);
    } else {
        // The recordset is passed while it still stands on its first row, the same row that
        // supplies contacto_id.
        QVariantList args{QVariant::fromValue(rs), rs->Value(QStringLiteral("contacto_id")), QString(), QString(),
                          QVariant::fromValue<QObject*>(nullptr)};
        e = qv::CallByName(company, QStringLiteral("Registo"), args);
        m_view.SetBusy(false);
    }
    if (!company->parent())
        company->deleteLater();
    if (e)
        report(QStringLiteral("Fill_List"), e.description);
}

} // namespace qv::console
