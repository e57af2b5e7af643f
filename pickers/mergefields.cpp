/*
 * Holds the fixed table of fields that the picker lists and copies from. A row ties a key and a
 * visible caption to a column name, and MergeToken turns that column name into the text for the
 * clipboard: the row shown as "Grupo" gives "<<tipo>>". The contact rows come first and the member
 * rows last. A row carries no mark of its group, so ContactFieldCount is the dividing line and the
 * order of the rows has to agree with it. The table is constant, and nothing has to be called
 * before it is read.
 */
#include "mergefields.h"

namespace pickers {

// The list is built on the first call, and later calls return a reference to the same object; the
// language runs that initialisation once even if several threads call together. Position carries
// meaning here. A key is the row's number counted from 1, so index 17 holds "#18". Indexes 0 to 42
// are the contact rows, and index 43 starts the member rows with "#44", socio_no. A row put in the
// middle shifts the keys behind it, and one added among the contact rows also needs
// ContactFieldCount raised, or the last contact row would count as a member row.
const QList<MergeField>& MergeFields()
{
    // The column names are matched exactly by the merges: "titulo_mailling" has two l's.
    static const QList<MergeField> rows = {
        {QStringLiteral("#1"), QStringLiteral("Nº Contribuinte"), QStringLiteral("no_contribuinte")},
        {QStringLiteral("#2"), QStringLiteral("Nome Completo"), QStringLiteral("nome_union")},
        {QStringLiteral("#3"), QStringLiteral("Nome Chave"), QStringLiteral("chave")},
        {QStringLiteral("#4"), QStringLiteral("Genero"), QStringLiteral("genero_descrit")},
        {QStringLiteral("#5"), QStringLiteral("Grupo"), QStringLiteral("tipo")},
        {QStringLiteral("#6"), QStringLiteral("Tipo de Morada"), QStringLiteral("descrit")},
        {QStringLiteral("#7"), QStringLiteral("Morada"), QStringLiteral("morada")},
        {QStringLiteral("#8"), QStringLiteral("Código Postal"), QStringLiteral("cod_postal")},
        {QStringLiteral("#9"), QStringLiteral("Localidade"), QStringLiteral("localidade")},
        {QStringLiteral("#10"), QStringLiteral("País"), QStringLiteral("pais")},
        {QStringLiteral("#11"), QStringLiteral("Telefone"), QStringLiteral("telefone")},
        {QStringLiteral("#12"), QStringLiteral("Email"), QStringLiteral("email")},
        {QStringLiteral("#13"), QStringLiteral("Criado Por"), QStringLiteral("created_by")},
        {QStringLiteral("#14"), QStringLiteral("Modificado Por"), QStringLiteral("modified_by")},
        {QStringLiteral("#15"), QStringLiteral("Data Criação"), QStringLiteral("created_date")},
        {QStringLiteral("#16"), QStringLiteral("Data Última Modificação"), QStringLiteral("modified_date")},
        {QStringLiteral("#17"), QStringLiteral("Título"), QStringLiteral("titulo")},
        {QStringLiteral("#18"), QStringLiteral("Título de Mailing"), QStringLiteral("titulo_mailling")},
        {QStringLiteral("#19"), QStringLiteral("Nome Próprio"), QStringLiteral("nome")},
        {QStringLiteral("#20"), QStringLiteral("Nome Apelido"), QStringLiteral("apelido")},
        {QStringLiteral("#21"), QStringLiteral("Nº B.I."), QStringLiteral("no_bi")},
        {QStringLiteral("#22"), QStringLiteral("Data de Nascimento"), QStringLiteral("dnascimento")},
        {QStringLiteral("#23"), QStringLiteral("Carta de Condução"), QStringLiteral("carta_conducao")},
        {QStringLiteral("#24"), QStringLiteral("Data Carta de Condução"), QStringLiteral("data_carta_conducao")},
        {QStringLiteral("#25"), QStringLiteral("Sexo"), QStringLiteral("sexo")},
        {QStringLiteral("#26"), QStringLiteral("Mês de Aniversário"), QStringLiteral("dnascimento_mes")},
        {QStringLiteral("#27"), QStringLiteral("Dia de Aniversário"), QStringLiteral("dnascimento_dia")},
        {QStringLiteral("#28"), QStringLiteral("Idade"), QStringLiteral("idade")},
        {QStringLiteral("#29"), QStringLiteral("Tipo de Sociedade"), QStringLiteral("tipo_sociedade")},
        {QStringLiteral("#30"), QStringLiteral("Área de Negócio"), QStringLiteral("area_negocio")},
        {QStringLiteral("#31"), QStringLiteral("C.A.E"), QStringLiteral("cae")},
        {QStringLiteral("#32"), QStringLiteral("Nº Empregados"), QStringLiteral("no_empregados")},
        {QStringLiteral("#33"), QStringLiteral("Capital Social"), QStringLiteral("capital")},
        {QStringLiteral("#34"), QStringLiteral("Volume de Negócios"), QStringLiteral("volume_negocios")},
        {QStringLiteral("#35"), QStringLiteral("Relação: Nome"), QStringLiteral("relacao_nome")},
        {QStringLiteral("#36"), QStringLiteral("Relação: Tipo"), QStringLiteral("relacao_tipo")},
        {QStringLiteral("#37"), QStringLiteral("Relação: Obs"), QStringLiteral("relacao_obs")},
        {QStringLiteral("#38"), QStringLiteral("Relação: Titulo"), QStringLiteral("relacao_titulo")},
        {QStringLiteral("#39"), QStringLiteral("Relação: Titulo (Mailing)"), QStringLiteral("relacao_titulo_mailing")},
        {QStringLiteral("#40"), QStringLiteral("Empresa"), QStringLiteral("empresa")},
        {QStringLiteral("#41"), QStringLiteral("Empresa: Cargo"), QStringLiteral("empresa_cargo")},
        {QStringLiteral("#42"), QStringLiteral("Empresa: Departamento"), QStringLiteral("empresa_dep")},
        {QStringLiteral("#43"), QStringLiteral("Empresa: Nº"), QStringLiteral("empresa_no")},
        // Member fields: listed only when the window loads with its member flag set.
        {QStringLiteral("#44"), QStringLiteral("Sócio: Nº"), QStringLiteral("socio_no")},
        {QStringLiteral("#45"), QStringLiteral("Sócio: Nº Empresa"), QStringLiteral("socio_no_empresa")},
        {QStringLiteral("#46"), QStringLiteral("Sócio: Nº Diverso1"), QStringLiteral("socio_no_diverso1")},
        {QStringLiteral("#47"), QStringLiteral("Sócio: Nº Diverso2"), QStringLiteral("socio_no_diverso2")},
        {QStringLiteral("#48"), QStringLiteral("Sócio: Data Inscrição"), QStringLiteral("socio_data")},
        {QStringLiteral("#49"), QStringLiteral("Sócio: Data Demissão"), QStringLiteral("socio_data_demissao")},
        {QStringLiteral("#50"), QStringLiteral("Sócio: Data Empresa"), QStringLiteral("socio_data_empresa")},
        {QStringLiteral("#51"), QStringLiteral("Sócio: Data Categoria"), QStringLiteral("socio_data_categoria")},
        {QStringLiteral("#52"), QStringLiteral("Sócio: Data Situação Laboral"), QStringLiteral("socio_data_situacao_laboral")},
        {QStringLiteral("#53"), QStringLiteral("Sócio: NIB"), QStringLiteral("socio_nib")},
        {QStringLiteral("#54"), QStringLiteral("Sócio: Diverso1"), QStringLiteral("socio_diverso1")},
        {QStringLiteral("#55"), QStringLiteral("Sócio: Diverso2"), QStringLiteral("socio_diverso2")},
        {QStringLiteral("#56"), QStringLiteral("Sócio: Empresa"), QStringLiteral("socio_empresa")},
        {QStringLiteral("#57"), QStringLiteral("Sócio: Base"), QStringLiteral("socio_base")},
        {QStringLiteral("#58"), QStringLiteral("Sócio: Categoria"), QStringLiteral("socio_categoria")},
        {QStringLiteral("#59"), QStringLiteral("Sócio: Situação Laboral"), QStringLiteral("socio_situacao_laboral")},
        {QStringLiteral("#60"), QStringLiteral("Sócio: Modo Pagamento"), QStringLiteral("socio_modo_pagamento")},
    };
    // The const reference keeps callers from changing or reordering the shared rows. Rewording a
    // caption changes what the list shows, while changing a column name changes the token itself,
    // so a template that holds the old token no longer agrees with what the picker copies.
    // Spelling cannot be carried over from one row to another: "#18" has "titulo_mailling" and
    // "#39" has "relacao_titulo_mailing". Column names must also stay different from one another,
    // because two rows with the same column would give the same token; the 60 rows therefore hold
    // 60 different columns.
    return rows;
}

} // namespace pickers
