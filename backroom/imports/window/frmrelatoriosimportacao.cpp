/*
 * Lists the logged import runs and opens the report of the one chosen. The list is loaded from the
 * shared SQL Server connection when the window is first shown, so that connection must be set by
 * then. The open button turns the current row into a run number and passes it to AbrirRelatorio,
 * which can also be called directly without the list being loaded.
 */
#include "frmrelatoriosimportacao.h"
#include "columnfit.h"
#include "dataenv.h"
#include "faultlog.h"
#include "prompter.h"
#include "vbruntime.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::imports {

frmRelatoriosImportacao::frmRelatoriosImportacao(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmRelatoriosImportacao"));
    setWindowTitle(QStringLiteral("Relatórios de Importação de Dados"));
    // The window deletes itself when closed, so a pointer to it must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* top = new QVBoxLayout(this);
    auto* l1 = new QLabel(QStringLiteral("Relatórios de Importação de dados:"), this);
    l1->setObjectName(QStringLiteral("Label1"));
    auto* l2 = new QLabel(QStringLiteral("No quadro abaixo estão listados os relatórios sobre as últimas importações de dados efectuadas no "
                                         "sistema. Clique num dos registos abaixo e pressione o botão \"Abrir\" para visualizar o "
                                         "respectivo relatório."),
                          this);
    l2->setObjectName(QStringLiteral("Label2"));
    l2->setWordWrap(true);
    top->addWidget(l1);
    top->addWidget(l2);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The model comes before the widths, because a view without columns has nothing to apply them
    // to.
    ListView1->setModel(&m_runs);
    const QList<int> twips = ImportRunsModel::ColumnTwips();
    for (int i = 0; i < twips.size(); ++i)
        ListView1->setColumnWidth(i, qv::TwipsToPixels(twips.at(i)));
    qv::KeepColumnsWide(ListView1);
    qv::WidenColumns(ListView1);
    top->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    // Creates a button, names it and adds it to the row, so the order of the calls is the order on
    // screen.
    const auto button = [this, buttons](const char* name, const QString& text, bool enabled) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(enabled);
        buttons->addWidget(b);
        return b;
    };
    QPushButton* exit = button("Command3", QStringLiteral("&Sair"), true);
    buttons->addStretch();
    // This button and the next are created disabled and have no handler.
    button("Command1", QStringLiteral("&Retroceder"), false);
    button("Command2", QStringLiteral("&Seguinte"), false);
    QPushButton* open = button("Command9", QStringLiteral("&Abrir"), true);
    top->addLayout(buttons);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(open, &QPushButton::clicked, this, &frmRelatoriosImportacao::Command9_Click);
    resize(qv::TwipsToPixels(8300), 420);
}

void frmRelatoriosImportacao::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Show events come again whenever the window is hidden and shown, and the list must not be
    // loaded each time.
    if (m_loaded)
        return;
    // Set before the load, so a load that fails is reported once and not tried again at the next
    // show.
    m_loaded = true; // filled once, not refreshed while open
    QString error;
    // On success the first row becomes current, so the open button works at once; an empty list
    // leaves no current row.
    if (!m_runs.Load(Data::SqlServer(), &error))
        qv::ReportErrorText(objectName(), QStringLiteral("Form_Load"), error);
    else if (m_runs.rowCount() > 0)
        ListView1->setCurrentIndex(m_runs.index(0, 0));
}

void frmRelatoriosImportacao::Command9_Click()
{
    const QModelIndex current = ListView1->currentIndex();
    // An empty list or no current row ends here with a message, since there is no key to read.
    if (m_runs.rowCount() == 0 || !current.isValid()) {
        qv::MsgBox(QStringLiteral("Tem de selecionar um registo para ver o relatório de importação de dados."), qv::Mb::Information,
                   QStringLiteral("Relatórios de Dados"));
        return;
    }
    // The key has one character in front of the run number, which mid(1) removes: x12 gives 12.
    const QString key = m_runs.data(current, Qt::UserRole).toString();
    AbrirRelatorio(key.mid(1).toInt());
}

void frmRelatoriosImportacao::AbrirRelatorio(qint32 import_id)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const bool ok = OpenImportReport(Data::SqlServer(), import_id, &error);
    // Qt stacks override cursors, so the one set above is taken off exactly once, on success and
    // failure alike, and before an error is shown.
    QApplication::restoreOverrideCursor();
    if (!ok)
        qv::ReportErrorText(objectName(), QStringLiteral("AbrirRelatorio"), error);
}

} // namespace qv::imports
