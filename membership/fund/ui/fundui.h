#pragma once
/** @file What the member's dialogs of the fund and the plan share: geometry in twips, the picture band with the
 *  member's name and number, date pickers (Delete empties them to 01-01-1900), report lists keyed "#" + id,
 *  the three-button toolbars, the error convention ("Associados"), the record right asked before a write and
 *  the way a write's outcome is told. */
#include "fundoutcome.h"
#include "recordset.h"
#include <QDateTime>
#include <QVariant>

class QAction;
class QDateTimeEdit;
class QLabel;
class QObject;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

inline const QDate& EmptyDay()
{
    static const QDate d(1900, 1, 1);
    return d;
}

void Place(QWidget* w, const char* name, int left, int top, int width, int height);
/** The banner across the top with FXNome_Union over FXSocio_No. */
void HeaderBand(QWidget* owner, int width, QLabel** name, QLabel** number, const QString& nameText = QString(),
                const QString& numberText = QString());
/** A date picker at the empty date; Delete without modifiers empties it. */
QDateTimeEdit* DatePicker(QWidget* parent, const char* name);
/** Null for the empty date, else the picker's date and time. */
QVariant PickerValue(const QDateTimeEdit* d);
void LoadPicker(QDateTimeEdit* d, const QVariant& v);
/** A report list with the columns (caption, width in twips, right-aligned: caption and cells), each kept at
 *  its width (the last one too: no stretch to the list's edge); in-place editing refused. */
QTreeWidget* ReportList(QWidget* parent, const char* name, const QList<std::tuple<QString, int, bool>>& columns);
/** The key of the selected item ("#id"), "" when none; the id after "#", 0 for none. */
QString SelectedKey(const QTreeWidget* list);
qint32 SelectedId(const QTreeWidget* list);
/** A toolbar with "adicionar", "abrir", "remover" (or the keys given) and their tooltips. */
QToolBar* RecordToolbar(QWidget* parent, const char* name, const QStringList& keys = {});
QAction* ToolbarButton(const QToolBar* bar, const QString& key);

/** Empties list and fills it with the member's incomes, oldest first: "Data", "Rendimento", "Complemento". */
void FillIncomeList(QTreeWidget* list, qint32 contactId, const QString& window);

/** The error convention of these dialogs ("Associados", the window, the procedure, the description). */
void Report(const QString& window, const QString& procedure, const QString& description);
/** Operation 1 on the member for the library's user; refused: the message, false. */
bool MayChangeMember(qint32 contactId);
/** Done: true. Refused: the message (information icon, the title given or "Associados"), focus on the control
 *  named in window. Failed: reported. */
bool Tell(const Outcome& o, QWidget* window, const QString& procedure, const QString& title = QString());

/** The library's connection and the server's clock (the empty date when it cannot be asked). */
qv::db::Connection& Db();
QDateTime ServerNow();

} // namespace qv::membership::fund
