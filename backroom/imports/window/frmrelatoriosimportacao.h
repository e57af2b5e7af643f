#pragma once
/** @file "Relatórios de Importação de Dados": the run list of the import log and "&Abrir", which prints
 *  the chosen run (AbrirRelatorio, also called hidden by every import at the end of its run). */
#include "importreport.h"
#include <QTreeView>
#include <QWidget>

namespace qv::imports {

class frmRelatoriosImportacao : public QWidget {
    Q_OBJECT
public:
    explicit frmRelatoriosImportacao(QWidget* parent = nullptr);
    /** Writes and opens the report of a run (nothing when the run does not exist). */
    Q_INVOKABLE void AbrirRelatorio(qint32 import_id);
    Q_INVOKABLE void Command9_Click();
    QTreeView* ListView1 = nullptr;
    ImportRunsModel& runs() { return m_runs; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    ImportRunsModel m_runs;
    bool m_loaded = false;
};

} // namespace qv::imports
