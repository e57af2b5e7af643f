#pragma once
/** @file frmDetalhes ("Ficheiro Anexado"): one archived file's record; the user classifies and describes
 *  it. Loading fills it from the row of Doc_ID; closing saves the class, the description and the notes
 *  (OK, Escape and the close box alike; "Cancelar" clears Doc_ID first and saves nothing). The file's name
 *  and folder are shown only: the form never writes them, and saves nothing unless the row was read. */
#include "formparts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::db {
class Connection;
}

namespace qv::archive {

class QvNotesBox;

class FrmDetalhes : public LoadedDialog {
    Q_OBJECT
public:
    FrmDetalhes(qv::db::Connection& c, QWidget* parent = nullptr);

    qint32 Doc_ID = 0;

    QLabel* FXCreated_Date = nullptr;
    QLabel* FXFilename = nullptr;
    QLabel* FXPath = nullptr;
    QLabel* FXCreated_By = nullptr;
    QComboBox* FXDescrit_ID = nullptr;
    QLineEdit* FXDescrit = nullptr;
    QvNotesBox* FXObs = nullptr;
    QPushButton* Command2 = nullptr; ///< "&OK"
    QPushButton* Command1 = nullptr; ///< "&Cancelar"

    /** True once the row was read whole (what allows saving). */
    bool Loaded() const { return m_loaded; }

    void done(int r) override;

protected:
    void Form_Load() override;

private:
    void save();

    qv::db::Connection& m_c;
    bool m_loaded = false;
};

} // namespace qv::archive
