/*
 * Runs automatic quota processing for one type, year and month from a standalone window. The
 * constructor lays out the form, connects the buttons and calls Form_Load, which proposes the
 * server's current period and leaves the type unselected. OK runs Command2_Click, which copies the
 * form and the session's login into BatchOptions, calls RunQuotaBatch and waits for it, then
 * reports the outcome and offers the import report. Two local helpers build the labels and the
 * painted banner.
 */
#include "frmprocessarquotas.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "importreport.h"
#include "modcontrolfill.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "quotabatch.h"
#include "telloutcome.h"
#include "paymentsreads.h"
#include <QApplication>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace qv::duesimports {

namespace {
// Word wrap is set on each label because the longer explanations would otherwise force the window
// to the width of a single line.
QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

/** The banner across the top: Frame1 with the wide picture Image1 (600 x 70) and the narrow Image2 (41 x 70). */
QFrame* banner(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Paints one banner picture and adds it to the row. The gradient spans the picture's own
    // width, so it starts again from the highlight colour in the second picture instead of running
    // on from the first.
    const auto picture = [frame, row](const char* name, int width, bool icon) {
        QPixmap p(width, 70);
        QPainter painter(&p);
        QLinearGradient g(0, 0, width, 0);
        g.setColorAt(0, frame->palette().color(QPalette::Highlight));
        g.setColorAt(1, frame->palette().color(QPalette::Base));
        painter.fillRect(p.rect(), g);
        // The 48 pixel icon starts at y 11, which leaves 11 pixels below it in the 70 pixel height
        // and centres it vertically.
        if (icon)
            painter.drawPixmap(16, 11, frame->style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
        // Painting ends before the label takes its copy of the pixmap, so the copy is made from a
        // finished picture.
        painter.end();
        auto* l = new QLabel(frame);
        l->setObjectName(QLatin1String(name));
        l->setPixmap(p);
        row->addWidget(l);
    };
    picture("Image1", 600, true);
    picture("Image2", 41, false);
    // The stretch takes up any extra width, which keeps both pictures at the left when the window
    // grows.
    row->addStretch();
    return frame;
}
} // namespace

frmProcessarQuotas::frmProcessarQuotas(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmProcessarQuotas"));
    setWindowTitle(QStringLiteral("Processar Quotas"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(banner(this));
    top->addWidget(label(this, "Label4", QStringLiteral("Preencha as opções de processamento indicadas:")));
    auto* form = new QFormLayout;
    FXTipo_ID = new QComboBox(this);
    FXTipo_ID->setObjectName(QStringLiteral("FXTipo_ID"));
    FXTipo_ID->setEditable(false);
    form->addRow(label(this, "Label4", QStringLiteral("Tipo de Quotização:")), FXTipo_ID);
    FXAno = new QLineEdit(this);
    FXAno->setObjectName(QStringLiteral("FXAno"));
    FXAno->setAlignment(Qt::AlignCenter);
    form->addRow(label(this, "FXAno_Label", QStringLiteral("Ano:")), FXAno);
    FXMes = new QLineEdit(this);
    FXMes->setObjectName(QStringLiteral("FXMes"));
    FXMes->setAlignment(Qt::AlignCenter);
    form->addRow(label(this, "FXMes_Label", QStringLiteral("Mes:")), FXMes);
    top->addLayout(form);
    FXTransactions = new QCheckBox(QStringLiteral("Activar sistema de protecção de dados"), this);
    FXTransactions->setObjectName(QStringLiteral("FXTransactions"));
    FXTransactions->setChecked(true);
    top->addWidget(FXTransactions);
    top->addWidget(label(this, "Label2",
                         QStringLiteral("Em caso de erro esta opção permite anular todas as alterações feitas nos dados. Se activar esta "
                                        "opção os outros utilizadores não poderão fazer alterações até a importação estar concluída.")));
    top->addWidget(label(this, "Label5", QStringLiteral("Para iniciar o processamento de quotizações clique no botão OK.")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command1"));
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &frmProcessarQuotas::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    // The minimum size is taken after all the widgets are in the layout, since the hint depends on
    // them.
    setMinimumSize(minimumSizeHint());
    FXTipo_ID->setFocus(); // the window opens on the type
    Form_Load();
}

void frmProcessarQuotas::Form_Load()
{
    const QVariant now = modCode::GetServerDate(Data::SqlServer());
    // If no server date comes back, both fields keep their text, which is empty when the window
    // first opens. The month is written without a leading zero, so March gives 3.
    if (!qv::IsEmptyOrNull(now)) {
        const QDate d = now.toDateTime().date();
        FXAno->setText(QString::number(d.year()));
        FXMes->setText(QString::number(d.month()));
    }
    modControlFill::ControlFill(Data::SqlServer(), FXTipo_ID,
                                PickerSql(DuesPick::AutomaticQuotaTypes),
                                QStringLiteral("descrit"), QStringLiteral("tipo_id"));
    // Clearing the selection after the fill keeps the first type from being processed by default;
    // the user has to choose one deliberately.
    FXTipo_ID->setCurrentIndex(-1);
}

void frmProcessarQuotas::Command2_Click()
{
    const auto& session = qv::console::BackroomSession::instance();
    BatchOptions o;
    // With nothing selected the type goes to the batch as a null QVariant. Year and month are
    // passed as typed, with no conversion or range check in this window.
    o.tipoId = FXTipo_ID->currentIndex() < 0 ? QVariant() : FXTipo_ID->currentData();
    o.tipoText = FXTipo_ID->currentText();
    o.ano = FXAno->text();
    o.mes = FXMes->text();
    o.transactions = FXTransactions->isChecked();
    o.user = session.CurrentUser;
    o.password = session.CurrentPassword;
    // OK stays disabled for the length of the run, so a second click cannot start another batch on
    // the same data.
    m_ok->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RunOutcome r = RunQuotaBatch(Data::SqlServer(), o);
    // The cursor and the button are restored before the outcome is examined, so a failed run
    // leaves the form ready for another try.
    QApplication::restoreOverrideCursor();
    m_ok->setEnabled(true);
    if (!qv::TellOutcome(r, objectName(), QStringLiteral("Command2_Click"), QString(), this))
        return;
    qv::MsgBox(r.message, qv::Mb::Information);
    // Any answer other than Yes ends here; the batch has already finished, so declining only skips
    // the report.
    if (qv::MsgBox(BatchText::VerRelatorio(), qv::Mb::YesNo | qv::Mb::Question, windowTitle()) != qv::Mb::Yes)
        return;
    QString error;
    // The report is opened by the import id that the run returned. A failure here is reported on
    // its own and does not change the result of the batch.
    if (!qv::imports::OpenImportReport(Data::SqlServer(), r.importId, &error))
        qv::ReportErrorText(QStringLiteral("frmRelatoriosImportacao"), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::duesimports
