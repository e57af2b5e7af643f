/*
 * Offers a bulk clean-up of unpaid quota entries, chosen by cut-off date and entry type. The
 * constructor builds the controls and then runs Form_Load, which lists the types and proposes a
 * date. OK turns the ticks and the date into one selection, counts what it matches, asks for
 * confirmation and then removes with that same selection. The shared library connection serves the
 * loading, the count and the removal.
 */
#include "frmliquidarcontasantigas.h"
#include "datebox.h"
#include "connection.h"
#include "membershiplibrary.h"
#include "moddata.h"
#include "moderrors.h"
#include "modresize.h"
#include "progressrun.h"
#include "prompter.h"
#include "qvvariant.h"
#include "quotapayments.h"
#include "quotareads.h"
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace qv::membership::dues {

namespace {

void place(QWidget* w, const char* name, int l, int t, int wd, int h)
{
    // The object name is also what the "#Frame1" style rule matches, so renaming a frame here
    // loses its background.
    w->setObjectName(QLatin1String(name));
    ProportionalResize::SetGeometry(w, TwipsRect{l, t, wd, h});
}

void report(const QString& procedure, int number, const QString& description)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"),
                                 QStringLiteral("frmLiquidarContasAntigas"), procedure, {number, description});
}

} // namespace

frmLiquidarContasAntigas::frmLiquidarContasAntigas(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    // Closing destroys the window, so it has to live on the heap and a caller's plain pointer
    // dangles after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Remover Lançamentos Automáticos não Liquidados"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    place(this, "frmLiquidarContasAntigas", 0, 0, 9120, 6105);
    // Has to follow place(), because it freezes whatever size was just computed from the twips.
    setFixedSize(size());
    auto* frame1 = new QFrame(this);
    place(frame1, "Frame1", 0, 0, 10680, 645);
    frame1->setStyleSheet(QStringLiteral("#Frame1 { background: #1f3f6f; }"));
    auto* label4 = new QLabel(QStringLiteral("Remover Lançamentos Automaticos não Liquidados"), frame1);
    QFont f(QStringLiteral("Arial"), 9);
    f.setBold(true);
    label4->setFont(f);
    label4->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    place(label4, "Label4", 360, 225, 5820, 285);
    auto* frame2 = new QFrame(this);
    frame2->setFrameShape(QFrame::StyledPanel);
    place(frame2, "Frame2", -45, 495, 9510, 4965);
    // Builds one text label inside frame2. It returns the label so that a caller can style it
    // further, as the bold Label3 note does.
    auto label = [&](const char* name, const char* text, int l, int t, int w, int h, bool shadow) {
        auto* x = new QLabel(QString::fromUtf8(text), frame2);
        x->setWordWrap(true);
        if (shadow)
            x->setStyleSheet(QStringLiteral("color: palette(shadow);"));
        place(x, name, l, t, w, h);
        return x;
    };
    label("Label1", "Esta ferramenta permite remover todos os lançamentos realizados que não estejam liquidados na sua "
                    "totalidade ou em parte.", 765, 495, 7845, 510, true);
    label("Label2", "Selecione abaixo a data até à qual o sistema deverá apagar os referidos lançamentos bem como o tipo de "
                    "registos a remover.", 765, 945, 7845, 375, true);
    label("Label5", "Remover registo até à data de:", 1575, 1710, 2445, 285, false);
    m_date = qv::NewDateBox(frame2);
    m_date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_date->setCalendarPopup(true);
    place(m_date, "FXData", 4005, 1665, 2130, 330);
    label("Label6", "Tipos de registos a remover:", 1575, 2295, 2445, 285, false);
    m_list = new QTreeWidget(frame2);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({QStringLiteral("Tipo de Lançamento")});
    // The column width is in pixels, not twips: 4350 / 15 gives 290.
    m_list->setColumnWidth(0, 4350 / 15);
    place(m_list, "ListView1", 3990, 2295, 4560, 1620);
    QFont b = font();
    b.setBold(true);
    label("Label3", "NOTA: este procedimento não pode ser anulado depois de executado.", 765, 4185, 7845, 375, true)->setFont(b);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    place(ok, "Command2", 5490, 5580, 1725, 420);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    place(cancel, "Command1", 7290, 5580, 1725, 420);
    connect(ok, &QPushButton::clicked, this, &frmLiquidarContasAntigas::Command2_Click);
    connect(cancel, &QPushButton::clicked, this, &frmLiquidarContasAntigas::Command1_Click);
    // Runs last because it fills m_list and m_date, which must already exist.
    Form_Load();
}

// Fills the type list and sets the proposed date. If the types cannot be read it returns before
// touching the date and leaves the list empty, so a later OK stops at the "at least one type"
// message.
void frmLiquidarContasAntigas::Form_Load()
{
    qv::db::Connection& c = LibraryConnection();
    // Lets the method be invoked again without doubling the rows.
    m_list->clear();
    auto rs = OpenQuotaTypes(c);
    if (!rs) // a closed connection (no login) is not reported
        return report(QStringLiteral("Form_Load"), c.State() == 1 ? qv::db::ErrCommand : qv::db::ErrClosed, c.LastErrorText());
    for (; !rs->EOF_(); rs->MoveNext()) {
        auto* item = new QTreeWidgetItem(m_list, {qv::IsEmptyOrNull(rs->Value(1)) ? QStringLiteral(" ") : rs->Value(1).toString()});
        // The type's id is kept behind a "#", so id 7 is stored as "#7". Command2_Click drops that
        // first character again, and the two must change together.
        item->setData(0, Qt::UserRole, QStringLiteral("#") + rs->Value(0).toString());
        // Every type starts ticked, so the user narrows the selection by clearing boxes.
        item->setCheckState(0, Qt::Checked);
    }
    // Proposes 1 January of the year before the server's date: any day in 2024 gives 01-01-2023.
    // The server's clock is used so that a wrong workstation date does not shift the cut-off.
    const QVariant now = modCode::GetServerDate(c);
    const int year = qv::IsEmptyOrNull(now) ? 1900 : now.toDateTime().date().year();
    m_date->setDate(QDate(year - 1, 1, 1));
}

void frmLiquidarContasAntigas::Command1_Click()
{
    close();
}

// Works as a chain of early exits: no type ticked, failed count, nothing to remove, or question
// not confirmed. Each exit must restore the cursor itself, since the wait cursor is set at the
// top.
void frmLiquidarContasAntigas::Command2_Click()
{
    qv::db::Connection& c = LibraryConnection();
    setCursor(Qt::WaitCursor);
    QList<qint32> types;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = m_list->topLevelItem(i);
        if (it->checkState(0) == Qt::Checked)
            types << it->data(0, Qt::UserRole).toString().mid(1).toInt();
    }
    // Stops here so that neither the count nor the removal is called with an empty type list.
    if (types.isEmpty()) {
        unsetCursor();
        qv::MsgBox(QStringLiteral("Tem de indicar pelo menos um tipo de lançamento."), qv::Mb::OkOnly | qv::Mb::Information);
        return;
    }
    const QDate d = m_date->date();
    // 1 January 1900 stands for "no date" and is passed on as a null QDateTime. Any other day is
    // passed as its midnight, so 01-01-2023 becomes 01-01-2023 00:00.
    const QDateTime upTo = d == QDate(1900, 1, 1) ? QDateTime() : QDateTime(d, QTime(0, 0));
    // Tells a failed count apart from a genuine zero, which gets its own message below.
    bool ok = false;
    const qint64 n = CountRemovable(c, upTo, types, &ok);
    if (!ok) {
        unsetCursor();
        return report(QStringLiteral("Command2_Click"), qv::db::ErrCommand, c.LastErrorText());
    }
    if (n < 1) {
        qv::MsgBox(QStringLiteral("Não existem registos no intervalo indicado."), qv::Mb::OkOnly | qv::Mb::Information);
        unsetCursor();
        return;
    }
    // Any answer other than Yes leaves the data untouched.
    if (qv::MsgBox(QStringLiteral("Deseja mesmo processar este comando?\n\r\n\rSerão removidos %1 registos se continuar com este "
                                  "procedimento.").arg(n),
                   qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Remover Quotas"))
        != qv::Mb::Yes) {
        unsetCursor();
        return;
    }
    qv::ProgressRun progress;
    // The count just confirmed becomes the length of the progress bar, and the callback given to
    // RemoveUnpaid moves it by one step.
    progress.Start(int(n), QStringLiteral("Removendo os registos selecionados"), QStringLiteral("Remover Lançamentos"), 0);
    QString error;
    RemoveUnpaid(c, upTo, types, [&] { progress.Advance(1); }, &error);
    // Closed before either result message, so the progress window is gone when the box appears.
    progress.Close();
    unsetCursor();
    // The error text is the only failure signal read here; an empty one counts as success. The
    // window stays open afterwards, ready for another selection.
    if (!error.isEmpty())
        return report(QStringLiteral("Command2_Click"), qv::db::ErrCommand, error);
    qv::MsgBox(QStringLiteral("Os registos foram removidos com sucesso."), qv::Mb::OkOnly | qv::Mb::Information);
}

} // namespace qv::membership::dues
