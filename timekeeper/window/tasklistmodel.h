#pragma once
/** @file The rows of the pending-task list (ListView1): one per task, the tick in the first column. A tick
 *  the user changes is only asked for (userTicked); the window decides and sets ticks itself with
 *  setTicked, which starts nothing. */
#include "counterdata.h"
#include <QAbstractTableModel>
#include <QDateTime>
#include <QVector>

namespace timekeeper {

class TaskListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColTarefas, ColContador, ColAcumulado, ColLegal, ColTrabalho, ColDossier, ColEscritorio, ColumnCount };
    enum Roles { KeyRole = Qt::UserRole + 1, StartRole, EntryRole, HiddenRole };

    struct Row {
        TaskRow task;
        QString contador = QStringLiteral("...");
        bool bold = false;
        QDateTime startWs; ///< the run's start on the workstation's clock (display only)
    };

    explicit TaskListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    void clear();
    void setRows(QVector<Row> rows);
    const Row& row(int r) const { return m_rows.at(r); }
    /** Row of a key ("#12"), -1 when absent. */
    int findKey(const QString& key) const;
    bool isTicked(int r) const { return m_rows.at(r).task.ticked; }
    /** The window's own tick: starts and stops nothing. */
    void setTicked(int r, bool on);
    /** The values kept with a row once its timer starts. */
    void setRunning(int r, const QDateTime& startWs, const QString& startText, const QString& entryId);
    void setContador(int r, const QString& text, bool bold);
    void removeRowAt(int r);

Q_SIGNALS:
    /** The user set (checked) or cleared the tick of row r. */
    void userTicked(int r, bool checked);

private:
    QVector<Row> m_rows;
    void changed(int r, int firstColumn, int lastColumn);
};

} // namespace timekeeper
