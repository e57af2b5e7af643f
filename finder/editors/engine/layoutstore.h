#pragma once
/** @file The per-user layouts of a search (search fields, list columns and sort keys, print columns and
 *  print order) and of a desktop list (columns and sort keys): what the layout editors load into their
 *  three lists and how they store them. One set of functions for every editor: the tables, the key column
 *  and the id, the connection and the user are arguments; nothing is kept between calls. */
#include "connection.h"
#include "outcome.h"
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv::finder::editors {

/** Where one editor's layout lives. Table names come only from the constants below. */
struct LayoutTables {
    QString keyColumn;     ///< "pesquisa_id", or "list_id" for a desktop list
    QString chosen;        ///< the user's chosen rows
    QString chosenDefault; ///< the definition's rows of the same kind
    QString order;         ///< the user's sort keys ("" when the editor has no order list)
    QString orderDefault;
    bool desktop = false;     ///< fields of the list's search (tbMenu_Main_Items), available ones by caption
    bool printWidths = false; ///< entries carry their print width; rows of gone fields are left out
};
/** tbPesquisas_Parametros_UserDefaults over tbPesquisas_Parametros. */
LayoutTables SearchFieldTables();
/** tbPesquisas_List_UserDefaults / _List_Order_UserDefaults over tbPesquisas_List / _List_Order. */
LayoutTables ListColumnTables();
/** tbPesquisas_Print_UserDefaults / _Print_Order_UserDefaults over tbPesquisas_Print / _Print_Order. */
LayoutTables PrintColumnTables();
/** tbMenu_Main_Items_Fields_UserDefaults / _Order_UserDefaults over tbMenu_Main_Items_Fields / _Order. */
LayoutTables DesktopListTables();

/** One entry of a list: key "#" + field name, the caption as text. */
struct LayoutEntry {
    QString key;
    QString text;
    QString width;        ///< print width as text (" " when the field has none); print layouts only
    bool missing = false; ///< the stored field no longer exists: the text is its name
    QString name() const { return key.mid(1); }
};

/** Done, or failed with why the load stopped (the lists hold what was read before). */
struct LayoutLists : qv::Outcome {
    QVector<LayoutEntry> available, chosen, order;
    bool userRows = false; ///< the user has chosen rows of his own
};

/** The width a chosen print column counts: the user's, else the definition's, else 1000. */
int ChosenPrintWidth(const QVariant& userWidth, const QVariant& definitionWidth);

/** Loads the three lists (the order list only when the tables have one). */
LayoutLists LoadLayout(qv::db::Connection& c, const LayoutTables& t, int id, const QString& user);

/** Replaces the user's rows: the chosen names, then (when the tables have one) the order names, each
 *  `id` from 0 in list order. Runs in the caller's transaction (opens none). */
bool SaveLayout(qv::db::Connection& c, const LayoutTables& t, int id, const QString& user, const QStringList& chosen,
                const QStringList& order, QString* error);

/** The page budget of the print layout: space left and space used always add up to the page width. */
class PrintBudget {
public:
    static constexpr int Page = 10500;
    /** An entry's width text as a whole number, 0 when not a number (a blank). */
    static int WidthOf(const QString& widthText);
    int disp() const { return m_disp; }
    int util() const { return m_util; }
    /** Counts a width as used (the load does not test the page). */
    void use(int width);
    /** Takes a width when it fits what is left (equal fits); false leaves the counters as they were. */
    bool take(int width);
    void giveBack(int width);
    /** A counter as its gauge shows it (0 to the page width). */
    static int Gauge(int value);

private:
    int m_disp = Page;
    int m_util = 0;
};

} // namespace qv::finder::editors
