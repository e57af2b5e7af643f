#pragma once
/** @file frmCounter ("Contador de Tarefas"): the counter window and its tray icon. It works for one lawyer
 *  (State().CurrentAdvogado_ID): his pending tasks and their timers, his statistics and totals per dossier,
 *  the works assigned to him, and the records around a task, which open in the time counter editors.
 *  Closing only hides it; the program ends through "Sair" while it is hidden (RemoveTrayIcon).
 *  The window is published on the session bus ("QvTimeKeeper.frmCounter") so that editors of other
 *  processes reach RemoteKey. Errors of its handlers are reported with the description alone. */
#include "counterdata.h"
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class QTabBar;
class QTimer;
class QTreeView;

namespace timekeeper {

class StatsListModel;
class TaskListModel;

class FrmCounter : public QWidget {
    Q_OBJECT
public:
    ~FrmCounter() override;

    /** The window when loaded, else nullptr. */
    static FrmCounter* Loaded();
    /** Loads the window the first time (its loading steps run then) and returns it. */
    static FrmCounter* Load();
    /** The start-up's unloading: the closing rules when the window is loaded, nothing otherwise. */
    static void Unload();
    /** What ends the program at RemoveTrayIcon and at a log-off; the default hides every window and leaves
     *  the event loops. */
    static void SetEndAction(std::function<void()> action);
    /** Ends the program at once without a question (log-off, shut-down): running entries stay open. */
    static void EndProgram();

    // Public operations.
    Q_INVOKABLE void Fill_Tarefas(qint32 tarefaId);
    Q_INVOKABLE void RemoveTrayIcon();
    Q_INVOKABLE void Fill_Lancamentos(qint32 lancamentoId);
    Q_INVOKABLE void Fill_Lancamentos_Totais(qint32 id);
    Q_INVOKABLE void mnListAbrir_Click();
    Q_INVOKABLE void RemoteKey(qint32& ID, qint32& Flag);
    /** "Abrir contador": refills the pending tasks and shows the window (also a second start's request). */
    Q_INVOKABLE void mnContador_Click();

    /** The one-second refresh of the elapsed times. */
    void Timer1_Timer();
    /** The closing rules; true when the program ends. */
    bool FormUnload();

    // Controls, by their names.
    QTabBar* TabStrip1 = nullptr;
    QTreeView* ListView1 = nullptr;
    QTreeView* ListView2 = nullptr;
    QTreeView* ListView3 = nullptr;
    QFrame* Frame3 = nullptr;
    QDateEdit* FXData_Inicio = nullptr;
    QDateEdit* FXData_Fim = nullptr;
    QLineEdit* FXTotal = nullptr;
    QCheckBox* FXEscondidas = nullptr;
    QCheckBox* FXMultitarefa = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* FXAdvogado_ID = nullptr;
    QTimer* Timer1 = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* mnMenu = nullptr;
    QMenu* mnList = nullptr;
    QMenu* mnListAbrirRelated = nullptr;
    TaskListModel* Tasks = nullptr;
    StatsListModel* Statistics = nullptr;
    StatsListModel* Totals = nullptr;

    /** A menu entry by its name (mnContador, mnListAbrir, ...). */
    QAction* Action(const QString& name) const;
    /** The selected row of the pending-task list, -1 when none. */
    int SelectedTask() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    FrmCounter();
    void buildUi();
    void buildMenus();
    void formLoad();
    void place();
    void report(const QString& procedure, const DbError& e, bool lenient = false);
    qv::db::Connection& conn() const;

    // Pending tasks and timers.
    void listItemCheck(int row, bool checked);
    void startTask(const QString& key);
    bool stopRow(const QString& key, bool refill);
    void selectTask(int row);
    void itemClick(int row);
    void listMouseUp(Qt::MouseButton button, const QPoint& globalPos);
    void fxEscondidasClick();
    void mnEsconderClick();
    void mnListTerminarClick();

    // Statistics.
    void tabStrip1Click();
    void refillShownTab();
    void fxAdvogadoClick();
    void fxDataLostFocus();

    // Related records, works.
    QObject* newEditor(const QString& identity, const QString& procedure);
    bool loginEditor(QObject* editor, const QString& procedure);
    void openRelated(RecordTable table, const QString& member, const QString& procedure);
    void mnListLancamentoClick();
    void mnLancamentoNovoClick();
    void listView2DblClick();
    void mnNovaTarefaClick();
    bool askWorkDates(const WorkInfo& work);
    void mnListRemoverClick();
    void mnLoginClick();
    void mnSairClick();

    qint64 m_offsetMs = 0;   ///< server clock minus workstation clock at the last fill
    bool m_itemClickMark = false;
    bool m_lawyerEvents = true;
    QHash<QString, QAction*> m_actions;
    // Editors the window keeps until the next command of the same kind.
    std::unique_ptr<QObject> m_taskEditor, m_workEditor, m_dossierEditor, m_entryEditor, m_wizard;
};

} // namespace timekeeper
