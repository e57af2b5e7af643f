#pragma once
/** @file Reading a campaign's data: the recipient list from its source (one contact, all contacts, a
 *  category, a search, the user's SQL command) and the merge values of one recipient. */
#include "campaignmessage.h"
#include "campaignsender.h"
#include "connection.h"

namespace emails {

/** The view the wizard lists from when it was given none. */
QString DefaultView();
/** A view name for a statement: a plain identifier (letters, digits, "_") as it stands, unquoted so
 *  that letter case does not count; any other text becomes a name that matches no table. */
QString QuoteIdentifier(const QString& name);

struct RecipientSource {
    enum Kind { Search, All, Category, Sql };
    Kind kind = Search;
    qint64 contactId = 0;   ///< Contacto_ID: when not 0, that contact alone
    QString view;           ///< strView (may be given its default by the fill)
    QVariant categoryId;    ///< the chosen category (Null: none chosen)
    QString searchSql;      ///< the statement of the last search
    QString sql;            ///< the user's command
};

/** Fill_Destinatarios from the source into model (cleared first). False with *message (information
 *  box text) when the SQL source is refused or lacks a column; false with *error on a failed read.
 *  The model keeps its rows when the source cannot be opened. */
bool FillRecipients(qv::db::Connection& c, RecipientSource& source, RecipientModel& model, QString* message,
                    QString* error);

/** dtConv's values for the recipient contactId of view (the default view when empty), in merge order
 *  with their fillers. On a failed read the values are marked failed and *error says why. */
MergeValues ReadMergeValues(qv::db::Connection& c, const QString& view, qint64 contactId, QString* error = nullptr);

/** The event types a campaign can be filed under (whole rows, by descrit), for the template page's picker. */
QString EventTypesSql();

} // namespace emails
