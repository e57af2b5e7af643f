#pragma once
/** @file frmPoliticaS, "Politica de Segurança": one policy's description and the users and groups that
 *  hold it (a working copy of users_groups until "&OK", which needs policy "#0002", sorts the rows by text
 *  and writes descrit2 and users_groups). The administrators' group "$0001" cannot be removed. */
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QTreeWidget;

namespace qv::security {

class FrmPoliticaS : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint32 Permission_ID MEMBER Permission_ID)
    Q_PROPERTY(bool Cancelar MEMBER Cancelar)
public:
    explicit FrmPoliticaS(QWidget* parent = nullptr);

    qint32 Permission_ID = 0;
    bool Cancelar = false;
    Q_INVOKABLE void Fill_Users_Groups();
    /** The working copy of users_groups. */
    QString UsersGroups() const { return m_usersGroups; }

    QTabBar* TabStrip1 = nullptr;
    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLineEdit* FXDescrit = nullptr;
    QLineEdit* FXDescrit2 = nullptr;
    QLineEdit* FXCode = nullptr;
    QLabel* Image1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void load();
    void toolbar(const QString& key);
    void save();
    bool m_loaded = false;
    QString m_usersGroups;
};

} // namespace qv::security
