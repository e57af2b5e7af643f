// The search window's printed list.
#include "frmpesquisar.h"
#include "frmpesquisar_p.h"
#include "criteria.h"
#include "finderdata.h"
#include "frmpesquisar_menus.h"
#include "listatreeview.h"
#include "listquery.h"
#include "moderrors.h"
#include "modtestconnection.h"
#include "printfile.h"
#include "userselect.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordopen.h"
#include "reportquery.h"
#include "sqltext.h"
#include "userdefaults.h"
#include "vbruntime.h"
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <QTreeWidget>
#include <QWindow>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QGuiApplication>

namespace qv::finder {

using namespace searchwindow;

// ---- Printing -------------------------------------------------------------------------------------------------

bool frmPesquisar::BuildListReport(const QString& procedure, const QString& restriction, const QString& title,
                                   const ReportSink& sink, ReportRows read)
{
    // The single way out for errors: the caller's sink when there is one, otherwise the error
    // reporter under the procedure's name. It always returns false, so a failing step can return
    // its result directly.
    auto fail = [&](int number, const QString& description) {
        if (sink)
            sink(number, description);
        else
            report(procedure, number, description);
        return false;
    };
    // An empty list is not treated as an error. The user gets a message and the sink is not
    // called.
    if (ListRowCount() == 0) {
        qv::MsgBox(QStringLiteral("Não foram selecionados registos para imprimir."), qv::Mb::Information,
                   QStringLiteral("Imprimir"));
        return false;
    }
    qv::db::Connection& c = db();
    const QString user = FinderLibrary::instance().userDescrit();
    ListReport r;
    QString command, error;
    if (!BuildReportStatement(c, m_st.Pesquisa_ID, Combo5->currentText(), user, restriction, m_st.PForcedWhere,
                              &command, &error))
        return fail(5, error);
    // The report reads through the second connection, opened like the first.
    qv::db::Connection& prints = FinderData::instance().SqlServer_Prints();
    // The second connection is reopened only when its connection string differs from the list's.
    // It has to be closed before that if it is open.
    if (prints.ConnectionString() != c.ConnectionString()) {
        if (prints.State() == 1)
            prints.Close();
        prints.Open(c.ConnectionString());
    }
    // Catches the case where the strings match but the connection is closed, and gives a failed
    // Open above one more try.
    if (prints.State() != 1)
        prints.Open(prints.ConnectionString());
    // The statement carries the same where texts as the list: it runs through the same read-only guard.
    auto readRows = [&] {
        QString why;
        r.rows = qv::db::RunReadOnlySelect(prints, command, &why);
        if (r.rows && r.rows->IsOpen())
            return true;
        fail(5, why.isEmpty() ? prints.LastErrorText() : why);
        return false;
    };
    // The caller chooses whether the rows are read before or after Listar() runs. Reading first
    // means that a failing statement ends the job before the list is refreshed.
    if (read == ReportRows::BeforeListing && !readRows())
        return false;

    r.title = title;
    // Must come before the sums are collected, as they are taken from the window's own labels and
    // boxes once the list has been refreshed.
    Listar(true, QString());
    for (int n = 0; n < 3; ++n) {
        SkinControl* l = m_skin.value(QStringLiteral("DSUM%1_Label").arg(n + 1));
        QLineEdit* box = n == 0 ? DSUM1 : n == 1 ? DSUM2 : DSUM3;
        // A hidden label means that this sum is not in use, and both texts go out empty.
        // isHidden() looks at the label's own flag, so the result does not depend on the window
        // being on screen.
        r.sumCaptions[n] = l->isHidden() ? QString() : l->caption();
        r.sumValues[n] = l->isHidden() ? QString() : box->text();
    }
    r.printedOn = QStringLiteral("Impresso a ") + qv::Format(QDateTime::currentDateTime(), QStringLiteral("dd-mm-yyyy Hh:Nn"))
                  + QStringLiteral(" por ") + FinderLibrary::instance().CurrentUser;

    const ReportColumns cols = ReadReportColumns(c, m_st.Pesquisa_ID, user);
    // Every kind of failure has its own error number. Leaving here keeps m_report as it was.
    switch (cols.failure) {
    case ReportColumns::Failure::None:
        break;
    case ReportColumns::Failure::Read:
        return fail(5, cols.message);
    case ReportColumns::Failure::TooMany: // the page header has room for 14 captions (no Label15)
        return fail(340, cols.message);
    case ReportColumns::Failure::NullValue:
        return fail(94, cols.message);
    }
    r.columns = cols.columns;
    if (read == ReportRows::AfterListing && !readRows())
        return false;
    // Stored only when everything has succeeded, so a failed attempt leaves the previous report in
    // place.
    m_report = r;
    return true;
}

// Both commands build the report in the same way and part only at the output. The procedure name
// is chosen first so that errors are reported under the command the user picked.
void frmPesquisar::printOrPreview(bool preview)
{
    const QString procedure = preview ? QStringLiteral("mnVisualizar_Click") : QStringLiteral("mnImprimir_Click");
    if (!BuildListReport(procedure, m_st.strWhere, m_st.PrintCaption))
        return;
    if (preview) {
        auto* dlg = new QPrintPreviewDialog(this);
        dlg->setObjectName(QStringLiteral("Listagem"));
        dlg->setAttribute(Qt::WA_DeleteOnClose);
        dlg->setWindowTitle(m_report.title);
        qv::ProposePdfFile(*dlg, m_report.title);
        // The dialog is not modal, and a later print can replace m_report while it is open.
        // paintRequested can also fire repeatedly, so the lambda keeps its own copy to draw from.
        const ListReport report = m_report;
        connect(dlg, &QPrintPreviewDialog::paintRequested, dlg, [report](QPrinter* printer) {
            RenderListReport(*printer, report);
        });
        dlg->setWindowModality(Qt::NonModal);
        dlg->show();
        m_preview = dlg;
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    // With a file in the settings the output goes there as PDF and no printer is needed, so the
    // printer check is skipped. Without one the format is tested as well, because QPrinter can
    // fall back to PDF output when there is no printer.
    if (!settings().printFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(settings().printFile);
    } else if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat) {
        // No printer installed: the error reporter tells the user.
        report(procedure, 482, QStringLiteral("Erro de impressora: não há nenhuma impressora instalada."));
        return;
    }
    // A result of 0 from the renderer is taken as a failed print. The preview makes no such check.
    if (RenderListReport(printer, m_report) == 0)
        report(procedure, 482, QStringLiteral("Erro de impressora."));
}

void frmPesquisar::mnImprimir_Click() { printOrPreview(false); }
void frmPesquisar::mnVisualizar_Click() { printOrPreview(true); }

} // namespace qv::finder
