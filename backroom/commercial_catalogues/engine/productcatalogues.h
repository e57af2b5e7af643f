#pragma once
/** @file Product colours and sizes (one pattern, two tables) and price types.
 *  Colours and sizes: list, save (insert with the identity, or update), removal.
 *  Price types: new (id from the counter "preco_tipo_id" taken in the writer's transaction, with
 *  ADD_TIPO_PRECO), rename, the three defaults (the sale default may carry the products' default price),
 *  removal (DELETE_TIPO_PRECO and the delete), each one transaction. */
#include "catalogoutcome.h"
#include "connection.h"

namespace qv::console {
struct FillContext;
}

namespace qv::catalogs {

/** Colours or sizes: what differs between the two catalogues. */
struct AttributeCatalogue {
    QString filler;      ///< "Fill_Cores"
    QString table;       ///< "tbProdutos_Cores"
    QString keyField;    ///< "cor_id"
    QString form;        ///< "frmCores"
    QString caption;     ///< the editor's caption
    QString label;       ///< "Cor": the editor's labels and questions
    QString question;    ///< "Deseja remover a cor "
    QString menuPrefix;  ///< "mnCores"
};
const AttributeCatalogue& Colours();
const AttributeCatalogue& Sizes();

void FillAttributes(qv::console::FillContext& ctx, const AttributeCatalogue& k);
/** id 0 inserts (Outcome.id the new id); texts are trimmed, blank ones written as Null. */
Outcome SaveAttribute(qv::db::Connection& c, const AttributeCatalogue& k, qint32 id, const QString& descrit, const QString& code);
Outcome RemoveAttribute(qv::db::Connection& c, const AttributeCatalogue& k, qint32 id);

// ------------------------------------------------------------------ price types

enum class PriceDefault { Sale, Cost, Order };
/** The flag column of a default kind ("predef_venda", ...). */
QString PriceDefaultColumn(PriceDefault kind);

void FillTiposPrecos(qv::console::FillContext& ctx, qint32 arg);
/** The name as typed (not trimmed). A missing counter row refuses, naming it. */
Outcome NewPriceType(qv::db::Connection& c, const QString& name);
Outcome RenamePriceType(qv::db::Connection& c, qint32 id, const QString& name);
/** Marks id the default of its kind. products (sale only): each product holding a price of this type gets
 *  that price as its default; products without one keep theirs. */
Outcome SetPriceDefault(qv::db::Connection& c, qint32 id, PriceDefault kind, bool products);
Outcome RemovePriceType(qv::db::Connection& c, qint32 id);

} // namespace qv::catalogs
