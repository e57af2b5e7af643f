#pragma once
/** @file frmPermissoes, "Alterar permissões de ficheiros": the first two pages of an assistant that lists
 *  the kinds of records. It reads and writes nothing; nothing opens it. */
#include <QWidget>

class QFrame;
class QPushButton;
class QToolBar;
class QTreeWidget;

namespace qv::security {

class FrmPermissoes : public QWidget {
    Q_OBJECT
public:
    explicit FrmPermissoes(QWidget* parent = nullptr);

    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
};

} // namespace qv::security
