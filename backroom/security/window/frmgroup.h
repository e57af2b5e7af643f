#pragma once
/** @file frmGroup, "Grupo de Utilizadores": a group's name, description and code ("Geral") and its
 *  members ("Membros deste grupo ..."). "&OK" saves name, description and the whole set of member links
 *  (policy "#0001"); a new group takes its code from the counter "group_id" inside the save. The editor
 *  hides itself when done and never closes itself while shown; its caller reads Cancelar and Group_ID. */
#include "editorlist.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QTreeWidget;

namespace qv::security {

class FrmGroup : public EditorWindow {
    Q_OBJECT
    Q_PROPERTY(qint32 Group_ID MEMBER Group_ID)
    Q_PROPERTY(bool IsNew MEMBER IsNew)
    Q_PROPERTY(qint32 Painel MEMBER Painel)
public:
    explicit FrmGroup(QWidget* parent = nullptr);

    qint32 Group_ID = 0;
    bool IsNew = false;
    qint32 Painel = 1;
    Q_INVOKABLE void Fill_Users();

    QLineEdit* FXDescrit = nullptr;
    QLineEdit* FXDescrit2 = nullptr;
    QLineEdit* FXCode = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QTreeWidget* ListView1 = nullptr;

private:
    void load() override;
    void toolbar(const QString& key);
    void save() override;
};

} // namespace qv::security
