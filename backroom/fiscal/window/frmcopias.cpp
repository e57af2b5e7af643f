/*
 * Lays out the window for printing copies of documents and runs the batch behind it. The
 * constructor builds the fields and ends with Form_Load, which sets their defaults. The print
 * button leads to Command9_Click, which calls the member ConstructDoc; that one gathers the fields
 * into a CopiesRequest, hands it to the free function of the same name together with the database,
 * and reports the outcome. Between the two methods an empty path means that there is no file to
 * open.
 */
#include "frmcopias.h"
#include "datebox.h"
#include "fiscalwidgets.h"
#include "dataenv.h"
#include "documentcopies.h"
#include "faultlog.h"
#include "fiscalsettings.h"
#include "console.h"
#include "modcontrolfill.h"
#include "moddata.h"
#include "modregistry.h"
#include "prompter.h"
#include "fiscalpickers.h"
#include "telloutcome.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::fiscal {

frmImprimirCopiasDocumentos::frmImprimirCopiasDocumentos(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmImprimirCopiasDocumentos"));
    setWindowTitle(QStringLiteral("Imprimir Cópias de Documentos"));
    // Closing deletes the window, so whoever opened it must not use its pointer after
    // Command3_Click.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(named(new QLabel(QStringLiteral("Imprimir cópias de documentos de clientes:"), this), "Label1"));
    auto* help = named(new QLabel(QStringLiteral("Preencha os campos abaixo, indicando a data de início, data de fim, tipo de documento "
                                                 "e número de cópia. O sistema irá criar um ficheiro com todas as cópias pretendidas."),
                                  this),
                       "Label2");
    help->setWordWrap(true);
    lay->addWidget(help);
    auto* form = new QFormLayout;
    m_inicio = named(qv::NewDateBox(this), "FXData_Inicio");
    m_fim = named(qv::NewDateBox(this), "FXData_Fim");
    for (QDateEdit* d : {m_inicio, m_fim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    m_tipo = named(new QComboBox(this), "FXTipo_Doc_ID");
    m_copia = named(new QComboBox(this), "FXCopia");
    form->addRow(named(new QLabel(QStringLiteral("Data de Inicio:"), this), "Label3"), m_inicio);
    form->addRow(named(new QLabel(QStringLiteral("Data de Fim:"), this), "Label4"), m_fim);
    form->addRow(named(new QLabel(QStringLiteral("Tipo de Documento:"), this), "Label6"), m_tipo);
    form->addRow(named(new QLabel(QStringLiteral("Número de Cópia:"), this), "Label5"), m_copia);
    lay->addLayout(form);
    auto* print = named(new QPushButton(QStringLiteral("&Imprimir"), this), "Command9");
    auto* cancel = named(new QPushButton(QStringLiteral("&Cancelar"), this), "Command3");
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(print);
    row->addWidget(cancel);
    lay->addLayout(row);
    connect(print, &QPushButton::clicked, this, &frmImprimirCopiasDocumentos::Command9_Click);
    connect(cancel, &QPushButton::clicked, this, &frmImprimirCopiasDocumentos::Command3_Click);
    // Comes last because it writes to the fields created above. It appends the copy captions
    // without clearing the list, so it is to run once per window.
    Form_Load();
}

void frmImprimirCopiasDocumentos::Form_Load()
{
    // The period follows the server's date; the workstation's clock is used when the server gives
    // no valid one.
    QDateTime now = modCode::GetServerDate().toDateTime();
    if (!now.isValid())
        now = QDateTime::currentDateTime();
    // From the first of the current month to today: on 17 May 2024 the fields show 01-05-2024 and
    // 17-05-2024.
    m_inicio->setDate(QDate(now.date().year(), now.date().month(), 1));
    m_fim->setDate(now.date());
    m_copia->addItems(copies::kCaptions);
    // Indexes count from 0, so this preselects the third caption; the items must be added first.
    m_copia->setCurrentIndex(2);
    modControlFill::ControlFill(Data::SqlServer(), m_tipo,
                                PickerSql(FiscalPick::DocumentTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_doc_id"));
    if (m_tipo->count() > 0)
        m_tipo->setCurrentIndex(0);
}

QString frmImprimirCopiasDocumentos::ConstructDoc(const QString& outputPath)
{
    CopiesRequest r;
    // With nothing selected the type is a null QVariant, which stays distinct from an id of 0.
    r.tipoDocId = m_tipo->currentIndex() < 0 ? QVariant() : m_tipo->currentData(Qt::UserRole);
    r.inicio = m_inicio->date();
    r.fim = m_fim->date();
    r.copia = m_copia->currentText();
    r.user = qv::console::BackroomSession::instance().CurrentUser;
    r.templates = modRegistry::ObterValorString(kMainKey, QStringLiteral("Templates"));
    r.outputPath = outputPath;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The qualified name is needed, since a plain ConstructDoc here would find the member. The
    // override cursor is a stack, so the set before and the restore after must stay paired.
    const CopiesResult out = qv::fiscal::ConstructDoc(Data::SqlServer(), r);
    QApplication::restoreOverrideCursor();
    return qv::TellOutcome(out, objectName(), QStringLiteral("ConstructDoc"), kAppTitle) ? out.path : QString();
}

void frmImprimirCopiasDocumentos::Command9_Click()
{
    const QString path = ConstructDoc();
    if (!path.isEmpty())
        qv::OpenDocument(path);
}

} // namespace qv::fiscal
