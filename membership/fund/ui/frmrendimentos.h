#pragma once
/** @file frmRendimentos ("Rendimentos"): a member's income history from the member window's menu; adds and
 *  opens through frmRendimento, removes here (the removal and the member row's copy of the newest income in
 *  one transaction). */
#include <QPointer>
#include <QWidget>

class QLabel;
class QToolBar;
class QTreeWidget;

namespace qv::membership::fund {

class frmRendimentos : public QWidget {
    Q_OBJECT
public:
    explicit frmRendimentos(QWidget* parent = nullptr);
    QPointer<QObject> Main;
    qint32 Contacto_ID = 0;
    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Fill_Mutualidade();
    Q_INVOKABLE void Toolbar3_ButtonClick(const QString& key);

private:
    void open(qint32 id);
    QLabel* m_name = nullptr;
    QLabel* m_number = nullptr;
    QTreeWidget* m_list = nullptr;
    QToolBar* m_bar = nullptr;
};

/** Opens the member dialog named (frmMutualidade, frmRendimentos, ...) for the member, modeless over main;
 *  false for a name this library does not build. */
bool OpenFundDialog(const QString& name, qint32 contactId, QWidget* main);

} // namespace qv::membership::fund
