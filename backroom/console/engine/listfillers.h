#pragma once
/** @file The console's list fillers, registered by name. The dispatch names a filler per key; a filler
 *  fills the console's list (and, for groups, the group node's children in the tree) from one table.
 *
 *  Most fillers follow one pattern and are data (ListShape): test the connection, clear items and headers,
 *  add the headers, read one query, add one row per record (key "#" and the id, text the id, icon 3, or
 *  6 on the default row), optionally hang a child node per row under a tree node, optionally select the
 *  row whose id is the argument.
 *
 *  Extension point: a catalogue issue adds its filler with ListFillers::Register (a function) or
 *  ListFillers::RegisterShape (a pattern). A key whose filler is not registered shows an empty list. */
#include "connection.h"
#include <QList>
#include <QString>
#include <functional>

namespace qv::console {

class ConsoleListModel;
class SettingsTreeModel;
class Console;

/** What a filler works on. */
struct FillContext {
    qv::db::Connection& c;
    ConsoleListModel& list;
    SettingsTreeModel& tree;
    Console* console = nullptr;            ///< the console (fillers that need more than the list)
    std::function<void()> testConnection;  ///< the connection test every fill starts with
    std::function<void(int row)> scrollTo; ///< selects and shows a row
};

using Filler = std::function<void(FillContext&, qint32 arg)>;

/** How a cell is written. */
enum class CellKind {
    Raw,       ///< the value as text (decimal comma), "  " for Null
    Text,      ///< the value as text, " " for Null
    Whole,     ///< "#,##0" of the whole number, " " for Null
    Date,      ///< "dd-mm-yyyy", " " for Null
    Amount     ///< "#,##0.00", "  " for Null
};

struct ColumnShape {
    QString caption;
    int width = 1000;
    QString field;       ///< the value shown (the first column's is the item's text)
    CellKind kind = CellKind::Raw;
    Qt::Alignment align = Qt::AlignLeft;
};

struct ListShape {
    QString name;
    QString sql;                 ///< fixed query; "?" takes the filler's argument
    bool argIsParameter = false;
    QString idField;             ///< the row's id (its key is "#" and this value)
    QList<ColumnShape> columns;   ///< first column: the item's text
    QString skipNullField;       ///< rows whose field is Null are left out
    bool predefIcon = false;     ///< icon 6 where predef is neither Null nor 0
    QString treeNode;            ///< children keyed treeNode#id under this node, rebuilt on every fill
    QString treeCaptionField = QStringLiteral("descrit");
    bool selectArgument = false; ///< the row whose id equals the argument is selected and shown
};

class ListFillers {
public:
    static void Register(const QString& name, Filler filler);
    static void RegisterShape(const ListShape& shape);
    /** Every shape registered so far (the built-in ones first registered), in no particular order. */
    static QList<ListShape> Shapes();
    /** The filler of that name (exact); empty when none is registered. */
    static Filler Find(const QString& name);
    static bool Exists(const QString& name);
    /** Runs the console list pattern of a shape. */
    static void FillByPattern(FillContext& ctx, const ListShape& shape, qint32 arg);
};

/** Reports a filler's failure under the console form (frmAdmin) and the filler's name. */
void ReportFillError(const QString& procedure, const QString& description);
/** Reports the connection's last failure so, unless the connection is closed (its guard has spoken). */
void ReportFillError(const QString& procedure, const qv::db::Connection& c);

} // namespace qv::console
