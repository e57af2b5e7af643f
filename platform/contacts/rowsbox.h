#pragma once
/** @file The base of the boxes that edit a family of rows (addresses, telephones, e-mails, notes): a list of
 *  the rows, an editor under it, and the buttons "Adicionar" (btAdicionar: a new row from the editor),
 *  "Alterar" (btAlterar: the selected row from the editor), "Remover" (btRemover) and, for families with a
 *  default, "Predefinir" (btPredefinir). Edits stay in memory until SaveChanges writes them in one step on
 *  the host's connection; the host reloads the box after its transaction commits (a rolled-back save keeps
 *  the edits, so the next save writes them again). The first row of a family with a default becomes the
 *  default; removing the default passes the flag to the first row left. */
#include "contactbox.h"
#include "contactrows.h"
#include <QAbstractTableModel>
#include <functional>

class QTableView;
class QVBoxLayout;
class QPushButton;

namespace qv::contacts {

class QV_CONTACTS_EXPORT RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString caption;
        std::function<QString(const Row&)> text;
    };
    RowsModel(const QVector<Row>* rows, QVector<Column> columns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void reset();

private:
    const QVector<Row>* m_rows;
    QVector<Column> m_columns;
};

class QV_CONTACTS_EXPORT RowsBox : public ContactBox {
    Q_OBJECT
public:
    /** Writes the rows' changes for ContactId; False (reported) on failure. */
    Q_INVOKABLE bool SaveChanges(const QString& User);
    /** Empties the box for a new contact (no Changed). */
    Q_INVOKABLE void ResetForNew();
    /** After the host's transaction committed: reads the rows back. */
    Q_INVOKABLE void AfterSave();
    /** True when rows were added, changed or removed since the load. */
    Q_INVOKABLE bool HasChanges() const { return m_changed; }

    const QVector<Row>& rows() const { return m_rows; }
    /** Adds a row (a repeat of a row the box holds is refused with *error); makes it the default when the
     *  family has none. */
    bool addRow(Row row, QString* error = nullptr);
    bool updateRow(int index, Row row, QString* error = nullptr);
    bool removeRow(int index);
    void makeDefault(int index);
    int selectedRow() const;
    void selectRow(int index);
    QString lastError() const { return m_error; }

protected:
    RowsBox(const RowShape& shape, QVector<RowsModel::Column> columns, QWidget* parent);
    /** The editor's fields as a row, or nullopt with a message when they cannot make one. */
    virtual std::optional<Row> editorRow(QString* error) = 0;
    virtual void showInEditor(const Row& row) = 0;
    virtual void clearEditor() = 0;
    bool load(qint32 id, bool* found) override;
    QVBoxLayout* editorArea() const { return m_editorArea; }
    const RowShape& shape() const { return m_shape; }
    void setChanged();

private:
    void refresh();
    void onAdd();
    void onUpdate();
    void onRemove();
    const RowShape& m_shape;
    QVector<Row> m_rows;
    QVector<QVariant> m_removed;
    RowsModel* m_model;
    QTableView* m_view;
    QVBoxLayout* m_editorArea;
    bool m_changed = false;
    QString m_error;
};

} // namespace qv::contacts
