#pragma once
/** @file frmSecurity_Attributes: who sees one node of the desktop menu, everybody ("ALL") or the users and
 *  groups of its list. The caller sets ID, Tabela and TabelaKey, then the caption (which loads the window)
 *  and shows it; "&OK" writes users_groups in one transaction. Users and groups are added through the user
 *  and group picker, created by its class identity for each use. */
#include <QString>
#include <QWidget>

class QPushButton;
class QRadioButton;
class QToolBar;
class QTreeWidget;

namespace qv::db {
class Connection;
}

namespace qv::workbench {

class FrmSecurityAttributes : public QWidget {
    Q_OBJECT
public:
    FrmSecurityAttributes(QWidget* owner, qv::db::Connection& c);

    qint32 ID = 0;
    QString Tabela;
    QString TabelaKey;

    /** Sets the caption; the first time it also loads the window (Form_Load). */
    void SetCaption(const QString& caption);
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void SetVisual();
    /** "AdicionarUser", "AdicionarGrupo" or "Remover"; any other key does nothing. */
    Q_INVOKABLE void Toolbar2_ButtonClick(const QString& key);
    Q_INVOKABLE void Command1_Click();
    Q_INVOKABLE void Command2_Click();

    QTreeWidget* ListView1() const { return m_list; }
    QRadioButton* Option1() const { return m_option1; }
    QRadioButton* Option2() const { return m_option2; }
    /** The codes of the list, first to last. */
    QStringList Codes() const;

private:
    qv::db::Connection& m_c;
    bool m_loaded = false;
    QTreeWidget* m_list = nullptr;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QToolBar* m_toolbar = nullptr;

    bool hasKey(const QString& key) const;
    void addEntry(const QString& key, const QString& text, int icon);
    void addFromPicker(bool users);
    void remove();
};

} // namespace qv::workbench
