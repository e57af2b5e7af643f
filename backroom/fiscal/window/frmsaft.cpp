/*
 * Collects a period and exports the SAF-T file for this installation's warehouse, showing progress
 * as it goes. Form_Load presets the fields; Command2_Click confirms, checks the warehouse setting,
 * fills a SaftOptions and calls ExportSaft. The export reports back through two callbacks that
 * drive the label and the bar, and they pump the event loop because the work runs on the window's
 * own thread. The window closes after a success and stays open otherwise.
 */
#include "frmsaft.h"
#include "datebox.h"
#include "fiscalwidgets.h"
#include "dataenv.h"
#include "faultlog.h"
#include "fiscalsettings.h"
#include "moddata.h"
#include "prompter.h"
#include "saftexport.h"
#include "shell.h"
#include "signer.h"
#include "telloutcome.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::fiscal {

frmSAFT::frmSAFT(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmSAFT"));
    setWindowTitle(QStringLiteral("Exportar ficheiro SAFT - PT"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(named(new QLabel(QStringLiteral("Exportar ficheiro SAFT - PT"), this), "Label1"));
    auto* form = new QFormLayout;
    m_version = named(new QComboBox(this), "FXVersao");
    m_inicio = named(qv::NewDateBox(this), "FXData_Inicio");
    m_fim = named(qv::NewDateBox(this), "FXData_Fim");
    for (QDateEdit* d : {m_inicio, m_fim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    form->addRow(named(new QLabel(QStringLiteral("Versão:"), this), "Label2"), m_version);
    form->addRow(named(new QLabel(QStringLiteral("Data Inicio:"), this), "Label3"), m_inicio);
    form->addRow(named(new QLabel(QStringLiteral("Data Fim:"), this), "Label4"), m_fim);
    lay->addLayout(form);
    m_progressLabel = named(new QLabel(QStringLiteral("Evolução da Exportação:"), this), "Label5");
    m_bar = named(new QProgressBar(this), "ProgressBar1");
    lay->addWidget(m_progressLabel);
    lay->addWidget(m_bar);
    m_ok = named(new QPushButton(QStringLiteral("&OK"), this), "Command2");
    m_cancel = named(new QPushButton(QStringLiteral("&Cancelar"), this), "Command1");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    lay->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &frmSAFT::Command2_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frmSAFT::Command1_Click);
    Form_Load();
}

void frmSAFT::Form_Load()
{
    m_version->addItem(QStringLiteral("1.01_01"));
    m_version->setCurrentIndex(0);
    // There is a single version to show, so the box is locked; Command2_Click does not read it.
    m_version->setEnabled(false);
    QDate today = modCode::GetServerDate().toDate();
    // Falls back to the workstation's clock when the server gives no valid date.
    if (!today.isValid())
        today = QDate::currentDate();
    // From 1 January to today: on 17 May 2024 the period is 01-01-2024 to 17-05-2024.
    m_inicio->setDate(QDate(today.year(), 1, 1));
    m_fim->setDate(today);
}

void frmSAFT::Command2_Click()
{
    if (qv::prompter().MsgBox(saft::kQuestion, qv::Mb::YesNo | qv::Mb::Question, windowTitle()) != qv::Mb::Yes)
        return;
    const auto armazem = WarehouseSetting();
    if (!armazem) {
        qv::prompter().MsgBox(kNoWarehouse, qv::Mb::Information, kAppTitle);
        return;
    }
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    // Lets the disabled buttons be painted before the long call begins.
    QApplication::processEvents();
    SaftOptions o;
    o.armazem = *armazem;
    o.inicio = m_inicio->date();
    o.fim = m_fim->date();
    o.folder = qv::DesktopDir();
    o.keyText = SigningKeyText();
    o.producer = SaftProducer::FromSettings();
    // The creation date is asked for anew, with the same fallback as in Form_Load, because the
    // window may have been open since an earlier day.
    o.created = modCode::GetServerDate().toDate();
    if (!o.created.isValid())
        o.created = QDate::currentDate();
    // Starts a section of the export. A count of 0 changes the label and leaves the bar as it was;
    // this also avoids a maximum of 0, which Qt shows as a busy bar.
    o.section = [this](const QString& label, int count) {
        m_progressLabel->setText(label);
        if (count > 0) {
            m_bar->setMaximum(count);
            m_bar->setValue(0);
        }
        QApplication::processEvents();
    };
    // Stops at the maximum: with 50 of 50 reached, 51 <= 50 fails and the bar stays put, though
    // events are still handled.
    o.step = [this] {
        if (m_bar->value() + 1 <= m_bar->maximum())
            m_bar->setValue(m_bar->value() + 1);
        QApplication::processEvents();
    };
    const SaftResult r = ExportSaft(Data::SqlServer(), o);
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    // After a failure the window stays open with its period, ready for another try.
    if (!qv::TellOutcome(r, QStringLiteral("frmSAFT"), QStringLiteral("Command2_Click"), kAppTitle))
        return;
    qv::prompter().MsgBox(r.message, qv::Mb::Information, kAppTitle);
    close();
}

} // namespace qv::fiscal
