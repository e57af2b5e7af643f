#pragma once
/** @file frmModalidade ("Modalidade"): one modality subscription of the member window's list (ListView2): the
 *  subscribed state, the start and end dates and the member's fee. Modeless; OK writes into the list row of its
 *  own modality (Evento_ID, not whatever row is selected by then) and marks the member window changed
 *  (prpEventos, prpAlteracoes); nothing is written to the database until the member window saves. */
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv::membership::dues {

class frmModalidade : public QWidget {
    Q_OBJECT
public:
    explicit frmModalidade(QWidget* parent = nullptr);
    QPointer<QObject> Main;          ///< the member window
    QPointer<QTreeWidget> List;      ///< its modality list
    qint32 Contacto_ID = 0;
    qint32 Evento_ID = 0;

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Paint();
    Q_INVOKABLE void Command2_Click(); ///< "&OK"
    Q_INVOKABLE void Command1_Click(); ///< "Cancelar"
    QWidget* control(const QString& name) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QTreeWidgetItem* row() const;
    QDate serverDay() const;
    QCheckBox* m_activado = nullptr;
    QDateEdit* m_inicio = nullptr;
    QDateEdit* m_fim = nullptr;
    QLineEdit* m_taxa = nullptr;
    bool m_loaded = false;
};

/** The column texts and colours of a modality row: ticked rows in button text, unticked in button shadow. */
void ModalityRowColours(QTreeWidgetItem* item, bool active);

} // namespace qv::membership::dues
