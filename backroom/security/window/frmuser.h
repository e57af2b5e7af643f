#pragma once
/** @file frmUser, the user account editor: login, code, linked contact and the disabled mark ("Geral"),
 *  the account's groups ("Membro de ...", saved accounts only). "&OK" creates the account (login, role,
 *  numbered row) or saves an existing one's contact, mark and group links (policy "#0001"). The window
 *  hides itself when done and never closes itself while shown; its caller reads Cancelar and User_ID. */
#include "editorlist.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::security {

class FrmUser : public EditorWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsNew MEMBER IsNew)
    Q_PROPERTY(qint32 User_ID MEMBER User_ID)
    Q_PROPERTY(qint32 Painel MEMBER Painel)
public:
    explicit FrmUser(QWidget* parent = nullptr);

    bool IsNew = false;
    qint32 User_ID = 0;
    qint32 Painel = 1;
    Q_INVOKABLE void Fill_Groups();
    /** The contact record's call-back when it closes. */
    Q_INVOKABLE void RemoteKey(const QVariant& ID, const QVariant& Flag = QVariant());

    QLineEdit* FXLogin = nullptr;
    QLineEdit* FXCode = nullptr;
    QLabel* FXNome = nullptr;
    QCheckBox* Check1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QTreeWidget* ListView1 = nullptr;

private:
    void load() override;
    void toolbar1(const QString& key);
    void toolbar2(const QString& key);
    void password();
    void pickContact();
    void openContact();
    void setPrimary(QTreeWidgetItem* item);
    void save() override;
    QString m_contact;
    QString m_newPassword;
};

/** The ordinary / primary text of a group row. */
QString GroupRowText(const QString& tag, bool primary);

} // namespace qv::security
