#pragma once
/** @file frmPoliticaS, "Politica de Segurança": one policy's description and the users and groups that
 *  hold it (a working copy of users_groups until "&OK", which needs policy "#0002", sorts the rows by text
 *  and writes descrit2 and users_groups). The administrators' group "$0001" cannot be removed. */
#include "editorlist.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QTreeWidget;

namespace qv::security {

class FrmPoliticaS : public EditorWindow {
    Q_OBJECT
    Q_PROPERTY(qint32 Permission_ID MEMBER Permission_ID)
public:
    explicit FrmPoliticaS(QWidget* parent = nullptr);

    qint32 Permission_ID = 0;
    Q_INVOKABLE void Fill_Users_Groups();

    QLineEdit* FXDescrit = nullptr;
    QLineEdit* FXDescrit2 = nullptr;
    QLineEdit* FXCode = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QTreeWidget* ListView1 = nullptr;

private:
    void load() override;
    void toolbar(const QString& key);
    void save() override;
    QString m_usersGroups;
};

} // namespace qv::security
