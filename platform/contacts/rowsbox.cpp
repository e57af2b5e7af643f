/*
 * Keeps a contact's rows in m_rows and shows them through a model that reads that same vector. The
 * buttons lead to addRow, updateRow, removeRow and makeDefault, the first two with a row from the
 * subclass's editor; these alter m_rows, flag touched rows dirty, note stored ids in m_removed and
 * end with refresh and setChanged. SaveChanges hands both vectors to WriteRows; load and
 * ResetForNew empty them. New code that alters m_rows must call refresh, or the view keeps showing
 * the old rows.
 */
#include "rowsbox.h"
#include "columnfit.h"
#include "boxwidgets.h"
#include "prompter.h"
#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

namespace qv::contacts {

// Holds a pointer to the box's vector, not a copy, so the vector must outlive the model's use.
RowsModel::RowsModel(const QVector<Row>* rows, QVector<Column> columns, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns))
{
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows->size());
}

int RowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    // The box shrinks its vector before it resets the model; the row test covers a view that asks
    // with an old index in between.
    if (!index.isValid() || index.row() >= m_rows->size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns.at(index.column()).text(m_rows->at(index.row()));
    return QVariant();
}

QVariant RowsModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
        return m_columns.at(section).caption;
    return QVariant();
}

void RowsModel::reset()
{
    // Nothing happens between the two calls because the box has already changed the rows. The
    // reset also drops the view's current index, so selectedRow gives -1 until a row becomes
    // current again.
    beginResetModel();
    endResetModel();
}

// The shape is kept by reference and must live as long as the box.
RowsBox::RowsBox(const RowShape& shape, QVector<RowsModel::Column> columns, QWidget* parent)
    : ContactBox(parent), m_shape(shape)
{
    if (!shape.defaultColumn.isEmpty())
        columns.append({QStringLiteral("Predefinido"), [this](const Row& r) {
                            return r.isDefault(m_shape) ? QStringLiteral("Sim") : QString();
                        }});
    m_model = new RowsModel(&m_rows, std::move(columns), this);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("ListView1"));
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    qv::KeepColumnsInView(m_view);
    v->addWidget(m_view, 1);
    m_editorArea = new QVBoxLayout;
    v->addLayout(m_editorArea);
    auto* buttons = new ui::ButtonRow(this);
    auto* add = ui::button(this, "btAdicionar", QStringLiteral("Adicionar"));
    auto* upd = ui::button(this, "btAlterar", QStringLiteral("Alterar"));
    auto* rem = ui::button(this, "btRemover", QStringLiteral("Remover"));
    buttons->add(add);
    buttons->add(upd);
    buttons->add(rem);
    if (!shape.defaultColumn.isEmpty()) {
        auto* def = ui::button(this, "btPredefinir", QStringLiteral("Predefinir"));
        buttons->add(def);
        connect(def, &QPushButton::clicked, this, [this] { makeDefault(selectedRow()); });
    }
    v->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, &RowsBox::onAdd);
    connect(upd, &QPushButton::clicked, this, &RowsBox::onUpdate);
    connect(rem, &QPushButton::clicked, this, &RowsBox::onRemove);
    // Connected after setModel, which creates the selection model.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.row() < m_rows.size())
            whileLoading([&] { showInEditor(m_rows.at(i.row())); });
    });
}

void RowsBox::refresh()
{
    m_model->reset();
}

void RowsBox::setChanged()
{
    m_changed = true;
    markChanged();
}

bool RowsBox::load(qint32 id, bool* found)
{
    // Removed ids go together with the rows: kept over, they would reach WriteRows under the next
    // contact's id.
    m_rows.clear();
    m_removed.clear();
    m_changed = false;
    clearEditor();
    if (!ready(QStringLiteral("LoadContact"))) {
        refresh();
        return false;
    }
    bool ok = true;
    if (id > 0) {
        QString why;
        // *found repeats whether the read worked, not whether it brought back rows.
        ok = LoadRows(*db(), m_shape, id, &m_rows, &why);
        if (!ok)
            report(QStringLiteral("LoadContact"), why);
        *found = ok;
    }
    refresh();
    return ok;
}

void RowsBox::ResetForNew()
{
    whileLoading([&] {
        m_rows.clear();
        m_removed.clear();
        m_changed = false;
        setContactId(0);
        clearEditor();
        refresh();
    });
}

void RowsBox::AfterSave()
{
    bool found = false;
    LoadContact(ContactId(), false, nullptr, found);
}

bool RowsBox::SaveChanges(const QString& User)
{
    Q_UNUSED(User);
    m_error.clear();
    if (!m_changed)
        return true;
    if (!ready(QStringLiteral("SaveChanges"))) {
        m_error = QStringLiteral("A ligação à base de dados não está definida ou está fechada.");
        return false;
    }
    if (!WriteRows(*db(), m_shape, ContactId(), m_rows, m_removed, &m_error)) {
        report(QStringLiteral("SaveChanges"), m_error);
        return false;
    }
    // m_changed, the dirty flags and m_removed stay set here; they are cleared by the load that
    // AfterSave starts.
    return true;
}

bool RowsBox::addRow(Row row, QString* error)
{
    const QString key = RepeatKey(m_shape, row);
    // An empty key exempts the row from the repeat test.
    if (!key.isEmpty())
        for (const Row& r : std::as_const(m_rows))
            if (RepeatKey(m_shape, r) == key) {
                if (error)
                    *error = QStringLiteral("Este contacto já tem este registo.");
                return false;
            }
    // Without an id the row counts as not stored yet, which removeRow relies on.
    row.id = QVariant();
    row.dirty = true;
    bool anyDefault = false;
    for (const Row& r : std::as_const(m_rows))
        anyDefault = anyDefault || r.isDefault(m_shape);
    // The flag is decided here whatever the editor supplied: with no default so far the new row
    // gets 1, otherwise 0.
    if (!m_shape.defaultColumn.isEmpty())
        row.values.insert(m_shape.defaultColumn, anyDefault ? 0 : 1);
    m_rows.append(row);
    refresh();
    setChanged();
    return true;
}

bool RowsBox::updateRow(int index, Row row, QString* error)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    const QString key = RepeatKey(m_shape, row);
    for (int i = 0; i < m_rows.size(); ++i)
        if (i != index && !key.isEmpty() && RepeatKey(m_shape, m_rows.at(i)) == key) {
            if (error)
                *error = QStringLiteral("Este contacto já tem este registo.");
            return false;
        }
    Row& target = m_rows[index];
    // Saved before the values are replaced, as the editor's row may lack the flag or carry
    // another; the id is left alone, so the row still stands for the same record.
    const QVariant def = m_shape.defaultColumn.isEmpty() ? QVariant() : target.values.value(m_shape.defaultColumn);
    target.values = row.values;
    if (!m_shape.defaultColumn.isEmpty())
        target.values.insert(m_shape.defaultColumn, def);
    target.dirty = true;
    refresh();
    setChanged();
    return true;
}

bool RowsBox::removeRow(int index)
{
    if (index < 0 || index >= m_rows.size())
        return false;
    const Row gone = m_rows.takeAt(index);
    // Only a stored row needs deleting later; one added since the load just vanishes from the
    // vector.
    if (!gone.id.isNull() && gone.id.isValid())
        m_removed.append(gone.id);
    // With rows A (default), B and C, removing A gives B the flag 1 and marks it dirty for the
    // save.
    if (gone.isDefault(m_shape) && !m_rows.isEmpty()) {
        m_rows[0].values.insert(m_shape.defaultColumn, 1);
        m_rows[0].dirty = true;
    }
    clearEditor();
    refresh();
    setChanged();
    return true;
}

void RowsBox::makeDefault(int index)
{
    if (m_shape.defaultColumn.isEmpty() || index < 0 || index >= m_rows.size() || m_rows.at(index).isDefault(m_shape))
        return;
    for (int i = 0; i < m_rows.size(); ++i) {
        const bool want = i == index;
        // Only rows whose flag differs are touched: moving the default from row 0 to row 2 dirties
        // those two and leaves row 1 alone.
        if (m_rows.at(i).isDefault(m_shape) != want) {
            m_rows[i].values.insert(m_shape.defaultColumn, want ? 1 : 0);
            m_rows[i].dirty = true;
        }
    }
    refresh();
    setChanged();
}

int RowsBox::selectedRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void RowsBox::selectRow(int index)
{
    m_view->setCurrentIndex(m_model->index(index, 0));
}

void RowsBox::onAdd()
{
    QString why;
    const auto row = editorRow(&why);
    // A refused row leaves the editor filled for correction; why holds the reason from whichever
    // call refused.
    if (!row || !addRow(*row, &why)) {
        qv::MsgBox(why, qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
        return;
    }
    clearEditor();
}

void RowsBox::onUpdate()
{
    const int at = selectedRow();
    if (at < 0)
        return;
    QString why;
    const auto row = editorRow(&why);
    if (!row || !updateRow(at, *row, &why))
        qv::MsgBox(why, qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
}

void RowsBox::onRemove()
{
    // No selection gives -1, which removeRow turns down.
    removeRow(selectedRow());
}

} // namespace qv::contacts
