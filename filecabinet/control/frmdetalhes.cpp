/*
 * Shows one archived document's record and writes the user's class, description and notes back as
 * the dialog closes. Form_Load reads the row of Doc_ID, which the caller must set before showing
 * the form, and raises m_loaded only when all the boxes are filled. Accepting and rejecting both
 * end in done(), which calls save() if that flag is up and Doc_ID is not zero. The connection is
 * held by reference and must outlive the form.
 */
#include "frmdetalhes.h"

#include "archiverows.h"
#include "archivestate.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "qvnotesbox.h"
#include "qvvariant.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::archive {

namespace {

QLabel* valueLabel(const char* name, QWidget* parent)
{
    // The text is a placeholder that Form_Load replaces once the row has been read.
    auto* l = new QLabel(QStringLiteral("descrit"), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

FrmDetalhes::FrmDetalhes(qv::db::Connection& c, QWidget* parent)
    : LoadedDialog(parent, "frmDetalhes", QStringLiteral("Ficheiro Anexado"))
    , m_c(c)
{
    QWidget* band = HeaderBand(this, QStringLiteral("Detalhes do Ficheiro"),
                               QStringLiteral("Indique abaixo uma descrição detalhada do conteúdo do ficheiros, bem como "
                                              "observações e outras informações relevantes"));
    FXCreated_Date = valueLabel("FXCreated_Date", this);
    FXFilename = valueLabel("FXFilename", this);
    FXPath = valueLabel("FXPath", this);
    FXCreated_By = valueLabel("FXCreated_By", this);
    FXDescrit_ID = Named(new QComboBox(this), "FXDescrit_ID");
    FXDescrit = Named(new QLineEdit(this), "FXDescrit");
    FXObs = Named(new QvNotesBox(this), "FXObs");
    FXObs->setMinimumHeight(150);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Data de Anexo:"), FXCreated_Date);
    form->addRow(QStringLiteral("Nome do Ficheiro:"), FXFilename);
    form->addRow(QStringLiteral("Caminho do Ficheiro:"), FXPath);
    form->addRow(QStringLiteral("Anexado por:"), FXCreated_By);
    form->addRow(QStringLiteral("Descrição:"), FXDescrit_ID);
    form->addRow(QStringLiteral("Detalhes:"), FXDescrit);

    Command2 = Button(QStringLiteral("&OK"), "Command2", this);
    Command1 = Button(QStringLiteral("&Cancelar"), "Command1", this);
    connect(Command2, &QPushButton::clicked, this, &QDialog::accept);
    connect(Command1, &QPushButton::clicked, this, [this] {
        // Must come before reject(), which goes through done(): a zero Doc_ID is what keeps done()
        // from saving.
        Doc_ID = 0;
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 0, 12, 0);
    body->addLayout(form);
    body->addWidget(FXObs);
    body->addLayout(ButtonRow({Command2, Command1}));
    layout->addLayout(body);
    resize(7000 / 15, 6000 / 15);
}

void FrmDetalhes::Form_Load()
{
    // This is the form's own flag, apart from the private one of the same name in LoadedDialog. It
    // stays false on the early return below, so closing after a failed read writes nothing.
    m_loaded = false;
    modControlFill::ControlFill(m_c, FXDescrit_ID, DocumentClassesSql(),
                                QStringLiteral("descrit"), QStringLiteral("descrit_id"));
    FXDescrit_ID->setCurrentIndex(-1);
    DbFailure error;
    const std::optional<DocumentRow> row = ReadDocument(m_c, Doc_ID, &error);
    if (!row) {
        ReportControlError(QStringLiteral("Form_Load"), error.number, error.description);
        return;
    }
    FXCreated_Date->setText(qv::IsEmptyOrNull(row->createdDate)
                                ? QString()
                                : row->createdDate.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")));
    modControls::LoadControl(FXFilename, row->filename, 0);
    modControls::LoadControl(FXPath, row->path, 0);
    modControls::LoadControl(FXCreated_By, row->createdBy, 0);
    modControls::LoadControl(FXDescrit, row->descrit, 0);
    // A row without a class leaves nothing selected, and save() turns index -1 back into a null
    // class.
    if (qv::IsEmptyOrNull(row->descritId))
        FXDescrit_ID->setCurrentIndex(-1);
    else
        modControls::LoadControl(FXDescrit_ID, row->descritId, 0);
    if (!qv::IsEmptyOrNull(row->obs))
        FXObs->SetStoredNotes(row->obs.toString());
    else
        FXObs->SetPlainText(QString());
    // Raised last, so that done() cannot save boxes that are only partly filled.
    m_loaded = true;
}

// Writes the boxes to the row of Doc_ID. No selected class and empty notes are passed as null
// values, not as 0 or empty text. A failure is reported, but the dialog still closes because
// done() goes on regardless.
void FrmDetalhes::save()
{
    const int i = FXDescrit_ID->currentIndex();
    const QVariant classId = i < 0 ? QVariant() : FXDescrit_ID->itemData(i, modControls::ItemDataRole);
    const QVariant obs = FXObs->PlainText().isEmpty() ? QVariant() : QVariant(FXObs->StoredNotes());
    DbFailure error;
    if (!SaveDetails(m_c, Doc_ID, FXDescrit->text(), classId, obs, &error))
        ReportControlError(QStringLiteral("Form_Unload"), error.number, error.description);
}

void FrmDetalhes::done(int r)
{
    // Every way of closing saves, but only a row that was read and not cancelled.
    if (Doc_ID != 0 && m_loaded) {
        save();
        // Lowered after the save, so a second call of done() does not write the row again.
        m_loaded = false;
    }
    QDialog::done(r);
}

} // namespace qv::archive
