#pragma once
/** @file frmHash, "Reconstruir Assinaturas Hash": re-signs the series of the chosen document type in this
 *  installation's warehouse. Opened modeless by the console's "Reconstuir Assinaturas Digitais (Hash)". */
#include <QWidget>

class QListWidget;
class QPushButton;

namespace qv::fiscal {

class frmHash : public QWidget {
    Q_OBJECT
public:
    explicit frmHash(QWidget* parent = nullptr);

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command1_Click() { close(); }
    Q_INVOKABLE void Command2_Click();

private:
    QListWidget* m_list;
    QPushButton *m_ok, *m_cancel;
};

} // namespace qv::fiscal
