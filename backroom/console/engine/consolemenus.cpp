/*
 * Holds the console's menus, and what each tools command opens, as constant tables built on first
 * use. The menus are trees of named entries; a command's name is the key that leads from the tools
 * menu to its launcher. For an import, the launcher's code leads on to a second table with the
 * form that does the import. For example, mnImportarDadosContactos finds a launcher with code 4,
 * and code 4 finds frmImportacaoContactos with tbOutros_Contactos. The tables are tied together by
 * these names and codes alone, so a change to one must be repeated in the others.
 */
#include "consolemenus.h"

namespace qv::console {

namespace {
// Builds one entry; nested calls in the children argument build the tree from the leaves up. Text
// goes through fromUtf8 because captions such as "Opções" hold accented letters, so this source
// must stay saved as UTF-8.
MenuEntry m(const char* name, const char* caption, QList<MenuEntry> children = {})
{
    return MenuEntry{QString::fromUtf8(name), QString::fromUtf8(caption), std::move(children)};
}
// A separator is an entry with neither caption nor children. Most are nameless and therefore
// cannot be told apart by name; mnBarPredef and mnPlanoSaudeBar carry a name by which they can be
// singled out.
MenuEntry sep(const char* name = "") { return MenuEntry{QString::fromUtf8(name), QString(), {}}; }
} // namespace

// Each element is a menu of its own, to be chosen by name, since most of them share the caption
// "Opções". Entry names cannot be derived from the menu's name plus a verb: mnOpcoesArmazens
// contains mnArmazensNovo, and the entry captioned "Abrir" ends in Abrir, Alterar, Modificar or
// Propriedades depending on the menu. Look the exact names up here before handling a command.
const QList<MenuEntry>& PopupMenus()
{
    static const QList<MenuEntry> menus = {
        m("mnOpcoes", "Opções",
          {m("mnOpcoesNovo", "&Novo"), m("mnOpcoesAlterar", "&Abrir"), sep(), m("mnOpcoesPredef", "Predefinido"),
           sep("mnBarPredef"), m("mnOpcoesApagar", "&Remover")}),
        m("mnOpcoesDocumentosTipos", "Opções",
          {m("mnOpcoesDocumentosTiposNovo", "Novo"), m("mnOpcoesDocumentosTiposAbrir", "Abrir"), sep(),
           m("mnOpcoesDocumentosTiposRemover", "Remover")}),
        m("mnOpcoesDocumentosTiposFornec", "Opções",
          {m("mnOpcoesDocumentosTiposFornecNovo", "Novo"), m("mnOpcoesDocumentosTiposFornecAbrir", "Abrir"), sep(),
           m("mnOpcoesDocumentosTiposFornecRemover", "Remover")}),
        m("mnAdvogados", "Opções", {m("mnAdvogadosNovo", "Novo"), m("mnAdvogadosAbrir", "Abrir"), sep(), m("mnAdvogadosRemover", "Remover")}),
        m("mnTrabalhos", "Opções", {m("mnTrabalhosNovo", "Novo"), m("mnTrabalhosAbrir", "Abrir"), sep(), m("mnTrabalhosRemover", "Remover")}),
        m("mnCores", "Opções", {m("mnCoresNovo", "Novo"), m("mnCoresAlterar", "Abrir"), sep(), m("mnCoresRemover", "Remover")}),
        m("mnTamanhos", "Opções", {m("mnTamanhosNovo", "Novo"), m("mnTamanhosAlterar", "Abrir"), sep(), m("mnTamanhosRemover", "Remover")}),
        m("mnTiposPreco", "Opções",
          {m("mnTiposPrecoNovo", "&Novo"), m("mnTiposPrecoAbrir", "&Abrir"), sep(),
           m("mnTiposPrecoPredefVenda", "Definir como Preço Venda Predefinido"),
           m("mnTiposPrecoPredefCusto", "Definir como Preço Custo Predefinido"),
           m("mnTiposPrecoPredefEncomenda", "Definir como Preço Encomenda Predefinido"), sep(), m("mnTiposPrecoRemover", "&Remover")}),
        m("mnCustos", "Opções", {m("mnCustosNovo", "&Novo"), m("mnCustosPropriedades", "&Abrir"), sep(), m("mnCustosRemover", "&Remover")}),
        m("mnOpcoesTitulos", "Opções", {m("mnTitulosNovo", "&Novo"), m("mnTitulosModificar", "&Abrir"), sep(), m("mnTitulosRemover", "&Remover")}),
        m("mnRelacoes", "Opções", {m("mnRelacoesNovo", "&Novo"), m("mnRelacoesAlterar", "&Abrir"), sep(), m("mnRelacoesRemover", "&Remover")}),
        m("mnAdvogadosPrecos", "Opções",
          {m("mnAdvogadosPrecosNovo", "&Novo"), m("mnAdvogadosPrecosAbrir", "&Abrir"), sep(), m("mnAdvogadosPrecosRemover", "&Remover")}),
        m("mnOpcoesArmazens", "Opções",
          {m("mnArmazensNovo", "&Novo"), m("mnArmazensPropriedades", "&Abrir"), sep(), m("mnArmazensRemover", "&Remover")}),
        m("mnContasBancarias", "Opções", {m("mnContasNovo", "&Novo"), m("mnContasAlterar", "&Abrir"), sep(), m("mnContasRemover", "&Remover")}),
        m("mnOpcoesContadores", "Opções", {m("mnOpcoesContadoresPropriedades", "&Propriedade")}),
        m("mnLogins", "Logins",
          {m("mnLoginNovo", "Novo Login"), m("mnLoginPropriedades", "&Abrir"), sep(), m("mnLoginPassword", "Alterar Palavra-Passe"),
           sep(), m("mnLoginApagar", "&Apagar Login")}),
        m("mnGroups", "Grupos de Utilizadores",
          {m("mnGroupsNovo", "&Novo Grupo"), sep(), m("mnGroupsPropriedades", "&Abrir"), sep(), m("mnGroupsApagar", "Apagar Grupo")}),
        m("mnPolicies", "Políticas de Segurança", {m("mnPoliciesPropriedades", "&Propriedades")}),
    };
    return menus;
}

// Unlike PopupMenus, the elements here are the entries of a single menu. Entries with children are
// only headings; each named entry without children has a launcher of the same name in
// ToolLaunchers. The tree is up to three levels deep, as in mnPlanoSaude, mnPlanoSaudeDividas,
// mnPlanoSaudeDividasCartas, so code that walks it has to recurse.
const QList<MenuEntry>& ToolsMenu()
{
    static const QList<MenuEntry> menu = {
        m("mnMailingsMain", "Criar Mailings (Cartas)",
          {m("mnMailingsAssociados", "Associados"), m("mnMailingsClientes", "Clientes"), m("mnMailings", "Contactos Diversos"),
           m("mnMailingsFornecedores", "Fornecedores")}),
        m("mnEmailsMain", "Enviar Emails (Newsletter)",
          {m("mnEmailsAssociados", "Associados"), m("mnEmailsClientes", "Clientes"), m("mnEmails", "Contactos Diversos"),
           m("mnEmailsFornecedores", "Fornecedores")}),
        sep(),
        m("mnImportarDados", "Importar Dados",
          {m("mnImportarDadosAssociados", "&Associados"), m("mnImportarDadosClientesAdvogados", "Clientes (Advogados)"),
           m("mnImportarDadosContactos", "&Contactos"), m("mnImportarDadosEntidades", "&Entidades de Custos"),
           m("mnImportarDadosDocumentos", "&Documentos de Clientes"),
           m("mnImportarDadosDocumentosPagamentos", "&Documentos de Clientes (Pagamentos)"),
           m("mnImportarDadosQuotizacoes", "Quotizações"), m("mnImportarDadosQuotizacoesPagamentos", "Quotizações (Pagamentos)"),
           sep(), m("mnImportarDadosRelatorios", "&Ver Relatórios de Importação")}),
        m("mnQuotasMenu", "Quotizações", {m("mnQuotas", "Processar Quotas"), m("mnQuotasRemover", "Remover Quotas")}),
        m("mnExportar", "Exportar Registos",
          {m("mnSIBSMEPS", "Exportar Referências Multibanco (AEPS)"), m("mnExportarDescontos", "Exportar Descontos no Vencimento")}),
        sep(),
        m("mnImprimirDuplicados", "&Imprimir Cópias de Documentos"),
        sep(),
        m("mnCertificacao", "Certificação de Software",
          {m("mnHash", "Reconstuir Assinaturas Digitais (Hash)"), m("mnSAFT", "Exportar Ficheiro SAFT")}),
        sep("mnPlanoSaudeBar"),
        m("mnPlanoSaude", "Plano de Saúde",
          {m("mnPlanoSaudeDividas", "Dívidas",
             {m("mnPlanoSaudeDividasCartas", "Cartas de Dívidas"), m("mnPlanoSaudeDividasListagem", "Listagem de Dívidas")}),
           sep(),
           m("mnPlanoSaudeTransferencias", "Transferências",
             {m("mnPlanoSaudeTransferenciasExportar", "Exportar Registos"),
              m("mnPlanoSaudeTransferenciasListagem", "Listagem de Transferências")}),
           sep(), m("mnPlanoSaudeHospitais", "Listagem de Pagamentos a Hospitais"), sep(),
           m("mnPlanoSaudeVerificar", "Verificar Integridade da Base de Dados"), m("mnPlanoSaudeFecho", "Fecho da Anuidade")}),
    };
    return menu;
}

// Gives one record for each command of ToolsMenu, with launch telling which kind of opening
// applies and so which other fields matter. The three helpers below fill only the fields of their
// own kind and leave the rest at the defaults of ToolLauncher. A new tools command needs both a
// menu entry and a record here with exactly the same name.
const QList<ToolLauncher>& ToolLaunchers()
{
    auto win = [](const char* entry, Launch l, const char* form, const char* view, bool owned) {
        ToolLauncher t;
        t.entry = QString::fromUtf8(entry);
        t.launch = l;
        t.form = QString::fromUtf8(form);
        t.strView = QString::fromUtf8(view);
        // Ownership is passed separately because launch does not settle it: both frmMaillings and
        // frmEmailsContactos use Launch::Audience, but only the second is owned by the console.
        t.ownedByConsole = owned;
        return t;
    };
    // Every import starts through the same reader class, so the code is what sets one apart and
    // must also exist in ImportKinds. The kind text is not unique: codes 4 and 301 both use
    // "Contactos" and differ in caption.
    auto imp = [](const char* entry, qint32 code, const char* caption, const char* kind) {
        ToolLauncher t;
        t.entry = QString::fromUtf8(entry);
        t.launch = Launch::Import;
        t.form = ImportReaderClass;
        t.code = code;
        t.caption = QString::fromUtf8(caption);
        t.kind = QString::fromUtf8(kind);
        return t;
    };
    // These commands share one class as well, and the operation name selects the work to be done.
    auto ins = [](const char* entry, const char* operation) {
        ToolLauncher t;
        t.entry = QString::fromUtf8(entry);
        t.launch = Launch::Insurance;
        t.form = InsureClass;
        t.operation = QString::fromUtf8(operation);
        return t;
    };
    // The lambda runs at once, during the first call, so capturing the local helpers by reference
    // leaves nothing dangling. Later calls return the finished list without building it again.
    static const QList<ToolLauncher> launchers = [&] {
        const char* members = "vwAssociados_Completos_Activos";
        const char* clients = "vwClientes_Completos";
        const char* suppliers = "vwFornecedores_Completos";
        QList<ToolLauncher> l = {
            win("mnMailingsAssociados", Launch::Audience, "frmMaillings", members, false),
            win("mnMailingsClientes", Launch::Audience, "frmMaillings", clients, false),
            win("mnMailings", Launch::Audience, "frmMaillings", "", false),
            win("mnMailingsFornecedores", Launch::Audience, "frmMaillings", suppliers, false),
            win("mnEmailsAssociados", Launch::Audience, "frmEmailsContactos", members, true),
            win("mnEmailsClientes", Launch::Audience, "frmEmailsContactos", clients, true),
            win("mnEmails", Launch::Audience, "frmEmailsContactos", "", true),
            win("mnEmailsFornecedores", Launch::Audience, "frmEmailsContactos", suppliers, true),
            win("mnExportarDescontos", Launch::OwnedWindow, "frmDescontos", "", true),
            win("mnHash", Launch::OwnedWindow, "frmHash", "", true),
            win("mnImportarDadosRelatorios", Launch::FreeWindow, "frmRelatoriosImportacao", "", false),
            win("mnImprimirDuplicados", Launch::FreeWindow, "frmImprimirCopiasDocumentos", "", false),
            win("mnQuotas", Launch::OwnedWindow, "frmProcessarQuotas", "", true),
            win("mnSIBSMEPS", Launch::OwnedWindow, "frmSIBSAEPS", "", true),
            win("mnSAFT", Launch::OwnedWindow, "frmSAFT", "", true),
            imp("mnImportarDadosAssociados", 100, "Associados", "Associados"),
            imp("mnImportarDadosClientesAdvogados", 301, "Clientes (Advogados)", "Contactos"),
            imp("mnImportarDadosContactos", 4, "Contactos", "Contactos"),
            imp("mnImportarDadosEntidades", 12, "Entidades", "Entidades"),
            imp("mnImportarDadosDocumentos", 250, "Documentos", "Documentos"),
            imp("mnImportarDadosDocumentosPagamentos", 251, "Documentos Pagamentos", "Documentos Pagamentos"),
            imp("mnImportarDadosQuotizacoes", 101, "Quotizações", "Quotizações"),
            imp("mnImportarDadosQuotizacoesPagamentos", 102, "Quotizações (Pagamentos)", "Quotizações Pagamentos"),
            ins("mnPlanoSaudeDividasCartas", "CallCartasDividas"),
            ins("mnPlanoSaudeDividasListagem", "CallListagemDividas"),
            ins("mnPlanoSaudeTransferenciasExportar", "CallTransferenciasExport"),
            ins("mnPlanoSaudeTransferenciasListagem", "CallTransferenciasListagem"),
            ins("mnPlanoSaudeHospitais", "CallHospitaisPagamentos"),
            ins("mnPlanoSaudeVerificar", "CallManutencaoDados"),
            ins("mnPlanoSaudeFecho", "CallFechoAno"),
        };
        // Filled by hand because no helper fits: this command names an operation, as ins does, but
        // with a different class and launch kind.
        ToolLauncher q;
        q.entry = QStringLiteral("mnQuotasRemover");
        q.launch = Launch::Members;
        q.form = QuotasClass;
        q.operation = QStringLiteral("ShowRemoverQuotas");
        l.append(q);
        return l;
    }();
    return launchers;
}

// The name must match in full, as mnMailings is also the beginning of mnMailingsClientes. Headings
// and separators have no launcher and give nullptr, so test the result before use. The pointer
// refers to an element of the constant static list, stays valid until the program ends and must
// not be deleted.
const ToolLauncher* FindLauncher(const QString& entry)
{
    for (const ToolLauncher& t : ToolLaunchers())
        if (t.entry == entry)
            return &t;
    return nullptr;
}

// Maps an import code to the form that handles it. Codes 4 and 301 share frmImportacaoContactos
// and are told apart by the table name in the last field. Every code used by an Import launcher
// has its row here; without one, the menu command would still be found but its form would not.
const QList<ImportKind>& ImportKinds()
{
    static const QList<ImportKind> kinds = {
        {4, QStringLiteral("frmImportacaoContactos"), QStringLiteral("tbOutros_Contactos")},
        {12, QStringLiteral("frmImportacaoEntidades"), QString()},
        {100, QStringLiteral("frmImportacaoAssociados"), QString()},
        {101, QStringLiteral("frmImportacaoQuotizacoes"), QString()},
        {102, QStringLiteral("frmImportacaoQuotizacoesPagamentos"), QString()},
        {250, QStringLiteral("frmImportacaoDocumentos"), QString()},
        {251, QStringLiteral("frmImportacaoDocumentosPagamentos"), QString()},
        {301, QStringLiteral("frmImportacaoContactos"), QStringLiteral("tbClientes_Advogados")},
    };
    return kinds;
}

// Returns nullptr for an unknown code. The search is linear and stops at the first match, so the
// order of rows does not matter as long as each code appears once.
const ImportKind* FindImportKind(qint32 code)
{
    for (const ImportKind& k : ImportKinds())
        if (k.code == code)
            return &k;
    return nullptr;
}

} // namespace qv::console
