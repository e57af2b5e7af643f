/*
 * Decides, for a right click in the list, which menu to show and which of its entries to enable.
 * Decide looks the tree key up in the fixed table from Rules, then, if no rule holds it, tries the
 * prefixes from ChildPrefixes. The answer is plain data: nothing here touches a menu, so the
 * caller has to apply the states. Both tables are function-local statics, built on first use and
 * returned by reference.
 */
#include "popuprules.h"
#include <functional>

namespace qv::console {

namespace {
using E = EntryRule;
// Lets the table below use plain literals; fromLatin1 suits them because the entry names are
// ASCII.
QPair<QString, EntryRule> e(const char* name, EntryRule r) { return {QString::fromLatin1(name), r}; }
} // namespace

// A key listed in two rules would follow the earlier one, since Decide stops at the first match.
// To support a new tree key, add it to the rule whose menu it shares or give it a rule of its own.
const QList<PopupRule>& PopupRules::Rules()
{
    // The first two rules share mnOpcoes and each sets the same three entries, so moving from
    // "t_iva" to "t_contadores_docs" turns mnOpcoesNovo off again. Dropping an entry from one of
    // them would let the state set for the other key show through. "t_contadores" has no entries,
    // so its menu pops up with nothing changed.
    static const QList<PopupRule> rules = {
        {{"t_profissoes", "t_nacionalidades", "t_empresas", "t_departamentos", "t_cargos", "t_areas_negocios",
          "t_tipos_sociedade", "t_paises", "t_categorias", "t_advogados_processos", "t_tribunais", "t_advogados_grupos",
          "t_associados_bases", "t_associados_categorias", "t_associados_empresas", "t_associados_modos_pagamento",
          "t_associados_situacoes_laborais", "t_associados_situacoes_laborais_causas", "t_associados_grupos",
          "t_saude_hospitais", "t_saude_instituicoes", "t_saude_plafonds", "t_saude_seguradoras", "t_tipos_clientes",
          "t_templates_documentos", "t_templates_recibos", "t_tipos_fornecedores", "t_tipos_entidades", "t_tipos_outros",
          "t_familias", "t_tipos_retorno", "t_centros_custo", "t_centros_custo_grupos", "t_tipos_custo_grupos",
          "t_custos_docs", "t_contas_bancarias_tipos", "t_bancos", "t_iva", "t_isencoes", "t_validadores",
          "t_arquivo_documental", "t_modos_pagamento", "t_condicoes_pagamento"},
         "mnOpcoes",
         {e("mnOpcoesNovo", E::Enabled), e("mnOpcoesAlterar", E::RuleR), e("mnOpcoesApagar", E::RuleR)}},
        {{"t_validadores_niveis", "t_contadores_docs"},
         "mnOpcoes",
         {e("mnOpcoesNovo", E::Disabled), e("mnOpcoesAlterar", E::RuleR), e("mnOpcoesApagar", E::Disabled)}},
        {{"t_titulos"}, "mnOpcoesTitulos", {e("mnTitulosModificar", E::RuleR), e("mnTitulosRemover", E::RuleR)}},
        {{"t_relacoes"}, "mnRelacoes", {e("mnRelacoesAlterar", E::RuleR), e("mnRelacoesRemover", E::RuleR)}},
        {{"t_advogados_listar"}, "mnAdvogados", {e("mnAdvogadosAbrir", E::RuleR), e("mnAdvogadosRemover", E::RuleR)}},
        {{"t_advogados_trabalhos"}, "mnTrabalhos", {e("mnTrabalhosAbrir", E::RuleR), e("mnTrabalhosRemover", E::RuleR)}},
        {{"t_advogados_precos"}, "mnAdvogadosPrecos",
         {e("mnAdvogadosPrecosAbrir", E::RuleR), e("mnAdvogadosPrecosRemover", E::RuleR)}},
        {{"t_tipos_documentos"}, "mnOpcoesDocumentosTipos",
         {e("mnOpcoesDocumentosTiposAbrir", E::RuleR), e("mnOpcoesDocumentosTiposRemover", E::RuleR)}},
        {{"t_tipos_documentos_fornec"}, "mnOpcoesDocumentosTiposFornec",
         {e("mnOpcoesDocumentosTiposFornecAbrir", E::RuleR), e("mnOpcoesDocumentosTiposFornecRemover", E::RuleR)}},
        {{"t_tipos_precos"}, "mnTiposPreco",
         {e("mnTiposPrecoAbrir", E::RuleR), e("mnTiposPrecoRemover", E::RuleR), e("mnTiposPrecoPredefVenda", E::RuleRDots2),
          e("mnTiposPrecoPredefCusto", E::RuleRDots3), e("mnTiposPrecoPredefEncomenda", E::RuleRDots4)}},
        {{"t_cores"}, "mnCores", {e("mnCoresAlterar", E::RuleR), e("mnCoresRemover", E::RuleR)}},
        {{"t_tamanhos"}, "mnTamanhos", {e("mnTamanhosAlterar", E::RuleR), e("mnTamanhosRemover", E::RuleR)}},
        {{"t_tipos_custos"}, "mnCustos", {e("mnCustosPropriedades", E::RuleR), e("mnCustosRemover", E::RuleR)}},
        {{"t_contas_bancarias"}, "mnContasBancarias", {e("mnContasAlterar", E::RuleR), e("mnContasRemover", E::RuleR)}},
        {{"t_armazens"}, "mnOpcoesArmazens", {e("mnArmazensPropriedades", E::RuleR), e("mnArmazensRemover", E::RuleR)}},
        {{"t_contadores"}, "mnOpcoesContadores", {}},
        {{"t_users"}, "mnLogins",
         {e("mnLoginPropriedades", E::RuleR), e("mnLoginPassword", E::RuleR), e("mnLoginApagar", E::RuleR)}},
        {{"t_grupos"}, "mnGroups", {e("mnGroupsPropriedades", E::RuleR), e("mnGroupsApagar", E::RuleR)}},
        {{"t_politicas"}, "mnPolicies", {e("mnPoliciesPropriedades", E::RuleR)}},
    };
    return rules;
}

// The closing "#" keeps a group's own key, such as "t_familias", from being taken for a child.
// These are the keys a ListShape with that treeNode gives its children. No prefix begins another,
// so at most one can match a key.
const QStringList& PopupRules::ChildPrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("t_familias#"),         QStringLiteral("t_tipos_outros#"),   QStringLiteral("t_advogados_grupos#"),
        QStringLiteral("t_tipos_clientes#"),   QStringLiteral("t_tipos_fornecedores#"), QStringLiteral("t_tipos_entidades#"),
        QStringLiteral("t_associados_grupos#")};
    return prefixes;
}

// itemClicked must describe this very click, not an older selection, because the row entries
// depend on it. cell may be empty; the dots entries are then off.
PopupDecision PopupRules::Decide(const QString& key, bool itemClicked, const std::function<QString(int)>& cell)
{
    PopupDecision d;
    for (const PopupRule& r : Rules()) {
        // This compares whole keys, so "t_contadores" does not match "t_contadores_docs".
        if (!r.keys.contains(key, Qt::CaseSensitive))
            continue;
        d.menu = r.menu;
        for (const auto& [entry, rule] : r.entries) {
            bool on = false;
            switch (rule) {
            case E::Enabled:
                on = true;
                break;
            case E::Disabled:
                on = false;
                break;
            case E::RuleR:
                on = itemClicked;
                break;
            case E::RuleRDots2:
            case E::RuleRDots3:
            case E::RuleRDots4: {
                // The rule's number is the column to read: RuleRDots3 reads column 3, the fourth
                // one on screen when none is hidden or moved.
                const int col = rule == E::RuleRDots2 ? 2 : rule == E::RuleRDots3 ? 3 : 4;
                // The order of the tests matters: the cell is read only after a row was hit and a
                // reader is known to exist. A cell with "..." enables the entry; an empty one, or
                // "... " with a trailing space, does not.
                on = itemClicked && cell && cell(col) == QLatin1String("...");
                break;
            }
            }
            d.enabled.append({entry, on});
        }
        return d;
    }
    for (const QString& prefix : ChildPrefixes()) {
        // The size test demands at least one character after the "#": "t_familias#7" passes, the
        // bare "t_familias#" does not. What follows is not checked to be a number.
        if (key.size() > prefix.size() && key.startsWith(prefix, Qt::CaseSensitive)) {
            d.menu = QStringLiteral("mnOpcoes");
            // mnOpcoesNovo is not named here, so it keeps the state it had from the last key that
            // set it.
            d.enabled = {{QStringLiteral("mnOpcoesAlterar"), itemClicked}, {QStringLiteral("mnOpcoesApagar"), itemClicked}};
            return d;
        }
    }
    // An unknown key returns the default decision, with an empty menu name and no entry states.
    return d;
}

} // namespace qv::console
