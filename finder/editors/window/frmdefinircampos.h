#pragma once
/** @file `frmDefinirCampos`, "Campos e Tabelas": a search definition's fields and tables. Opens locked
 *  (only the user's own print widths can be stored); the restricted-access password, asked once per opening
 *  after a double-click on the window, unlocks adding, editing and removing fields and tables, and "&OK"
 *  then rewrites the definition. After a load error the editor stays locked and refuses an unlocked save. */
#include "definitionlists.h"
#include <QPointer>
#include <QWidget>

class QFrame;
class QPushButton;
class QTabBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::db { class Connection; }

namespace qv::finder::editors {

class frmDefinirCamposSub;
class frmDefinirCamposSub1;

class frmDefinirCampos : public QWidget {
    Q_OBJECT
public:
    /** Loads at once (locked). mainClass is the search window (its `Pesquisa_ID` is read by name). */
    frmDefinirCampos(QObject* mainClass, qv::db::Connection& c, const QString& user, QWidget* owner);

    QPointer<QObject> MainClass;
    bool Locked = true;

    QTabBar* TabStrip1 = nullptr;
    QFrame *Frame1 = nullptr, *Frame2 = nullptr;
    QTreeWidget *ListView1 = nullptr, *ListView2 = nullptr;
    QPushButton *Command1 = nullptr, *Command5 = nullptr, *Command3 = nullptr; // fields
    QPushButton *Command8 = nullptr, *Command6 = nullptr, *Command7 = nullptr; // tables
    QPushButton *Command2 = nullptr, *Command4 = nullptr;                      // "&OK", "&Cancelar"
    QTimer* Timer1 = nullptr;

    bool changed() const { return m_changed; }
    bool loadFailed() const { return m_loadFailed; }
    /** The last property dialog opened (tests drive it). */
    QWidget* lastDialog() const { return m_lastDialog; }

    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command5_Click();
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command8_Click();
    Q_INVOKABLE void Command6_Click();
    Q_INVOKABLE void Command7_Click();
    Q_INVOKABLE void Command2_Click();
    Q_INVOKABLE void Command4_Click();
    Q_INVOKABLE void Form_DblClick();
    Q_INVOKABLE void Timer1_Timer();
    void FrmLock();

    // What the property dialogs read and write, found by key.
    QTreeWidgetItem* fieldItem(const QString& key) const;
    QTreeWidgetItem* tableItem(const QString& key) const;
    static FieldEntry fieldOf(const QTreeWidgetItem* item);
    static void setField(QTreeWidgetItem* item, const FieldEntry& f);
    /** Appends a field entry (icon 1) with the next free key; selects it and scrolls it into view. */
    QTreeWidgetItem* appendField(const FieldEntry& f);
    QTreeWidgetItem* appendTable(const QString& name, const QString& sql);
    /** True when another field entry than exceptKey has this name (as the database compares names). */
    bool fieldNameTaken(const QString& name, const QString& exceptKey) const;
    void showItem(QTreeWidgetItem* item);

    QVector<FieldEntry> fields() const;
    QVector<TableEntry> tables() const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void buildWindow();
    void Form_Load();
    void report(const QString& procedure, const QString& description);
    void openFieldDialog(bool update);
    void openTableDialog(bool update);
    bool askRemove(const QString& what, const QString& text);

    qv::db::Connection& m_c;
    QString m_user;
    int m_pesquisaId = 0;
    bool m_changed = false;
    bool m_loadFailed = false;
    bool m_timerSpent = false;
    QPointer<QWidget> m_lastDialog;
};

} // namespace qv::finder::editors
