#pragma once
/** @file frmLiquidarContasAntigas ("Remover Lançamentos Automáticos não Liquidados"): removes, after a question,
 *  the quotas never paid at all up to a date and of the checked types, with their documents and the payments
 *  waiting on open receipts; each quota in its own transaction, under the suite's progress window. */
#include <QWidget>

class QDateEdit;
class QTreeWidget;
class frmMainChilds;

namespace qv::membership::dues {

class frmLiquidarContasAntigas : public QWidget {
    Q_OBJECT
public:
    explicit frmLiquidarContasAntigas(QWidget* parent = nullptr);
    frmMainChilds* frmParent = nullptr;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command2_Click(); ///< "&OK"
    Q_INVOKABLE void Command1_Click(); ///< "&Cancelar"
    QTreeWidget* list() const { return m_list; }
    QDateEdit* date() const { return m_date; }

private:
    QTreeWidget* m_list = nullptr;
    QDateEdit* m_date = nullptr;
};

} // namespace qv::membership::dues
