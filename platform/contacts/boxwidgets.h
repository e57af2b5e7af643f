#pragma once
/** @file Small widget helpers the boxes share: named fields, combos filled from a catalogue, date fields with
 *  a blank "no date", money fields in the Portuguese form, a row of buttons that wraps in a narrow box. */
#include "connection.h"
#include "currency.h"
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QVariant>
#include <optional>

class QStandardItemModel;
class QTreeView;
class QVBoxLayout;

namespace qv::contacts::ui {

/** The buttons under a box's list: side by side at their own widths where the row holds them, else in as
 *  many equal columns as its width holds, on more lines. Its minimum width is the widest button, its
 *  minimum height that of the lines its present width needs, so a host narrower than the row gets the
 *  buttons whole on two lines rather than cut. */
class ButtonRow : public QWidget {
public:
    explicit ButtonRow(QWidget* parent);
    void add(QPushButton* button);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int spacing() const;
    int oneLineWidth() const;
    int cellWidth() const;
    int lineHeight() const;
    /** Columns at width w: 0 for one line at the buttons' own widths. */
    int columnsAt(int w) const;
    int linesAt(int w) const;
    void arrange();
    QList<QPushButton*> m_buttons;
    mutable int m_lines = 1; ///< the lines minimumSizeHint last answered for
};

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0);
QPushButton* button(QWidget* parent, const char* name, const QString& caption);
/** A combo named name; editable combos keep free text (titles, professions). */
QComboBox* combo(QWidget* parent, const char* name, bool editable = false);
/** A date field whose minimum (01-01-1900) shows blank and means no date. */
QDateEdit* dateEdit(QWidget* parent, const char* name);
QDate dateOf(const QDateEdit* e);
void setDate(QDateEdit* e, const QDate& d);
/** Adds "caption" and the field at (row, column pair). */
void addField(QGridLayout* g, int row, int pair, const QString& caption, QWidget* field);
/** Fills a combo with (text, id) rows of sql, first an empty item (id Null). Keeps the current text of an
 *  editable combo. */
bool fillCombo(qv::db::Connection& c, QComboBox* box, const QString& sql, QString* error = nullptr);
/** Selects the item whose data equals id (the empty item for Null or a missing id). */
void selectId(QComboBox* box, const QVariant& id);
/** The chosen item's id, Null when none. */
QVariant chosenId(const QComboBox* box);
/** A read-only list "ListView1" over a new model with these column captions, added to layout. */
QTreeView* listView(QWidget* box, QVBoxLayout* layout, const QStringList& captions, QStandardItemModel** model);
/** Money typed as "1234,56" or "1234.56"; nullopt with ok true when blank, ok false when not a number. */
std::optional<qv::Currency> moneyOf(const QLineEdit* e, bool* ok);
QString moneyText(const std::optional<qv::Currency>& m);

} // namespace qv::contacts::ui
