#pragma once
/** @file frmCobertura, "Cobertura (Plano de Saúde)": one main coverage of the health plan (number,
 *  description, group limits) with the list of its sub-coverages, opened by the console's "&Novo"/"&Abrir"
 *  on "t_saude_plafonds"; and frmCobertura_Sub, one sub-coverage, opened by the coverage editor's toolbar.
 *  Both are modeless; the sub-coverage editor holds its opener weakly and refreshes its list after a save. */
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QToolBar;
class QTreeView;

namespace qv::console {
class ConsoleListModel;
}

namespace qv::catalogs {

class frmCobertura : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Rubrica_ID MEMBER m_id)
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    explicit frmCobertura(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 Rubrica_ID() const { return m_id; }
    qv::console::ConsoleListModel& list() { return *m_list; }
    QTreeView* ListView1() const { return m_view; }
    /** Selects the row with that key and scrolls to it; false when it is not listed. */
    bool SelectKey(const QString& key);

    Q_INVOKABLE void Fill_Coberturas();
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }
    /** "adicionar", "abrir", "remover"; any other key does nothing. */
    Q_INVOKABLE void Toolbar1_ButtonClick(const QString& key);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openSub(qint32 id);
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QList<QLineEdit*> m_fields; ///< in CoverageColumns() order
    qv::console::ConsoleListModel* m_list;
    QTreeView* m_view;
    QToolBar* m_toolbar;
};

class frmCobertura_Sub : public QDialog {
    Q_OBJECT
    Q_PROPERTY(qint32 Rubrica_ID MEMBER m_id)
    Q_PROPERTY(qint32 Rubrica_ID_Main MEMBER m_mainId)
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    explicit frmCobertura_Sub(QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 Rubrica_ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command1_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    qint32 m_mainId = 0;
    bool m_loaded = false;
    QList<QLineEdit*> m_fields; ///< in SubCoverageColumns() order
};

/** Registers frmCobertura in the back-office window registry. */
void RegisterCoverageForms();

} // namespace qv::catalogs
