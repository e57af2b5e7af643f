/*
 * Turns a form name into a shown editor and, for the print editor, supplies the code behind its
 * preview request. InstallEditorOpener hands OpenSearchEditor to the search window as a plain
 * function pointer, so form names arrive through that hook. The print editor gets a callback
 * leading to PreviewUserLayout, which saves the layout first, then has the search window build the
 * report and finally gives the preview dialog its own copy.
 */
#include "editoropener.h"
#include "editorsupport.h"
#include "finderdata.h"
#include "frmdefinircampos.h"
#include "frmpesquisar.h"
#include "layouteditors.h"
#include "printfile.h"
#include "searchstate.h"
#include <QApplication>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace qv::finder::editors {

QWidget* OpenSearchEditor(const QString& formName, frmPesquisar* window)
{
    qv::db::Connection& c = FinderData::instance().SqlServer();
    const QString user = FinderLibrary::instance().userDescrit();
    QWidget* editor = nullptr;
    if (formName == QLatin1String("frmDefinirCampos")) {
        editor = new frmDefinirCampos(window, c, user, window);
    } else if (formName == QLatin1String("frmEditarParametros")) {
        editor = new frmEditarParametros(window, c, user, window);
    } else if (formName == QLatin1String("frmEditarLista")) {
        editor = new frmEditarLista(window, c, user, window);
    } else if (formName == QLatin1String("frmImprimir_UserDef")) {
        auto* p = new frmImprimir_UserDef(window, c, user, window);
        // Caption and restriction are read when the editor opens; PreviewUserLayout later takes
        // them from the editor, not from the window.
        p->Capt = window->print_caption();
        p->strWhere = window->strWhere();
        // The guarded pointer turns null once the window is destroyed, so a late preview request
        // does nothing.
        QPointer<frmPesquisar> w(window);
        p->preview = [w](frmImprimir_UserDef* e) {
            if (w)
                PreviewUserLayout(w, e);
        };
        editor = p;
    }
    if (editor)
        editor->show();
    return editor;
}

void InstallEditorOpener() { frmPesquisar::SetEditorOpener(&OpenSearchEditor); }

void PreviewUserLayout(frmPesquisar* window, frmImprimir_UserDef* editor)
{
    const QString form = QStringLiteral("frmImprimir_UserDef");
    const QString procedure = QStringLiteral("Command4_Click");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    editor->SavePrints(); // a failure is reported there; the preview goes on with what the tables hold
    const bool built = window->BuildListReport(procedure, editor->strWhere, editor->Capt,
                                               [&](int number, const QString& description) {
                                                   ReportEditorError(form, procedure, number, description,
                                                                     QStringLiteral("QvFinderApp"));
                                               },
                                               frmPesquisar::ReportRows::BeforeListing);
    // Restored before the result is tested, so a failed build does not leave the wait cursor
    // behind.
    QApplication::restoreOverrideCursor();
    if (!built)
        return;
    auto* dlg = new QPrintPreviewDialog(static_cast<QWidget*>(nullptr));
    dlg->setObjectName(QStringLiteral("Listagem"));
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(editor->Capt);
    qv::ProposePdfFile(*dlg, editor->Capt);
    // The lambda keeps this copy because paintRequested can fire again, for instance after a page
    // setup change, when the window may already hold another report or be gone.
    const ListReport report = window->lastReport();
    QObject::connect(dlg, &QPrintPreviewDialog::paintRequested, dlg,
                     [report](QPrinter* printer) { RenderListReport(*printer, report); });
    dlg->setWindowModality(Qt::NonModal);
    dlg->show();
}

} // namespace qv::finder::editors
