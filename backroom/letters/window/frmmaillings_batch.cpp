// The batch pages of frmMaillings: mailing type, date range, summary and last batches, and "&Finalizar"
// on the summary (build and publish a new batch) and on the last batches (publish one again).
#include "frmmaillings.h"
#include "datebox.h"
#include "components.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "mailingbatch.h"
#include "mailingpublish.h"
#include "modcheckpermissions.h"
#include "moddata.h"
#include "prompter.h"
#include "vbruntime.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace letters {

namespace {

// Stands for "no date chosen yet" in both date boxes. datePicker and resetBatchPages write it, and
// Show_Frame3n fills in only a box that still holds it, so all three must use the same value.
const QDate kNoDate(1900, 1, 1);
// The data slot on column 0 that ties a row to its record: the mailing type's key in ListView1,
// "#" and the batch number in ListView2.
constexpr int KeyRole = Qt::UserRole;

// Hands back the pointer it was given, with its own type, so a widget can be created, named and
// stored in one expression.
template <class T>
T* named(T* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// The minimum date must not be later than kNoDate: a date edit keeps its value inside its range,
// so the "not chosen" date would be lost and Show_Frame3n would no longer recognise it.
QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named(qv::NewDateBox(parent), name);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    d->setMinimumDate(kNoDate);
    d->setCalendarPopup(true);
    d->setDate(kNoDate);
    return d;
}

// Files the error under the window's name. The procedure is the caller's choice: both finish
// methods report as Command9_Click, the button's handler, not under their own names.
void report(const QString& procedure, const QString& description)
{
    qv::ReportErrorText(QStringLiteral("frmMaillings"), procedure, description);
}

/** The busy pointer for a scope. */
struct BusyPointer {
    // Qt stacks override cursors, so each one set needs exactly one restore. Leaving that to the
    // destructor covers early returns as well.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Finds the type by the key stored on the row, not by row position. A null item or an unknown key
// gives a default-constructed MailingType, so callers that must have a selection test the item
// first.
MailingType frmMaillings::typeOf(const QTreeWidgetItem* item) const
{
    if (item)
        for (const MailingType& t : m_types)
            if (t.key == item->data(0, KeyRole).toString())
                return t;
    return MailingType();
}

QWidget* frmMaillings::buildTypePage()
{
    auto* page = named(new QWidget, "Frame2n");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Indique como pretende que os registos sejam impressos:"), page));
    Option4 = named(new QRadioButton(QStringLiteral("Os registos devem ser agrupados por cada uma das entidades."), page), "Option4");
    Option3 = named(new QRadioButton(QStringLiteral("Os registos devem ser impressos unitaria e separadamente."), page), "Option3");
    // Radio buttons with the same parent exclude each other, so checking this one is enough to
    // clear Option3. The choice is read as Option4->isChecked() for the summary text, the build
    // and the publishing.
    Option4->setChecked(true);
    l->addWidget(Option4);
    l->addWidget(Option3);
    l->addWidget(new QLabel(QStringLiteral("Indique que tipo de mailling pretende criar:"), page));
    ListView1 = named(new QTreeWidget(page), "ListView1");
    ListView1->setColumnCount(11);
    ListView1->setHeaderHidden(true);
    ListView1->setRootIsDecorated(false);
    // Only the description in column 0 is shown. The hidden columns still carry the type's
    // sub-items, and Show_Frame3n reads column 1 for its caption.
    for (int i = 1; i < 11; ++i)
        ListView1->setColumnHidden(i, true);
    l->addWidget(ListView1, 1);
    return page;
}

QWidget* frmMaillings::buildRangePage()
{
    auto* page = named(new QWidget, "Frame3n");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Selecione agora as restrições que pretende efectuar na produção do mailling:"), page));
    Option5 = named(new QRadioButton(QStringLiteral("Selecionar todos os registos compreendidos entre:"), page), "Option5");
    Option5->setChecked(true);
    l->addWidget(Option5);
    FXData_Inicio = datePicker(page, "FXData_Inicio");
    FXData_Fim = datePicker(page, "FXData_Fim");
    l->addWidget(new QLabel(QStringLiteral("Data de Inicio:"), page));
    l->addWidget(FXData_Inicio);
    l->addWidget(new QLabel(QStringLiteral("Data de Fim:"), page));
    l->addWidget(FXData_Fim);
    Option6 = named(new QRadioButton(QStringLiteral("Fazer um pesquisa personalizada de registos a incluir no mailling:"), page), "Option6");
    Option6->setEnabled(false);
    Option6->setVisible(false);
    l->addWidget(Option6);
    l->addStretch();
    return page;
}

QWidget* frmMaillings::buildSummaryPage()
{
    auto* page = named(new QWidget, "Frame4n");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Resumo desta operação:"), page));
    FXResumo = named(new QPlainTextEdit(page), "FXResumo");
    FXResumo->setReadOnly(true);
    l->addWidget(FXResumo, 1);
    Toolbar3 = named(new QToolBar(page), "Toolbar3");
    QAction* list = Toolbar3->addAction(QStringLiteral("Listar"));
    list->setObjectName(QStringLiteral("Listar"));
    list->setToolTip(QStringLiteral("Listar registos que vão ser incluídos neste lote "));
    connect(list, &QAction::triggered, this, &frmMaillings::Toolbar3_ButtonClick);
    l->addWidget(Toolbar3);
    return page;
}

QWidget* frmMaillings::buildLastBatchesPage()
{
    auto* page = named(new QWidget, "Frame2a");
    auto* l = new QVBoxLayout(page);
    l->addWidget(new QLabel(QStringLiteral("Estes são os últimos lotes criados, escolha o que pretende abrir."), page));
    ListView2 = named(new QTreeWidget(page), "ListView2");
    ListView2->setHeaderLabels({QStringLiteral("Data"), QStringLiteral("Lote Nº"), QStringLiteral("Tipo"), QStringLiteral("Criado por")});
    ListView2->setRootIsDecorated(false);
    l->addWidget(ListView2, 1);
    l->addWidget(new QLabel(QStringLiteral("Indique como pretende que os registos sejam impressos:"), page));
    Option7 = named(new QRadioButton(QStringLiteral("Os recibos devem ser agrupados por cada uma das entidades."), page), "Option7");
    Option8 = named(new QRadioButton(QStringLiteral("Os recibos devem ser impressos unitaria e separadamente."), page), "Option8");
    // This pair has its own page as parent, so it is independent of Option4 and Option3 on the
    // type page. finishLastBatch reads only this one.
    Option7->setChecked(true);
    l->addWidget(Option7);
    l->addWidget(Option8);
    return page;
}

// The arguments follow the order of the wizard: Command1 goes back, Command2 goes on, Command9
// finishes.
void frmMaillings::setButtons(bool back, bool next, bool finish)
{
    Command1->setEnabled(back);
    Command2->setEnabled(next);
    Command9->setEnabled(finish);
}

// Emptying ListView1 is what makes Show_Frame2n read the types again, and putting the dates back
// to kNoDate is what makes Show_Frame3n ask for the server's date again.
void frmMaillings::resetBatchPages()
{
    ListView1->clear();
    ListView2->clear();
    FXData_Inicio->setDate(kNoDate);
    FXData_Fim->setDate(kNoDate);
    Option4->setChecked(true);
    Option7->setChecked(true);
    FXResumo->clear();
}

void frmMaillings::Show_Frame2n()
{
    // A filled list is left alone, so coming back from the range page keeps the user's selection.
    // After a failed read the list is still empty, and the next visit tries again.
    if (ListView1->topLevelItemCount() > 0)
        return;
    QString error;
    if (!ReadMailingTypes(Data::SqlServer(), &m_types, &error)) {
        report(QStringLiteral("Show_Frame2n"), error);
        return;
    }
    for (const MailingType& t : std::as_const(m_types)) {
        // Giving the tree as parent both appends the row and hands over its ownership. The
        // description takes column 0, so the sub-items start at column 1.
        auto* item = new QTreeWidgetItem(ListView1, QStringList{t.descrit} + t.subItems());
        item->setData(0, KeyRole, t.key);
    }
    // Preselects the first row, so the later pages have a current item even when the user just
    // presses on.
    if (ListView1->topLevelItemCount() > 0)
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
}

void frmMaillings::Show_Frame3n()
{
    const QTreeWidgetItem* item = ListView1->currentItem();
    Option5->setText(QStringLiteral("Selecionar todos os registos compreendidos entre: (") + (item ? item->text(1) : QString())
                     + u')');
    // Each box is judged separately. With a start of 05-03-2024 and an end still at 01-01-1900,
    // only the end receives the server's date, so a range already entered survives moving back and
    // forth.
    for (QDateEdit* d : {FXData_Fim, FXData_Inicio})
        if (d->date() == kNoDate) {
            const QDateTime now = modCode::GetServerDate(Data::SqlServer()).toDateTime();
            // Without a valid server date the box keeps kNoDate, and the next call tries again.
            if (now.isValid())
                d->setDate(now.date());
        }
}

void frmMaillings::Show_Frame2a()
{
    // Unlike the type list, this one is read afresh on every visit, so a batch created in the
    // meantime can appear.
    ListView2->clear();
    QList<BatchListRow> rows;
    QString error;
    if (!ReadLastBatches(Data::SqlServer(), &rows, &error)) {
        report(QStringLiteral("Show_Frame2a"), error);
        return;
    }
    for (const BatchListRow& r : rows) {
        auto* item = new QTreeWidgetItem(ListView2, {qv::Format(r.created, QStringLiteral("dd-mm-yyyy Hh:Nn:Ss")),
                                                     QString::number(r.loteId), r.tipo, r.createdBy});
        // Batch 57 is stored as "#57"; finishLastBatch drops the first character before converting
        // the rest to a number.
        item->setData(0, KeyRole, QStringLiteral("#%1").arg(r.loteId));
    }
    if (ListView2->topLevelItemCount() > 0)
        ListView2->setCurrentItem(ListView2->topLevelItem(0));
}

// Moves from welcome to type, range and summary, or from welcome straight to the last batches. The
// tests form one else-if chain because showPage changes what page() returns: separate ifs would
// run through several pages on one click.
void frmMaillings::batchNext()
{
    if (page() == WelcomePage && FXWelcomeBatch->isChecked()) {
        Show_Frame2n();
        showPage(TypePage);
        setButtons(true, true, false);
    } else if (page() == WelcomePage) {
        // Takes any welcome choice other than the new batch; it does not test which one, so the
        // personalised letters have to be handled before this method is called.
        Show_Frame2a();
        showPage(LastBatchesPage);
        setButtons(true, false, true);
        Command9->setFocus();
    } else if (page() == TypePage) {
        showPage(RangePage);
        Show_Frame3n();
        setButtons(true, true, Command9->isEnabled());
    } else if (page() == RangePage) {
        const MailingType t = typeOf(ListView1->currentItem());
        // One arg() call with all four texts replaces the markers in a single pass, so a "%2"
        // inside a type's description would stay as text.
        FXResumo->setPlainText(QStringLiteral("Tipo de mailling: %1\nRegistos entre %2 e %3\n%4")
                                   .arg(t.descrit, FXData_Inicio->date().toString(QStringLiteral("dd-MM-yyyy")),
                                        FXData_Fim->date().toString(QStringLiteral("dd-MM-yyyy")),
                                        Option4->isChecked() ? Option4->text() : Option3->text()));
        showPage(SummaryPage);
        setButtons(true, false, true);
        Command9->setFocus();
    }
}

// Retraces batchNext. The Show_ calls on the way leave a filled type list and chosen dates as they
// are, so stepping back loses no input.
void frmMaillings::batchBack()
{
    if (page() == SummaryPage) {
        showPage(RangePage);
        Show_Frame3n();
        // Finishing is switched off again on leaving the summary; the range and type pages then
        // carry that state along through Command9->isEnabled().
        setButtons(true, true, false);
    } else if (page() == RangePage) {
        showPage(TypePage);
        Show_Frame2n();
        setButtons(true, true, Command9->isEnabled());
    } else if (page() == TypePage) {
        showPage(WelcomePage);
        setButtons(false, true, Command9->isEnabled());
    } else if (page() == LastBatchesPage) {
        showPage(WelcomePage);
        setButtons(false, true, false);
    }
}

void frmMaillings::Toolbar3_ButtonClick()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    const QTreeWidgetItem* item = ListView1->currentItem();
    // A list with rows but no current one is reported, while an empty list above ends quietly.
    if (!item) {
        report(QStringLiteral("Toolbar3_ButtonClick"), QStringLiteral("Não foi escolhido nenhum tipo de mailling."));
        return;
    }
    const MailingType t = typeOf(item);
    qv::ComponentError err;
    // The unique_ptr destroys the search server on every way out, including the early return when
    // creation failed and the pointer is null.
    std::unique_ptr<QObject> server(qv::Components::CreateObject(QStringLiteral("QvSearchServer.General"), &err));
    if (!server) {
        report(QStringLiteral("Toolbar3_ButtonClick"), err.description);
        return;
    }
    const auto& session = qv::console::BackroomSession::instance();
    QVariantList login{session.CurrentUser, session.CurrentPassword};
    qv::CallByName(server.get(), QStringLiteral("Login"), login);
    // The date limits are written in the SQL dialect of the library connection and passed to
    // AppShow together with the type's table.
    const QString restriction = Option5->isChecked()
        ? SummaryRestriction(Data::SqlServer().dialect(), t, FXData_Inicio->date(), FXData_Fim->date())
        : QString();
    BusyPointer busy;
    QVariantList args{t.pRegistry, false, QVariant(), t.tabela, restriction, true, true};
    if (const qv::ComponentError e = qv::CallByName(server.get(), QStringLiteral("AppShow"), args))
        report(QStringLiteral("Toolbar3_ButtonClick"), e.description);
}

void frmMaillings::finishNewBatch()
{
    if (ListView1->topLevelItemCount() == 0) {
        qv::MsgBox(QStringLiteral("Não possivel processar o lote porque não foi especificado um tipo de mailling."), qv::Mb::Information,
                   QString());
        return;
    }
    const QString user = qv::console::BackroomSession::instance().CurrentUser;
    qv::db::Connection& c = Data::SqlServer();
    // Checked before anything is built, so a user without policy #0005 leaves no batch behind.
    if (!modCheckPermissions::CheckSecurityPolicy(c, user, QStringLiteral("#0005"))) {
        qv::MsgBox(QStringLiteral("Não tem permissões para produzir lotes de cartas, contacte o administrador do sistema para que este lhe "
                                  "estabeleça as permissões necessárias."),
                   qv::Mb::Critical | 4096, QStringLiteral("Sistema de Segurança"));
        return;
    }
    const QTreeWidgetItem* item = ListView1->currentItem();
    if (!item) {
        report(QStringLiteral("Command9_Click"), QStringLiteral("Não foi escolhido nenhum tipo de mailling."));
        return;
    }
    // Stays 0 when BuildableType rejects the key: nothing is built then, and Abrir_Lote is called
    // with batch number 0.
    qint64 lote = 0;
    if (BuildableType(item->data(0, KeyRole).toString())) {
        BuildRequest r;
        r.type = typeOf(item);
        r.from = FXData_Inicio->date();
        r.to = FXData_Fim->date();
        r.grouped = Option4->isChecked();
        r.user = user;
        BuildResult built;
        {
            // The inner scope restores the pointer before the result is examined; publishing below
            // sets its own.
            BusyPointer busy;
            built = BuildBatch(c, r);
        }
        if (!built.done())
            return; // its message or report was given; the wizard stays open
        lote = built.loteId;
    }
    PublishRequest p;
    p.loteId = lote;
    // The same grouping choice and user went into the build request, so a batch is built and
    // published alike.
    p.grouped = Option4->isChecked();
    p.user = user;
    {
        BusyPointer busy;
        Abrir_Lote(c, p);
    }
    close();
}

// Publishes an existing batch without building anything. It does not close the window, so another
// batch can be chosen afterwards.
void frmMaillings::finishLastBatch()
{
    const QTreeWidgetItem* item = ListView2->currentItem();
    if (!item) {
        report(QStringLiteral("Command9_Click"), QStringLiteral("Não foi escolhido nenhum lote."));
        return;
    }
    PublishRequest p;
    p.loteId = item->data(0, KeyRole).toString().mid(1).toLongLong();
    p.grouped = Option7->isChecked();
    p.user = qv::console::BackroomSession::instance().CurrentUser;
    BusyPointer busy;
    Abrir_Lote(Data::SqlServer(), p);
}

} // namespace letters
