/*
 * Runs the edit window for a health plan coverage and the one for its dependent coverages, which
 * the first lists and opens from its toolbar. In both, m_fields runs parallel to a column list, so
 * position i means the same column when boxes are made, loaded and saved. Numeric boxes show
 * formatted text and keep the raw number in their Tag, which is what gets saved. A dependent
 * coverage needs its parent's key, so the parent must be saved first; after its own save the
 * dependent window makes its opener reread the list and select the row.
 */
#include "frmcobertura.h"
#include "columnfit.h"
#include "backroomforms.h"
#include "consolelistmodel.h"
#include "coverages.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "modcontrols.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "tablerows.h"
#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv::catalogs {

namespace {
// Title of both windows, so the title alone does not tell them apart.
const QString Caption = QStringLiteral("Cobertura (Plano de Saúde)");

QLineEdit* box(QWidget* parent, const QString& name, int kind)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Kind 3 is plain text and stays as typed; the other kinds are right-aligned and get the
    // formatting handlers that kept() relies on.
    if (kind != 3) {
        e->setAlignment(Qt::AlignRight);
        modControls::AttachFormatting(e, kind);
    }
    return e;
}

/** OK (Command2) and Cancel (Command1) at the bottom right. */
void buttons(QDialog* d, QGridLayout* g, int row, int col, const std::function<void()>& save)
{
    auto* ok = new QPushButton(QStringLiteral("&OK"), d);
    ok->setObjectName(QStringLiteral("Command2"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), d);
    cancel->setObjectName(QStringLiteral("Command1"));
    g->addWidget(ok, row, col);
    g->addWidget(cancel, row, col + 1);
    QObject::connect(ok, &QPushButton::clicked, d, save);
    QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::close);
}

/** What a box keeps: text as typed (kind 3), else the raw number ("" for an empty box). A box still being
 *  typed in, or filled without its focus handling, is read as if it had just lost the focus. */
QString kept(QLineEdit* b, int kind)
{
    if (kind == 3)
        return b->text();
    // Tested before the Tag is looked at, so a number left in the Tag from earlier is not saved
    // for a box the user has since cleared.
    if (b->text().trimmed().isEmpty())
        return QString();
    // Enter in a line edit can press the dialog's default button without moving the focus. The Tag
    // would then still hold the number from before the typing, so the formatting is run here
    // first.
    if (b->hasFocus() || modControls::Tag(b).isEmpty())
        modControls::FormatOnLostFocus(b, kind);
    return modControls::Tag(b);
}

void load(QLineEdit* b, const QVariant& v, int kind)
{
    // Text and Tag are cleared together: a Tag left behind would make kept() skip the formatting
    // and return the old number for text put in later.
    if (qv::IsEmptyOrNull(v)) {
        b->clear();
        modControls::SetTag(b, QString());
    } else if (kind == 3) {
        b->setText(modData::ValueText(v));
    } else {
        modControls::LoadControl(b, v, kind);
    }
}

/** Reads the row by key into the boxes (columns in the boxes' order); reports a failure. */
void loadRow(QDialog* editor, qint32 id, const QStringList& columns, const QList<QLineEdit*>& fields, const std::function<int(int)>& kindOf)
{
    // Coverages and dependent coverages are read from the same table by the same key column; only
    // the column list differs.
    qv::db::Connection& c = Data::SqlServer();
    const qv::db::RecordsetPtr rs = ReadRow(c, QStringLiteral("tbPlano_Saude_Plafonds"), QStringLiteral("rubrica_id"), id);
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), editor->objectName(), QStringLiteral("Form_Load"), editor->windowTitle());
        return;
    }
    // The EOF test sits in the loop condition, so a key without a row leaves the boxes as they are
    // and gives no message. The columns list must be at least as long as fields.
    for (int i = 0; !rs->EOF_() && i < fields.size(); ++i)
        load(fields[i], rs->Value(columns.at(i)), kindOf(i));
}

// Four columns have a box name with its own capitals; the others just get the prefix, so
// "agregado" gives "FXagregado".
QString boxName(const QString& column)
{
    if (column == QLatin1String("code"))
        return QStringLiteral("FXCode");
    if (column == QLatin1String("descrit"))
        return QStringLiteral("FXDescrit");
    if (column == QLatin1String("percent"))
        return QStringLiteral("FXPercent");
    if (column == QLatin1String("franquia_familiar_lan"))
        return QStringLiteral("FXfranquia_Familiar_lan");
    return QStringLiteral("FX") + column;
}
} // namespace

// ------------------------------------------------------------------ frmCobertura

frmCobertura::frmCobertura(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmCobertura"));
    setWindowTitle(Caption);
    // The first two columns are text (kind 3), the rest kind 4. Form_Load and Command2_Click
    // repeat the i < 2 test, so the three must change together. The layout below also goes by
    // position: m_fields[2] is labelled "Agregado:" because it is the third column, so reordering
    // CoverageColumns moves values under other labels.
    for (int i = 0; i < CoverageColumns().size(); ++i)
        m_fields << box(this, boxName(CoverageColumns().at(i)), i < 2 ? 3 : 4);
    auto* g = new QGridLayout(this);
    auto* band = new QLabel(QStringLiteral("Plano de Saúde (Coberturas)"), this);
    band->setObjectName(QStringLiteral("lblHeader"));
    g->addWidget(band, 0, 0, 1, 4);
    AddField(g, 1, QStringLiteral("Nº Rúbrica:"), m_fields[0]);
    AddField(g, 2, QStringLiteral("Descrição:"), m_fields[1], 3);
    auto* limits = new QGroupBox(QStringLiteral("Limites Máximos do Grupo de Rúbricas:"), this);
    auto* lg = new QGridLayout(limits);
    AddField(lg, 0, QStringLiteral("Agregado:"), m_fields[2]);
    AddField(lg, 1, QStringLiteral("Sócio:"), m_fields[3]);
    AddField(lg, 2, QStringLiteral("Familiar:"), m_fields[4]);
    AddField(lg, 3, QStringLiteral("Conjunto Familiares:"), m_fields[5]);
    g->addWidget(limits, 3, 0, 1, 4);

    auto* subs = new QGroupBox(QStringLiteral("Coberturas Dependentes:"), this);
    auto* sg = new QVBoxLayout(subs);
    m_toolbar = new QToolBar(subs);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    const struct {
        const char* key;
        const char* text;
        const char* tip;
    } keys[] = {{"adicionar", "Adicionar", "Inserir novo registo"},
                {"abrir", "Abrir", "Abrir o registo selecionado"},
                {"remover", "Remover", "Remover o registo selecionado"}};
    for (const auto& k : keys) {
        QAction* a = m_toolbar->addAction(QString::fromUtf8(k.text));
        a->setObjectName(QLatin1String(k.key));
        a->setToolTip(QString::fromUtf8(k.tip));
        // Captured by value because the loop variable is gone by the time the button is pressed.
        // Toolbar1_ButtonClick compares this same string, so the keys in the table must match the
        // ones it tests.
        const QString key = QLatin1String(k.key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    sg->addWidget(m_toolbar);
    m_list = new qv::console::ConsoleListModel(this);
    const struct {
        const char* caption;
        Qt::Alignment align;
    } cols[] = {{"Código", Qt::AlignLeft},       {"Cobertura", Qt::AlignLeft}, {"Comparticipação", Qt::AlignRight},
                {"Agregado", Qt::AlignRight},    {"Socio", Qt::AlignRight},    {"Familiar", Qt::AlignRight},
                {"Familiares", Qt::AlignRight}};
    for (const auto& col : cols)
        m_list->AddColumn(QString::fromUtf8(col.caption), 1200, col.align);
    m_view = new QTreeView(subs);
    m_view->setObjectName(QStringLiteral("ListView1"));
    // Has to come before the selectionModel() connection below, since setModel gives the view a
    // new selection model.
    m_view->setModel(m_list);
    m_view->setRootIsDecorated(false);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers); // labels are never edited
    m_view->header()->setStretchLastSection(false); // "Familiares" keeps its width, by its neighbours
    qv::KeepColumnsWide(m_view);
    // View and list model each follow the other's current row, and the comparisons stop the echo.
    // A click on row 2 calls SetCurrentRow(2); the model's signal then finds the view already on
    // row 2 and ends there. No row is -1 on both sides, which is also what an invalid index
    // returns from row().
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) {
        if (m_list->CurrentRow() != (i.isValid() ? i.row() : -1))
            m_list->SetCurrentRow(i.isValid() ? i.row() : -1);
    });
    connect(m_list, &qv::console::ConsoleListModel::currentRowChanged, this, [this](int row) {
        const QModelIndex i = row >= 0 ? m_list->index(row, 0) : QModelIndex();
        if (m_view->currentIndex().row() != row)
            m_view->setCurrentIndex(i);
    });
    sg->addWidget(m_view);
    g->addWidget(subs, 4, 0, 1, 4);
    buttons(this, g, 5, 2, [this] { Command2_Click(); });
}

void frmCobertura::Form_Load()
{
    if (m_id != 0)
        loadRow(this, m_id, CoverageColumns(), m_fields, [](int i) { return i < 2 ? 3 : 4; });
    // Runs for a new coverage too, with key 0.
    Fill_Coberturas();
}

void frmCobertura::Fill_Coberturas()
{
    QList<qv::console::ListRow> rows;
    QString error;
    // The rows are read into a local list first, so a failed read leaves the list on screen
    // untouched.
    if (!ReadSubCoverages(Data::SqlServer(), m_id, &rows, &error)) {
        TellOutcome(Outcome::Fail(error), objectName(), QStringLiteral("Fill_Coberturas"), windowTitle());
        return;
    }
    m_list->ClearItems();
    for (const qv::console::ListRow& r : std::as_const(rows))
        m_list->AddRow(r);
}

bool frmCobertura::SelectKey(const QString& key)
{
    // Keys have the form "#57". An unknown key returns false and leaves the current row where it
    // was.
    const int row = m_list->FindKey(key);
    if (row < 0)
        return false;
    m_list->SetCurrentRow(row);
    m_view->scrollTo(m_list->index(row, 0));
    return true;
}

void frmCobertura::Command2_Click()
{
    QStringList values;
    for (int i = 0; i < m_fields.size(); ++i)
        values << kept(m_fields[i], i < 2 ? 3 : 4);
    const Outcome o = SaveCoverage(Data::SqlServer(), m_id, values);
    // Unless the save is done, the outcome is told and the window stays open, with m_id unchanged
    // and the input kept.
    if (!o.done()) {
        qv::TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), QString(), this);
        return;
    }
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_saude_plafonds"), QStringLiteral("Fill_Opcoes"), 0, m_id);
    close();
}

void frmCobertura::openSub(qint32 id)
{
    // The window is shown modeless, and deletes itself on closing, or goes earlier with this one
    // as its parent. Both keys are set before show(): Rubrica_ID is 0 for a new row, and
    // Rubrica_ID_Main ties it to this coverage. setMain lets it find its way back here after a
    // save.
    auto* sub = new frmCobertura_Sub(this);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setMain(this);
    sub->setProperty("Rubrica_ID_Main", m_id);
    sub->setProperty("Rubrica_ID", id);
    sub->show();
}

void frmCobertura::Toolbar1_ButtonClick(const QString& key)
{
    // An unsaved coverage has no key for a dependent row to point to. As OK also closes the
    // window, the user has to open the coverage again to add one.
    if (m_id == 0) {
        qv::MsgBox(QStringLiteral("Tem de primeiro gravar a rubrica principal. Clique em OK."), qv::Mb::Information);
        return;
    }
    const int row = m_list->CurrentRow();
    // Drops the leading '#' of the row key, so "#57" gives 57. The 0 for no row is not used:
    // opening and removing both check the row first.
    const qint32 selected = row >= 0 ? m_list->Row(row).key.mid(1).toInt() : 0;
    if (key == QLatin1String("adicionar")) {
        openSub(0);
    } else if (key == QLatin1String("abrir")) {
        if (m_list->Count() > 0 && row >= 0)
            openSub(selected);
    } else if (key == QLatin1String("remover")) {
        if (m_list->Count() == 0 || row < 0)
            return;
        if (qv::MsgBox(QStringLiteral("Deseja apagar o registo selecionado?"), qv::Mb::YesNo | qv::Mb::Question) != qv::Mb::Yes)
            return;
        // The row leaves the list only after the database removal has succeeded, so a failed one
        // stays visible. The list is not reread.
        if (TellOutcome(RemoveSubCoverage(Data::SqlServer(), selected), objectName(), QStringLiteral("Toolbar1_ButtonClick"), QString()))
            m_list->RemoveRow(row);
    }
}

// ------------------------------------------------------------------ frmCobertura_Sub

frmCobertura_Sub::frmCobertura_Sub(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmCobertura_Sub"));
    setWindowTitle(Caption);
    // Lets the layout pick boxes by column name, whatever their order, while m_fields keeps the
    // column order for loading and saving. Each name used below must occur in SubCoverageColumns,
    // as operator[] gives a null box for an unknown one.
    QHash<QString, QLineEdit*> by;
    for (const QString& col : SubCoverageColumns()) {
        m_fields << box(this, boxName(col), SubCoverageKind(col));
        by.insert(col, m_fields.last());
    }
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Nº Rúbrica:"), by[QStringLiteral("code")]);
    AddField(g, 1, QStringLiteral("Descrição:"), by[QStringLiteral("descrit")], 3);
    AddField(g, 2, QStringLiteral("Percentagem de Comparticipação:"), by[QStringLiteral("percent")]);

    auto* year = new QGroupBox(QStringLiteral("Limites para o Total da Anuidade:"), this);
    auto* yg = new QGridLayout(year);
    AddField(yg, 0, QStringLiteral("Agregado:"), by[QStringLiteral("agregado")]);
    AddField(yg, 1, QStringLiteral("Sócio:"), by[QStringLiteral("socio")]);
    AddField(yg, 2, QStringLiteral("Familiar:"), by[QStringLiteral("familiar")]);
    AddField(yg, 3, QStringLiteral("Conj. Familiares:"), by[QStringLiteral("total_familia")]);
    AddField(yg, 4, QStringLiteral("Franquia:"), by[QStringLiteral("franquia")]);
    AddField(yg, 5, QStringLiteral("Nº Máx. por Sócio:"), by[QStringLiteral("nomax_recibos_socio")]);
    AddField(yg, 6, QStringLiteral("Nº Máx. por Familiar:"), by[QStringLiteral("nomax_recibos_familiar")]);
    g->addWidget(year, 3, 0, 1, 2);

    auto* entry = new QGroupBox(QStringLiteral("Limites por Lançamento:"), this);
    auto* eg = new QGridLayout(entry);
    // Created without a parent; adding it to the group box's layout makes the group box its owner.
    eg->addWidget(new QLabel(QStringLiteral("Comparticipação Máxima:")), 0, 0, 1, 2);
    AddField(eg, 1, QStringLiteral("Máx. por Sócio:"), by[QStringLiteral("socio_max_lan")]);
    AddField(eg, 2, QStringLiteral("Máx por Familiar:"), by[QStringLiteral("familiar_max_lan")]);
    eg->addWidget(new QLabel(QStringLiteral("Valor Mínimo de Documento a Comparticipar:")), 3, 0, 1, 2);
    AddField(eg, 4, QStringLiteral("Min por Sócio:"), by[QStringLiteral("socio_min_lan")]);
    AddField(eg, 5, QStringLiteral("Min por Familiar:"), by[QStringLiteral("familiar_min_lan")]);
    eg->addWidget(new QLabel(QStringLiteral("Franquia por Lançamento:")), 6, 0, 1, 2);
    AddField(eg, 7, QStringLiteral("Sócio:"), by[QStringLiteral("franquia_socio_lan")]);
    AddField(eg, 8, QStringLiteral("Familiar:"), by[QStringLiteral("franquia_familiar_lan")]);
    g->addWidget(entry, 3, 2, 1, 2);
    buttons(this, g, 4, 2, [this] { Command2_Click(); });
}

void frmCobertura_Sub::Form_Load()
{
    // Turns the position back into a column name to get the kind, which works because m_fields was
    // filled in this same order.
    if (m_id != 0)
        loadRow(this, m_id, SubCoverageColumns(), m_fields, [](int i) { return SubCoverageKind(SubCoverageColumns().at(i)); });
}

void frmCobertura_Sub::Command2_Click()
{
    QStringList values;
    for (int i = 0; i < m_fields.size(); ++i)
        values << kept(m_fields[i], SubCoverageKind(SubCoverageColumns().at(i)));
    const Outcome o = SaveSubCoverage(Data::SqlServer(), m_id, m_mainId, values);
    // A new row without a parent is told, nothing is written, and the window goes on as after a save; any
    // other refusal leaves it open.
    const bool orphan = m_id == 0 && m_mainId == 0 && o.refused();
    // TellOutcome stands on the left of && so that it runs for an orphan as well; the other way
    // round its message would be skipped.
    if (!TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), QString()) && !orphan)
        return;
    m_id = qint32(o.id);
    // The cast gives null when there is no opener or it is another kind of window, and the refresh
    // is then left out. SelectKey must follow Fill_Coberturas, which empties the list before
    // adding the rows again.
    if (auto* opener = qobject_cast<frmCobertura*>(m_main.data())) {
        opener->Fill_Coberturas();
        opener->SelectKey(QLatin1Char('#') + QString::number(m_id));
    }
    close();
}

void RegisterCoverageForms()
{
    // Only the main window is registered; openSub creates the dependent one directly, as it needs
    // its opener and the parent key.
    qv::backroom::BackroomForms::Register(QStringLiteral("frmCobertura"), [] { return new frmCobertura; });
}

} // namespace qv::catalogs
