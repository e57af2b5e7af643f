#pragma once
/** @file The frame every import window shares: the heading band (Frame1: "Importação de Dados" and the
 *  import's name), the step panel Passo1 with the import's own options above FXTransactions ("Activar
 *  sistema de protecção de dados") and its explanation, the closing hint, the buttons "&Cancelar",
 *  "< &Anterior", "&Seguinte >" (both disabled) and "&Importar", the public Rsf, File_Defs and Ficheiro,
 *  and the close question while the import has not finished.
 *
 *  A derived window adds its options with addOption(), sets FXTransactions' initial state and runs its
 *  import in runImport(); setConcluido(true) at the end of a good run: the window then closes by itself. While the import
 *  runs the window cannot be closed and "&Importar" is disabled. */
#include "recordset.h"
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

namespace qv::imports {

class ImportWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QVariant Rsf READ rsfVariant WRITE setRsf)
    Q_PROPERTY(QString File_Defs MEMBER File_Defs)
    Q_PROPERTY(QString Ficheiro MEMBER Ficheiro)
public:
    /** formName: the objectName (frmImportacaoContactos...); caption: the window title; subtitle: Label19. */
    ImportWindow(const QString& formName, const QString& caption, const QString& subtitle, QWidget* parent = nullptr);

    qv::db::RecordsetPtr Rsf;
    QString File_Defs;
    QString Ficheiro;

    QVariant rsfVariant() const { return QVariant::fromValue(Rsf); }
    void setRsf(const QVariant& v) { Rsf = v.value<qv::db::RecordsetPtr>(); }
    bool Concluido() const { return m_concluido; }
    bool Running() const { return m_running; }

    /** "&Importar". */
    Q_INVOKABLE void Command4_Click();

protected:
    /** The import itself; runs with "&Importar" disabled and closing refused. */
    virtual void runImport() = 0;
    /** An option row of the step panel (check box with its explanation, named explanationName when
     *  given), above FXTransactions. */
    QCheckBox* addOption(const QString& name, const QString& caption, const QString& explanation, bool checked,
                         const QString& explanationName = QString());
    /** The heading's picture (Image1, at the band's right) and the side picture (Image2, left of Passo1). */
    void addPictures(const QPixmap& header, const QPixmap& side);
    /** The same with the family's pictures: a file going into the database, and the wizard's side band. */
    void addPictures();
    /** Takes the ready line (Label1) out of Passo1, for a window whose step does not show it. */
    void dropReadyLine();
    /** Tab order as the step reads, top to bottom (Passo1's controls, FXTransactions among them), then the
     *  buttons, the first control taking the focus when the window opens; a derived window calls it once its
     *  controls are in place. */
    void orderTabs();
    void setConcluido(bool done) { m_concluido = done; }
    QCheckBox* FXTransactions = nullptr;
    void closeEvent(QCloseEvent* e) override;

private:
    QVBoxLayout* m_options = nullptr;
    QHBoxLayout *m_band = nullptr, *m_body = nullptr;
    bool m_concluido = false;
    bool m_running = false;
    QPushButton* m_import = nullptr;
};

/** The question every import window asks before closing an unfinished import. */
inline const QString AbortQuestion = QStringLiteral("Deseja abortar o processo de importação de Cobranças?");

} // namespace qv::imports
