/*
 * Maps the key of a tree node to what the console has to set up for it: the table definition, the
 * menus to show and the name of the list filler. Four static row arrays, one per style of key, are
 * turned into descriptions once, when the table is first asked for. Find then answers for whole
 * keys and FindSubKey for keys made of a prefix and a parent id, while Register adds to the same
 * shared table or replaces an entry in it. Fillers are held by name only, so each name must match
 * one known to the filler registry or to the owner.
 */
#include "dispatchtable.h"
#include <QHash>
#include "dialect.h"

namespace qv::console {

// Leaves the decision to the database layer, so that the console and the dialect code accept the
// same names.
bool IsIdentifier(const QString& name)
{
    return qv::db::IsPlainName(name);
}

namespace {

// Every row of kGeneric gets this one menu and this one filler, which is why that struct has no
// column for either.
const QString Opcoes = QStringLiteral("mnOpcoes");
const QString FillOpcoes = QStringLiteral("Fill_Opcoes");

// One row per key that the shared list can show without a filler of its own. An empty literal
// means that the key does not use the field. Captions are written here because the shared list has
// no column headings of its own for a key.
struct Generic {
    const char* key;
    const char* table;
    const char* keyField;
    // This need not be the column called descrit: t_iva puts tx here under "Taxa" and gives
    // descrit as the second text under "Descrição".
    const char* descField;
    const char* descCaption;
    const char* textField;
    const char* textCaption;
    QStringList dependents;
    bool predef;
    // A condition in SQL form, copied unchanged into the definition. Of these rows only
    // t_saude_plafonds has one, which keeps to the rows whose rubrica_id_main is null.
    const char* filter;
};

// Keys listed by the generic lookup list.
const Generic kGeneric[] = {
    {"t_templates_documentos", "tbDocumentos_Templates", "template_id", "descrit", "Template", "", "", {"tbDocumentos"}, false, ""},
    {"t_validadores", "vwValidadores", "validador_id", "descrit", "Utilizador Autorizado", "level", "Nível", {"tbCustos_Recibos_Autorizacoes"}, false, ""},
    {"t_validadores_niveis", "tbValidadores_Levels", "level_id", "descrit", "Nível", "", "", {"tbValidadores"}, false, ""},
    {"t_templates_recibos", "tbDocumentos_Recibos_Templates", "template_id", "descrit", "Nome do Template", "", "", {"tbDocumentos"}, false, ""},
    {"t_custos_docs", "tbCustos_Tipos_Documentos", "doc_tipo_id", "descrit", "Tipo de Documento", "", "", {"tbCustos"}, true, ""},
    {"t_iva", "tbTaxas_Iva", "iva_id", "tx", "Taxa", "descrit", "Descrição",
     {"tbDocumentos_Details", "tbDocumentos_Fornec_Details", "tbCustos_Details", "tbProdutos_Precos", "tbEncomendas_Details",
      "tbEncomendas_Fornec_Details"},
     true, ""},
    {"t_associados_bases", "tbAssociados_Bases", "base_id", "descrit", "Base", "", "", {"tbAssociados"}, false, ""},
    {"t_associados_categorias", "tbAssociados_Categorias", "categoria_id", "descrit", "Categoria", "", "", {"tbAssociados"}, false, ""},
    {"t_isencoes", "tbTaxas_IVA_Insencoes", "isencao_id", "descrit", "Isenções de IVA", "", "", {}, true, ""},
    {"t_associados_empresas", "tbAssociados_Empresas", "empresa_id", "descrit", "Empresa", "", "", {"tbAssociados"}, false, ""},
    {"t_associados_modos_pagamento", "tbAssociados_Modos_Pagamentos", "modo_pagamento_id", "descrit", "Modo de Pagamento", "", "", {"tbAssociados"}, false, ""},
    {"t_associados_situacoes_laborais", "tbAssociados_Situacoes_Laborais", "situacao_laboral_id", "descrit", "Situação Laboral", "", "",
     {"tbAssociados", "tbAssociados_Situacoes_Laborais_Historico"}, false, ""},
    {"t_associados_situacoes_laborais_causas", "tbAssociados_Situacoes_Laborais_Causas", "situacao_laboral_causa_id", "descrit",
     "Causa da Situação Laboral", "", "", {"tbAssociados", "tbAssociados_Situacoes_Laborais_Historico"}, false, ""},
    {"t_associados_grupos", "tbAssociados_Tipos", "tipo_id", "descrit", "Grupo", "", "", {"tbAssociados"}, false, ""},
    {"t_saude_hospitais", "tbPlano_Saude_Hospitais", "hospital_id", "nome", "Hospital", "code", "Código", {"tbPlano_Saude_Movimentos"}, false, ""},
    {"t_saude_instituicoes", "tbPlano_Saude_OutrasInstituicoes", "oe_id", "descrit", "Instituição de Saúde", "", "", {"tbPlano_Saude_Movimentos"}, false, ""},
    {"t_saude_plafonds", "tbPlano_Saude_Plafonds", "rubrica_id", "code", "Código", "descrit", "Cobertura Principal / Agregadora",
     {"tbPlano_Saude_Movimentos"}, false, "rubrica_id_main is null"},
    {"t_saude_seguradoras", "tbPlano_Saude_Familias_Seguradoras", "seguradora_id", "descrit", "Seguradora", "", "", {"tbPlano_Saude_Familias"}, false, ""},
    {"t_arquivo_documental", "tbArquivo_Documental_Classes", "descrit_id", "descrit", "Arquivo Documental (Classificação)", "", "",
     {"tbArquivo_Documental"}, false, ""},
    {"t_categorias", "tbContactos_Eventos_Tipos", "evento_id", "descrit", "Categorias (Classificação)", "", "", {"tbContactos_Eventos"}, false, ""},
    {"t_empresas", "tbContactos_Empresas", "empresa_id", "descrit", "Empresa", "", "", {}, false, ""},
    {"t_departamentos", "tbContactos_Departamentos", "dep_id", "descrit", "Departamento", "", "", {}, false, ""},
    {"t_cargos", "tbContactos_Cargos", "cargo_id", "descrit", "Cargo", "", "", {}, false, ""},
    {"t_areas_negocios", "tbContactos_Institucionais_Areas_Negocio", "area_negocio_id", "descrit", "Àrea de Negócio", "", "",
     {"tbContactos_Institucionais"}, false, ""},
    {"t_tipos_sociedade", "tbContactos_Institucionais_Tipos", "tipo_sociedade_id", "descrit", "Tipo de Sociedade", "", "",
     {"tbContactos_Institucionais"}, false, ""},
    {"t_tribunais", "tbProcessos_Tribunais_Descrits", "descrit_id", "descrit", "Tribunal", "", "", {"tbProcessos_Tribunais"}, false, ""},
};

// One row per key whose table is described for editing but which is listed by a filler of its own.
// There is no column for the description field, because the constructor sets it to descrit for all
// of them; a table that names it otherwise cannot be added here without changing that.
struct Described {
    const char* key;
    const char* table;
    const char* keyField;
    QStringList dependents;
    const char* valueField;
    const char* counter;
    // Filled only for keys whose rows have child nodes, and then equal to the key itself. Three
    // things go together: this value, expand set to true, and a kSub row whose prefix is the key
    // plus "#". t_familias, for example, has the prefix "t_familias#".
    const char* treeKey;
    bool hasSystem;
    // Sets the HasPredef flag and nothing else. The menus for it are not derived from the flag, so
    // they have to be named in the menus column of the row.
    bool predef;
    QStringList menus;
    const char* filler;
    // The centre lists use Zero because their filler reads the argument as the id of the row to
    // select, and 0 selects none.
    FillArg arg;
    bool expand;
};

// Keys that describe their table for the generic editor but are listed by the owner's filler.
const Described kDescribed[] = {
    {"t_contadores_docs", "tbCustos_Tipos_Documentos", "doc_tipo_id", {"tbCustos"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Contadores_Docs", FillArg::None, false},
    {"t_profissoes", "tbProfissoes", "profissao_id", {}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Profissoes", FillArg::None, false},
    {"t_nacionalidades", "tbNacionalidades", "nac_id", {"tbContactos_Singulares"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Nacionalidades", FillArg::None, false},
    {"t_paises", "tbPaises", "pais_id", {"tbContactos_Moradas"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Paises", FillArg::None, false},
    {"t_modos_pagamento", "tbModos_Pagamento", "modo_pagamento_id",
     {"tbCustos_Pagamentos", "tbDocumentos_Fornec_Pagamentos", "tbDocumentos_Pagamentos"}, "", "", "", false, false,
     {"mnOpcoes", "mnOpcoesPredef", "mnBarPredef"}, "Fill_Modos_Pagamento", FillArg::None, false},
    {"t_tipos_retorno", "tbEncomendas_Estados", "estado_id", {"tbEncomendas_Retorno"}, "", "retorno_estado_id", "", false, false, {"mnOpcoes"}, "Fill_Tipos_Retorno", FillArg::None, false},
    {"t_centros_custo", "tbCentros_Custo", "centro_id", {"tbCustos"}, "", "", "", false, true, {"mnOpcoes", "mnOpcoesPredef", "mnBarPredef"}, "Fill_Centros_Custo", FillArg::Zero, false},
    {"t_familias", "tbProdutos_Familias", "familia_id", {"tbProdutos", "tbProdutos_Subfamilias"}, "", "familia_id", "t_familias", false, false, {"mnOpcoes"}, "Fill_Familias", FillArg::None, true},
    {"t_tipos_custo_grupos", "tbCustos_Tipos_Grupos", "grupo_id", {"tbCustos_Tipos"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Tipos_Custos_Grupos", FillArg::None, false},
    {"t_centros_custo_grupos", "tbCentros_Custo_Grupos", "grupo_id", {"tbCentros_Custo"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Centros_Custo_Grupos", FillArg::Zero, false},
    {"t_condicoes_pagamento", "tbCondicoes_Pagamento", "cond_pag_id", {"tbDocumentos", "tbDocumentos_Fornec"}, "no_dias", "cond_pag_id", "", false, false,
     {"mnOpcoes", "mnOpcoesPredef", "mnBarPredef"}, "Fill_Condicoes_Pagamento", FillArg::None, false},
    {"t_tipos_outros", "tbOutros_Contactos_Tipos", "tipo_id", {"tbOutros_Contactos"}, "", "", "t_tipos_outros", true, false, {"mnOpcoes"}, "Fill_TOutros", FillArg::None, true},
    {"t_advogados_grupos", "tbClientes_Advogados_Tipos", "tipo_id", {"tbClientes_Advogados"}, "", "", "t_advogados_grupos", true, false, {"mnOpcoes"}, "Fill_TClientes_Advogados", FillArg::None, true},
    {"t_tipos_clientes", "tbClientes_Tipos", "tipo_id", {"tbClientes"}, "", "", "t_tipos_clientes", true, false, {"mnOpcoes"}, "Fill_TClientes", FillArg::None, true},
    {"t_tipos_fornecedores", "tbFornecedores_Tipos", "tipo_id", {"tbFornecedores"}, "", "", "t_tipos_fornecedores", true, false, {"mnOpcoes"}, "Fill_TFornecedores", FillArg::None, true},
    {"t_tipos_entidades", "tbEntidades_Custos_Tipos", "tipo_id", {"tbEntidades_Custos"}, "", "", "t_tipos_entidades", true, false, {"mnOpcoes"}, "Fill_TEntidades", FillArg::None, true},
    {"t_bancos", "tbContas_Bancarias_Bancos", "banco_id", {"tbContas_Bancarias"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Bancos", FillArg::None, false},
    {"t_contas_bancarias_tipos", "tbContas_Bancarias_Tipos", "tipo_id", {"tbContas_Bancarias"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Contas_Bancarias_Tipos", FillArg::None, false},
    {"t_advogados_processos", "tbProcessos_Tipos", "tipo_id", {"tbProcessos"}, "", "", "", false, false, {"mnOpcoes"}, "Fill_Processos_Tipos", FillArg::None, false},
    {"t_advogados_trabalhos", "tbProcessos_Trabalhos_Tipos", "tipo_id", {"tbProcessos_Trabalhos"}, "", "", "", false, false, {"mnTrabalhos"}, "Fill_Trabalhos_Tipos", FillArg::None, false},
};

// One row per key that needs only a menu and a filler. The table definition stays at its defaults,
// apart from the two procedures that the constructor sets for t_tipos_precos.
struct Plain {
    const char* key;
    // At most one menu; an empty literal means that the key shows none, as for t_cores.
    const char* menu;
    const char* filler;
    FillArg arg;
    // True for the users, groups, policies and relations keys, whose list is filled before their
    // menus are shown.
    bool menusAfterFill;
};

// Keys that set no description: the owner's own handlers edit their tables.
const Plain kPlain[] = {
    {"t_tipos_documentos", "mnOpcoesDocumentosTipos", "Fill_Documentos_Tipos", FillArg::Zero, false},
    {"t_tipos_documentos_fornec", "mnOpcoesDocumentosTiposFornec", "Fill_Documentos_Tipos_Fornec", FillArg::Zero, false},
    {"t_titulos", "mnOpcoesTitulos", "Fill_Titulos", FillArg::None, false},
    {"t_cores", "", "Fill_Cores", FillArg::None, false},
    {"t_tamanhos", "", "Fill_Tamanhos", FillArg::None, false},
    {"t_cod_postais", "", "Fill_CPostais", FillArg::None, false},
    {"t_advogados_precos", "", "Fill_Advogados_Precos", FillArg::Zero, false},
    {"t_tipos_precos", "mnTiposPreco", "Fill_Tipos_Precos", FillArg::None, false},
    {"t_tipos_custos", "mnCustos", "Fill_Tipos_Custos", FillArg::Zero, false},
    {"t_contadores", "mnOpcoesContadores", "Fill_Contadores", FillArg::None, false},
    {"t_users", "mnLogins", "Fill_Users", FillArg::None, true},
    {"t_grupos", "mnGroups", "Fill_Grupos", FillArg::None, true},
    {"t_politicas", "mnPolicies", "Fill_Politicas", FillArg::None, true},
    {"t_armazens", "mnOpcoesArmazens", "Fill_Armazens", FillArg::None, false},
    {"t_relacoes", "mnRelacoes", "Fill_Relacoes", FillArg::Zero, true},
    {"t_advogados_listar", "mnOpcoes", "Fill_Advogados", FillArg::None, false},
    {"t_contas_bancarias", "mnContasBancarias", "Fill_Contas_Bancarias", FillArg::None, false},
    {"t_empresa", "", "Abrir_Empresa", FillArg::None, false},
};

// One row per kind of child node. The prefix is the parent's key plus "#", and the id of the
// parent row follows it in the node key. No prefix here is the start of another, so the order of
// the rows does not affect the lookup.
struct Sub {
    const char* prefix;
    const char* table;
    const char* dependent;
    // The column of the sub-table that holds the parent's id, for example familia_id in
    // tbProdutos_Subfamilias, which points to tbProdutos_Familias.
    const char* parentField;
    const char* parentTable;
    const char* counter;
    const char* filler;
};

const Sub kSub[] = {
    {"t_familias#", "tbProdutos_Subfamilias", "tbProdutos", "familia_id", "tbProdutos_Familias", "subfamilia_id", "Fill_Sub_Familias"},
    {"t_tipos_outros#", "tbOutros_Contactos_Tipos_Sub", "tbOutros_Contactos", "tipo_id", "tbOutros_Contactos_Tipos", "", "Fill_TOutros_Sub"},
    {"t_advogados_grupos#", "tbClientes_Advogados_Tipos_Sub", "tbClientes_Advogados", "tipo_id", "tbClientes_Advogados_Tipos", "",
     "Fill_TClientes_Advogados_Sub"},
    {"t_tipos_clientes#", "tbClientes_Tipos_Sub", "tbClientes", "tipo_id", "tbClientes_Tipos", "", "Fill_TClientes_Sub"},
    {"t_tipos_fornecedores#", "tbFornecedores_Tipos_Sub", "tbFornecedores", "tipo_id", "tbFornecedores_Tipos", "", "Fill_TFornecedores_Sub"},
    {"t_tipos_entidades#", "tbEntidades_Custos_Tipos_Sub", "tbEntidades_Custos", "tipo_id", "tbEntidades_Custos_Tipos", "", "Fill_TEntidades_Sub"},
    {"t_associados_grupos#", "tbAssociados_Tipos_Sub", "tbAssociados", "tipo_id", "tbAssociados_Tipos", "", "Fill_Opcoes"},
};

// The literals hold accented captions such as "Nível", so they must be read as UTF-8; a Latin-1
// conversion would turn the accented letter into two characters.
QString s(const char* text) { return QString::fromUtf8(text); }

// The descriptions in two forms: a list that keeps their order and a hash that finds a key's
// position in it. Both must change together, which is why keys are stored through add and nowhere
// else.
struct Tables {
    QList<KeyDescription> keys;
    QHash<QString, int> index; // key -> position in keys
    QList<SubKeyDescription> subs;

    Tables()
    {
        // The arrays are read in the order generic, described, plain, and that is the order Keys()
        // returns. A key repeated in a later array would replace the earlier description but keep
        // its place.
        for (const Generic& g : kGeneric) {
            KeyDescription d;
            d.key = s(g.key);
            d.def.TableName = s(g.table);
            d.def.KeyField = s(g.keyField);
            d.def.DescField = s(g.descField);
            d.def.DescCaption = s(g.descCaption);
            d.def.TextField = s(g.textField);
            d.def.TextCaption = s(g.textCaption);
            d.def.DependentTables = g.dependents;
            d.def.HasPredef = g.predef;
            d.def.Filter = s(g.filter);
            d.menus = {Opcoes};
            d.filler = FillOpcoes;
            // The only key of the shared list whose rows have child nodes. It needs the tree key
            // and the expansion that other parent keys get from kDescribed, and also the node key
            // to hand to Fill_Opcoes, since that filler serves many keys and cannot know the node
            // by itself.
            if (d.key == QLatin1String("t_associados_grupos")) {
                d.def.TreeKey = d.key;
                d.opcoesNodeKey = d.key;
                d.expandNode = true;
            }
            add(d);
        }
        for (const Described& x : kDescribed) {
            KeyDescription d;
            d.key = s(x.key);
            d.def.TableName = s(x.table);
            d.def.KeyField = s(x.keyField);
            d.def.DescField = QStringLiteral("descrit");
            if (d.key == QLatin1String("t_contadores_docs"))
                d.def.DescCaption = QStringLiteral("Tipo de Documento");
            d.def.DependentTables = x.dependents;
            d.def.ValueField = s(x.valueField);
            d.def.CounterName = s(x.counter);
            d.def.TreeKey = s(x.treeKey);
            d.def.HasSystem = x.hasSystem;
            d.def.HasPredef = x.predef;
            d.menus = x.menus;
            d.filler = s(x.filler);
            d.arg = x.arg;
            d.expandNode = x.expand;
            add(d);
        }
        for (const Plain& p : kPlain) {
            KeyDescription d;
            d.key = s(p.key);
            // Tests the first character of the literal. Without the test, a key with no menu would
            // get a list holding one empty menu name instead of an empty list.
            if (*p.menu)
                d.menus = {s(p.menu)};
            d.filler = s(p.filler);
            d.arg = p.arg;
            d.menusAfterFill = p.menusAfterFill;
            // Prices are added and deleted through named procedures, so this plain key carries two
            // definition fields although it names no table.
            if (d.key == QLatin1String("t_tipos_precos")) {
                d.def.AddProcedure = QStringLiteral("ADD_TIPO_PRECO");
                d.def.DeleteProcedure = QStringLiteral("DELETE_TIPO_PRECO");
            }
            add(d);
        }
        for (const Sub& x : kSub) {
            SubKeyDescription d;
            d.prefix = s(x.prefix);
            d.def.TableName = s(x.table);
            // The sub-tables share the key column subtipo_id; product sub-families are the
            // exception and are corrected just below.
            d.def.KeyField = QStringLiteral("subtipo_id");
            if (d.prefix == QLatin1String("t_familias#"))
                d.def.KeyField = QStringLiteral("subfamilia_id");
            d.def.DescField = QStringLiteral("descrit");
            d.def.DependentTables = {s(x.dependent)};
            d.def.ParentField = s(x.parentField);
            d.def.ParentTable = s(x.parentTable);
            d.def.CounterName = s(x.counter);
            d.filler = s(x.filler);
            // This prefix is listed by the shared filler, which has to be told to keep only the
            // parent's rows. The other prefixes name fillers of their own, whose queries take the
            // parent id as a parameter, so they leave the flag off.
            if (d.prefix == QLatin1String("t_associados_grupos#")) {
                d.def.DescCaption = QStringLiteral("Sub-Grupo");
                d.filterByParent = true;
            }
            subs.append(d);
        }
    }

    // Stores a description under its key. A known key has its whole description replaced at the
    // same position, with no merging of fields, so a caller must pass a complete one.
    void add(const KeyDescription& d)
    {
        const auto it = index.constFind(d.key);
        if (it != index.constEnd()) {
            keys[*it] = d;
            return;
        }
        // The size is read before the append, so it is the position the new entry will take: with
        // 3 keys stored, the new one gets index 3. Swapping the two lines would make the index
        // point one past the entry.
        index.insert(d.key, int(keys.size()));
        keys.append(d);
    }
};

// Built on the first call and shared from then on. The constructor reads the arrays above, so that
// first call must come after they are initialised, not from a static initialiser in another source
// file.
Tables& tables()
{
    static Tables t;
    return t;
}

} // namespace

// The result points into the shared list and is not a copy. A later Register may move the list's
// storage or overwrite the entry, so use the pointer at once or copy what it points to.
const KeyDescription* DispatchTable::Find(const QString& key)
{
    Tables& t = tables();
    const auto it = t.index.constFind(key); // QHash compares with case
    return it == t.index.constEnd() ? nullptr : &t.keys.at(*it);
}

// Splits a child node's key into its description and the parent id. "t_familias#12" gives the
// t_familias# entry and "12"; "t_familias#" alone gives nothing, because an id must follow. The id
// is returned as text and is not checked to be a number.
std::optional<SubKeyMatch> DispatchTable::FindSubKey(const QString& key)
{
    for (const SubKeyDescription& d : tables().subs) {
        if (key.size() > d.prefix.size() && key.startsWith(d.prefix, Qt::CaseSensitive))
            return SubKeyMatch{&d, key.mid(d.prefix.size())};
    }
    return std::nullopt;
}

// Built-in keys are already in place when this runs, because tables() creates them first, so a
// registered description wins over the built-in one with the same key.
void DispatchTable::Register(const KeyDescription& description)
{
    tables().add(description);
}

// The returned list is a value: a Register made afterwards does not show in it.
QList<KeyDescription> DispatchTable::Keys() { return tables().keys; }

QList<SubKeyDescription> DispatchTable::SubKeys() { return tables().subs; }

// Each menu named by a built-in row is in this list. A new description that shows another menu
// needs its name added here, or the menu would not be hidden when the next key is dispatched. The
// list may also hold names that no built-in row uses, such as mnCores.
const QStringList& DispatchTable::TableMenus()
{
    static const QStringList menus = {
        QStringLiteral("mnOpcoes"), QStringLiteral("mnOpcoesPredef"), QStringLiteral("mnBarPredef"),
        QStringLiteral("mnLogins"), QStringLiteral("mnGroups"), QStringLiteral("mnPolicies"),
        QStringLiteral("mnOpcoesTitulos"), QStringLiteral("mnCustos"), QStringLiteral("mnOpcoesArmazens"),
        QStringLiteral("mnOpcoesContadores"), QStringLiteral("mnTiposPreco"), QStringLiteral("mnContasBancarias"),
        QStringLiteral("mnTamanhos"), QStringLiteral("mnCores"), QStringLiteral("mnTrabalhos"),
        QStringLiteral("mnRelacoes"), QStringLiteral("mnAdvogados"), QStringLiteral("mnAdvogadosPrecos"),
        QStringLiteral("mnOpcoesDocumentosTipos"), QStringLiteral("mnOpcoesDocumentosTiposFornec")};
    return menus;
}

} // namespace qv::console
