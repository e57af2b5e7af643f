/*
 * Builds the quota form in code, fills it for a new or a stored quota, and reprices it when the
 * type, the period or the incomes change. Quota_ID and Contacto_ID must be set before Form_Load,
 * since Quota_ID chooses between the two ways of filling and Contacto_ID keys the member's reads.
 * The type logic takes one pricing route and then proposes a month; later edits arrive through
 * eventFilter, which checks, formats and recomputes as focus leaves a box. Amounts are calculated
 * from the controls' tags, while year and month are parsed from their text. Failed reads are
 * reported through readFailed under the calling procedure's name.
 */
#include "frmquota.h"
#include "datebox.h"
#include "connection.h"
#include "membershiplibrary.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "moderrors.h"
#include "modresize.h"
#include "prompter.h"
#include "qvvariant.h"
#include "quotaengine.h"
#include "quotareads.h"
#include "values.h"
#include "vbruntime.h"
#include "windowplace.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace qv::membership::dues {

namespace {

// Kinds handed to modControls with a value or a focus change. The combo box is loaded with a
// literal 0 and the two header labels with a literal 3.
constexpr int KindDate = 1, KindEuro = 4, KindPercent = 5, KindWhole = 6;

void place(QWidget* w, int left, int top, int width, int height)
{
    ProportionalResize::SetGeometry(w, TwipsRect{left, top, width, height});
}

// Reads the tag and not the displayed text, so formatting never enters the arithmetic. An empty
// tag gives nullopt, which lets recompute tell a missing figure from a zero.
std::optional<qv::Currency> raw(const QLineEdit* b)
{
    const QString t = modControls::Tag(b).trimmed();
    return t.isEmpty() ? std::nullopt : qv::ToCurrency(t);
}

// Keeps a missing amount as Null instead of turning it into zero; callers that want zero, such as
// priceIncomes, substitute it themselves.
QVariant money(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return qv::Null();
    return QVariant::fromValue(qv::MoneyOrZero(v));
}

} // namespace

frmQuota::frmQuota(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_c(LibraryConnection())
{
    setObjectName(QStringLiteral("frmQuota"));
    // Qt deletes the dialog once a close is accepted, so whoever keeps a pointer to it needs a
    // guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quota"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    build();
}

frmQuota::~frmQuota() = default;

// Gives null for a name that build did not register.
QWidget* frmQuota::control(const QString& name) const
{
    return m_controls.value(name);
}

// The cast is unchecked: pass just the names that build created through its edit helper, because a
// label or the combo box would be treated as a line edit.
QLineEdit* frmQuota::box(const char* name) const
{
    return static_cast<QLineEdit*>(control(QLatin1String(name)));
}

// The value 11 shows the wait cursor; any other value restores the normal one. The number is kept
// so that the MousePointer property reads back what was set.
void frmQuota::setMousePointer(int p)
{
    m_pointer = p;
    if (p == 11)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void frmQuota::build()
{
    ProportionalResize::SetGeometry(this, TwipsRect{0, 0, 8895, 5820});
    setFixedSize(size());
    qv::ui::SetPlace(this, qv::ui::Place::CentreOnScreen);
    // Registers the control under its object name as well as placing it. control() looks names up
    // in this map and eventFilter decides by objectName, so the two must stay the same.
    auto add = [this](QWidget* w, const char* name, int l, int t, int wd, int h) {
        w->setObjectName(QLatin1String(name));
        place(w, l, t, wd, h);
        m_controls.insert(QLatin1String(name), w);
        return w;
    };
    auto* frame1 = new QFrame(this);
    add(frame1, "Frame1", 0, 0, 9015, 870);
    frame1->setAutoFillBackground(true);
    frame1->setStyleSheet(QStringLiteral("#Frame1 { background: #1f3f6f; }"));
    auto header = [&](const char* name, const char* text, int top, bool bold) {
        auto* l = new QLabel(QString::fromUtf8(text), frame1);
        QFont f(QStringLiteral("Arial"), 9);
        f.setBold(bold);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        add(l, name, 360, top, 8070, 240);
    };
    header("FXNome", "(nome)", 225, true);
    header("FXNo_Empresa", "(nº empresa)", 495, false);
    auto* frame2 = new QFrame(this);
    frame2->setFrameShape(QFrame::StyledPanel);
    add(frame2, "Frame2", -45, 800, 9060, 4425);
    // Tops are given in form coordinates and reduced by 800, the top of Frame2, because the
    // control is a child of that frame. FXAno_Label at 2355 therefore sits at 1555 inside it;
    // controls added without this helper or edit subtract the 800 themselves.
    auto label = [&](const char* name, const char* text, int l, int t) {
        add(new QLabel(QString::fromUtf8(text), frame2), name, l, t - 800, 1400, 240);
    };
    auto edit = [&](const char* name, int l, int t, Qt::Alignment a) {
        auto* e = new QLineEdit(frame2);
        e->setAlignment(a);
        add(e, name, l, t - 800, 1905, 315);
        return e;
    };
    label("Label1", "Processamento:", 585, 945);
    auto* dateBox = edit("FXData", 2025, 900, Qt::AlignCenter);
    dateBox->setReadOnly(true);
    dateBox->setStyleSheet(QStringLiteral("background: palette(button);"));
    label("Label4", "Tipo:", 585, 1650);
    auto* tipo = new QComboBox(frame2);
    add(tipo, "FXTipo_ID", 2025, 1605 - 800, 1950, 315);
    label("FXAno_Label", "Ano:", 585, 2355);
    edit("FXAno", 2025, 2310, Qt::AlignCenter);
    label("FXMes_Label", "Mes:", 585, 3060);
    edit("FXMes", 2025, 3015, Qt::AlignCenter);
    label("FXRend1_Label", "Rendimento:", 4950, 945);
    edit("FXRend1", 6390, 900, Qt::AlignRight | Qt::AlignVCenter);
    label("FXRend2_Label", "Complemento:", 4950, 1650);
    edit("FXRend2", 6390, 1605, Qt::AlignRight | Qt::AlignVCenter);
    label("FXTaxa_Label", "Percentagem:", 4950, 2355);
    edit("FXTaxa", 6390, 2310, Qt::AlignRight | Qt::AlignVCenter);
    label("FXValor_Label", "Valor Quota:", 4950, 3060);
    auto* valor = edit("FXValor", 6390, 3015, Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = valor->font();
    bold.setBold(true);
    valor->setFont(bold);
    control(QStringLiteral("FXValor_Label"))->setFont(bold);
    auto* repetir = new QCheckBox(QStringLiteral("Repetir esta quota até ao fim de"), frame2);
    add(repetir, "FXRepetir", 3735, 3780 - 800, 2625, 240);
    auto* repetirData = qv::NewDateBox(frame2);
    repetirData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    repetirData->setCalendarPopup(true);
    add(repetirData, "FXRepetir_Data", 6390, 3735 - 800, 1905, 315);
    add(new QPushButton(QStringLiteral("Liquidar"), this), "Command3", 90, 5310, 1635, 420);
    add(new QPushButton(QStringLiteral("&OK"), this), "Command1", 5445, 5310, 1635, 420);
    add(new QPushButton(QStringLiteral("&Cancelar"), this), "Command2", 7155, 5310, 1635, 420);
    setIncomesVisible(false);

    // These are the boxes whose focus changes drive formatting and repricing. FXData is left out
    // because it is never typed into.
    for (const char* n : {"FXAno", "FXMes", "FXRend1", "FXRend2", "FXTaxa", "FXValor"})
        box(n)->installEventFilter(this);
    // currentIndexChanged also fires when code selects a type, so load triggers the type logic
    // just as the user does. The check box uses clicked, which fires for the user's action and not
    // for setChecked.
    connect(tipo, &QComboBox::currentIndexChanged, this, [this] { FXTipo_ID_Click(); });
    connect(repetir, &QCheckBox::clicked, this, [this] { Paint(); });
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command1"))), &QPushButton::clicked, this, &frmQuota::Command1_Click);
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command2"))), &QPushButton::clicked, this, &frmQuota::Command2_Click);
    connect(static_cast<QPushButton*>(control(QStringLiteral("Command3"))), &QPushButton::clicked, this, &frmQuota::Command3_Click);
}

// Restores the pointer before the error is shown. An error number of 0 is replaced by ErrCommand,
// so the report never carries a zero number.
void frmQuota::report(const QString& procedure, int number, const QString& description)
{
    setMousePointer(0);
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("frmQuota"), procedure,
                                 {number == 0 ? qv::db::ErrCommand : number, description});
}

void frmQuota::setIncomesVisible(bool visible)
{
    for (const char* n : {"FXRend1", "FXRend1_Label", "FXRend2", "FXRend2_Label", "FXTaxa", "FXTaxa_Label"})
        control(QLatin1String(n))->setVisible(visible);
    // The state is kept as a property because isVisible() is false for a child while the dialog
    // itself is not shown yet, and load runs the type logic that depends on it.
    control(QStringLiteral("FXRend1"))->setProperty("incomesShown", visible);
}

bool frmQuota::incomesVisible() const
{
    return control(QStringLiteral("FXRend1"))->property("incomesShown").toBool();
}

// m_loading keeps eventFilter passive while the boxes are being filled, and it is cleared after a
// failed load too. Paint is skipped then, so the repeat date is not derived from a half-filled
// form.
void frmQuota::Form_Load()
{
    m_loading = true;
    const bool loaded = load();
    m_loading = false;
    if (loaded)
        Paint();
}

// The steps of Form_Load; false once a read failed (reported: the dialog stays as far as it was filled).
bool frmQuota::load()
{
    const QString procedure = QStringLiteral("Form_Load");
    auto* tipo = static_cast<QComboBox*>(control(QStringLiteral("FXTipo_ID")));
    {
        // filling the list chooses nothing: the type logic runs for the type the dialog then selects
        const QSignalBlocker quiet(tipo);
        modControlFill::ControlFill(m_c, tipo, QuotaTypesQuery(), QStringLiteral("descrit"), QStringLiteral("tipo_id"));
        // Starting from no selection makes the later choice of any type an index change, which is
        // what sets off the type logic.
        tipo->setCurrentIndex(-1);
    }
    if (Quota_ID == 0) {
        bool ok = false;
        const QVariant predef = DefaultQuotaType(m_c, &ok);
        if (!ok)
            return readFailed(procedure);
        if (predef.isValid())
            modControls::LoadControl(tipo, predef, 0);
        // Needed even though a selection already signals: with no default type the index stays at
        // -1, no signal comes, and this call is what hides the incomes and sets the value to zero.
        FXTipo_ID_Click();
        const QVariant now = ::modCode::GetServerDate(m_c);
        box("FXData")->setText(qv::IsEmptyOrNull(now) ? QString() : now.toDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm")));
        // The type logic returns before proposing a month when no type is selected, so the
        // proposal is made here as well.
        if (!proposeMonth(procedure))
            return false;
        control(QStringLiteral("FXRepetir"))->show();
        control(QStringLiteral("FXRepetir_Data"))->show();
    } else {
        auto q = OpenQuota(m_c, Quota_ID);
        if (!q)
            return readFailed(procedure);
        if (!q->EOF_()) {
            modControls::LoadControl(box("FXData"), q->Value(QStringLiteral("data")), KindDate);
            // Keep this ahead of the boxes below. Selecting the type runs the type logic, which
            // writes a price and proposes the next month; the stored year, month, incomes, rate
            // and value then overwrite those proposals.
            modControls::LoadControl(tipo, q->Value(QStringLiteral("tipo_id")), 0);
            modControls::LoadControl(box("FXAno"), q->Value(QStringLiteral("ano")), KindWhole);
            modControls::LoadControl(box("FXMes"), q->Value(QStringLiteral("mes")), KindWhole);
            modControls::LoadControl(box("FXRend1"), money(q->Value(QStringLiteral("rend1"))), KindEuro);
            modControls::LoadControl(box("FXRend2"), money(q->Value(QStringLiteral("rend2"))), KindEuro);
            modControls::LoadControl(box("FXTaxa"), money(q->Value(QStringLiteral("taxa"))), KindPercent);
            modControls::LoadControl(box("FXValor"), money(q->Value(QStringLiteral("valor"))), KindEuro);
            const QVariant doc = q->Value(QStringLiteral("documento_main_id"));
            // A null document id and a 0 both count as having no document.
            if (qv::IsEmptyOrNull(doc) || doc.toInt() == 0)
                readOnly(true);
        }
        control(QStringLiteral("FXRepetir"))->hide();
        control(QStringLiteral("FXRepetir_Data"))->hide();
        // Compares the tag as text, so just the exact tag 0 disables the value box.
        if (modControls::Tag(box("FXValor")) == QLatin1String("0"))
            box("FXValor")->setEnabled(false);
        // The period and the type identify a stored quota and stay fixed; just its amounts can
        // still be edited, unless readOnly has locked them.
        for (const char* n : {"FXData", "FXAno", "FXMes"})
            box(n)->setReadOnly(true);
        tipo->setEnabled(false);
        auto v = OpenQuotaBalance(m_c, Quota_ID);
        if (!v)
            return readFailed(procedure);
        // With no balance row, or a null in either column, the quota is left as editable as it
        // was.
        if (!v->EOF_() && !qv::IsEmptyOrNull(v->Value(0)) && !qv::IsEmptyOrNull(v->Value(1))) {
            const auto valor = qv::Currency::fromVariant(v->Value(0)), divida = qv::Currency::fromVariant(v->Value(1));
            // Any difference between value and debt means something was paid. A value of 25.00
            // with a debt of 10.00 locks the dialog, while 25.00 against 25.00 leaves it editable;
            // rounding to cents keeps smaller differences from locking it.
            if (valor && divida && valor->rounded(2) != divida->rounded(2))
                readOnly(false);
        }
    }
    auto h = OpenQuotaHolder(m_c, Contacto_ID);
    if (!h)
        return readFailed(procedure);
    if (!h->EOF_()) {
        modControls::LoadControl(control(QStringLiteral("FXNome")), h->Value(0), 3);
        modControls::LoadControl(control(QStringLiteral("FXNo_Empresa")), h->Value(1), 3);
    }
    return true;
}

// Returns false so that a bool method can report and leave in one statement.
bool frmQuota::readFailed(const QString& procedure)
{
    report(procedure, qv::db::ErrCommand, m_c.LastErrorText());
    return false;
}

void frmQuota::readOnly(bool documentless)
{
    if (documentless)
        box("FXData")->setEnabled(false);
    for (const char* n : {"FXRend1", "FXRend2", "FXTaxa", "FXValor"})
        box(n)->setReadOnly(true);
    // Hiding OK does more than remove the button: eventFilter takes a hidden Command1 as the sign
    // of a locked dialog and then leaves FXValor read-only when it gets focus.
    control(QStringLiteral("Command1"))->hide();
    control(QStringLiteral("Command3"))->hide();
    static_cast<QPushButton*>(control(QStringLiteral("Command2")))->setText(QStringLiteral("&Fechar"));
}

// Enables the repeat date with its check box and moves it to the first day of the quota's month.
// Month 3 of 2024 is padded to 01-03-2024; text that gives no valid date leaves the previous one.
// Each call resets the date, so an end date the user picked is lost when Paint runs again.
void frmQuota::Paint()
{
    auto* when = static_cast<QDateEdit*>(control(QStringLiteral("FXRepetir_Data")));
    const bool ticked = static_cast<QCheckBox*>(control(QStringLiteral("FXRepetir")))->isChecked();
    when->setEnabled(ticked);
    const QDate first = QDate::fromString(QStringLiteral("01-%1-%2").arg(box("FXMes")->text().trimmed().rightJustified(2, QLatin1Char('0')),
                                                                        box("FXAno")->text().trimmed()),
                                          QStringLiteral("dd-MM-yyyy"));
    if (first.isValid())
        when->setDate(first);
}

// ---- the type logic -------------------------------------------------------------------------------------

void frmQuota::FXTipo_ID_Click()
{
    // Chooses the price route from the type's row: a missing row or a null quota_fixa gives zero,
    // 0 prices from incomes, and any other value is a fixed price, taken per modality when
    // campo_intervalo is evento_id. The price routes return false without reporting, so the report
    // is made once, here.
    const QString procedure = QStringLiteral("FXTipo_ID_Click");
    auto* tipo = static_cast<QComboBox*>(control(QStringLiteral("FXTipo_ID")));
    if (tipo->currentIndex() < 0) {
        setIncomesVisible(false);
        modControls::LoadControl(box("FXValor"), QVariant::fromValue(qv::Currency()), KindEuro);
        Paint();
        return;
    }
    auto t = OpenQuotaType(m_c, tipo->currentData(modControls::ItemDataRole));
    if (!t) {
        readFailed(procedure);
        return;
    }
    const QVariant fixa = t->EOF_() ? qv::Null() : t->Value(QStringLiteral("quota_fixa"));
    bool priced = true;
    if (t->EOF_() || qv::IsNull(fixa)) {
        setIncomesVisible(false);
        modControls::LoadControl(box("FXValor"), QVariant::fromValue(qv::Currency()), KindEuro);
    } else if (fixa.toInt() == 0) {
        priced = priceIncomes(t->Value(QStringLiteral("taxa")));
    } else if (t->Value(QStringLiteral("campo_intervalo")).toString() == QLatin1String("evento_id")) {
        setIncomesVisible(false);
        priced = priceModality(t->Value(QStringLiteral("quota_valor")));
    } else {
        setIncomesVisible(false);
        const QVariant unica = t->Value(QStringLiteral("unica"));
        priced = priceFixed(t->Value(QStringLiteral("quota_valor")), qv::IsNonZero(unica),
                            t->Value(QStringLiteral("campo_tipo")));
    }
    if (!priced) {
        readFailed(procedure);
        return;
    }
    // proposeMonth reports its own failure, so nothing is added here; Paint follows because the
    // repeat date depends on the new month.
    if (proposeMonth(procedure))
        Paint();
}

// Starts from the type's value and lets the member's own amount replace it when unica is set and
// campoTipo is present and not 3. With a type value of 10.00, an own amount of 7.50 gives 7.50,
// while an own amount of zero, null or unreadable keeps 10.00.
bool frmQuota::priceFixed(const QVariant& quotaValor, bool unica, const QVariant& campoTipo)
{
    qv::Currency v = qv::MoneyOrZero(quotaValor);
    if (unica && !qv::IsEmptyOrNull(campoTipo) && campoTipo.toInt() != 3) {
        bool ok = false;
        const QVariant ownValue = MemberOwnQuota(m_c, Contacto_ID, &ok);
        if (!ok)
            return false;
        if (!qv::IsEmptyOrNull(ownValue)) {
            const auto own = qv::ToCurrency(ownValue);
            if (own && *own != qv::Currency())
                v = own->rounded(2);
        }
    }
    modControls::LoadControl(box("FXValor"), QVariant::fromValue(v), KindEuro);
    return true;
}

// Falls back to the type's value when the member has no rate for this type. A rate that is found
// but null does not fall back: money passes it on as Null. ok separates a failed read from a
// missing rate.
bool frmQuota::priceModality(const QVariant& quotaValor)
{
    const QVariant tipoId = static_cast<QComboBox*>(control(QStringLiteral("FXTipo_ID")))->currentData(modControls::ItemDataRole);
    bool ok = false;
    const std::optional<QVariant> rate = ModalityRate(m_c, tipoId, Contacto_ID, &ok);
    if (!ok)
        return false;
    modControls::LoadControl(box("FXValor"), money(rate ? *rate : quotaValor), KindEuro);
    return true;
}

// Takes the member's general incomes, replaces them with those of the month in the boxes if a row
// exists, and leaves the multiplication to recompute. A member without an incomes row gets zeros
// throughout, the rate included.
bool frmQuota::priceIncomes(const QVariant& taxa)
{
    setIncomesVisible(true);
    auto m = OpenMemberIncomes(m_c, Contacto_ID);
    if (!m)
        return false;
    const QVariant zero = QVariant::fromValue(qv::Currency());
    if (m->EOF_()) {
        for (const char* n : {"FXRend1", "FXRend2", "FXValor"})
            modControls::LoadControl(box(n), zero, KindEuro);
        modControls::LoadControl(box("FXTaxa"), zero, KindPercent);
        return true;
    }
    QVariant r1 = m->Value(0), r2 = m->Value(1);
    bool yOk = false, mOk = false;
    const int y = box("FXAno")->text().trimmed().toInt(&yOk), mo = box("FXMes")->text().trimmed().toInt(&mOk);
    if (yOk && mOk && mo >= 1 && mo <= 12) {
        auto row = OpenMonthIncomes(m_c, Contacto_ID, y, mo);
        if (!row)
            return false;
        // The month's row replaces both incomes together, so a null in it ends up as zero.
        // monthIncomes differs: there a null keeps the figure already shown.
        if (!row->EOF_()) {
            r1 = row->Value(0);
            r2 = row->Value(1);
        }
    }
    modControls::LoadControl(box("FXRend1"), qv::IsEmptyOrNull(r1) ? zero : money(r1), KindEuro);
    modControls::LoadControl(box("FXRend2"), qv::IsEmptyOrNull(r2) ? zero : money(r2), KindEuro);
    modControls::LoadControl(box("FXTaxa"), qv::IsEmptyOrNull(taxa) ? zero : money(taxa), KindPercent);
    recompute();
    return true;
}

void frmQuota::recompute()
{
    qv::Currency v;
    if (const auto r1 = raw(box("FXRend1")))
        v += *r1;
    if (const auto r2 = raw(box("FXRend2")))
        v += *r2;
    // An empty rate tag leaves the sum unmultiplied, whereas a tag of zero makes the value zero.
    if (const auto t = raw(box("FXTaxa")))
        v = v * *t;
    modControls::LoadControl(box("FXValor"), QVariant::fromValue(v), KindEuro);
}

// Proposes the month after the last one recorded for this member and type: 5/2024 gives 6/2024,
// and 12/2023 rolls over to 1/2024. Without an earlier quota it takes the server's current month.
// Without a server date it falls back to 1/1900, a year that validYearMonth refuses when the user
// leaves the box.
bool frmQuota::proposeMonth(const QString& procedure)
{
    const QVariant tipoId = static_cast<QComboBox*>(control(QStringLiteral("FXTipo_ID")))->currentData(modControls::ItemDataRole);
    auto q = OpenLastQuotaMonth(m_c, Contacto_ID, tipoId);
    if (!q)
        return readFailed(procedure);
    int y = 0, m = 0;
    if (q->EOF_() || qv::IsEmptyOrNull(q->Value(1))) {
        const QVariant now = ::modCode::GetServerDate(m_c);
        const QDate d = qv::IsEmptyOrNull(now) ? QDate(1900, 1, 1) : now.toDateTime().date();
        y = d.year();
        m = d.month();
    } else if (q->Value(1).toInt() == 12) {
        y = q->Value(0).toInt() + 1;
        m = 1;
    } else {
        y = q->Value(0).toInt();
        m = q->Value(1).toInt() + 1;
    }
    modControls::LoadControl(box("FXAno"), y, KindWhole);
    modControls::LoadControl(box("FXMes"), m, KindWhole);
    return true;
}

// Refreshes the incomes after the period was edited, if the type is priced from incomes and the
// period is valid. The value is recomputed even when the month has no row, and a failed read
// leaves the figures as they were.
void frmQuota::monthIncomes(const QString& procedure)
{
    bool yOk = false, mOk = false;
    const int y = box("FXAno")->text().trimmed().toInt(&yOk), m = box("FXMes")->text().trimmed().toInt(&mOk);
    if (incomesVisible() && yOk && mOk && m >= 1 && m <= 12) {
        auto row = OpenMonthIncomes(m_c, Contacto_ID, y, m);
        if (!row) {
            readFailed(procedure);
            QApplication::processEvents();
            return;
        }
        if (!row->EOF_()) {
            if (!qv::IsEmptyOrNull(row->Value(0)))
                modControls::LoadControl(box("FXRend1"), money(row->Value(0)), KindEuro);
            if (!qv::IsEmptyOrNull(row->Value(1)))
                modControls::LoadControl(box("FXRend2"), money(row->Value(1)), KindEuro);
        }
        recompute();
    }
    QApplication::processEvents();
}

// The box itself decides which range applies: 1950 to 3000 for FXAno, 1 to 12 for any other. Empty
// or non-numeric text fails like a number out of range, so 13 or a blank month brings up the
// message.
bool frmQuota::validYearMonth(QLineEdit* b)
{
    bool ok = false;
    const int n = b->text().trimmed().toInt(&ok);
    if (b == box("FXAno")) {
        if (ok && n >= 1950 && n <= 3000)
            return true;
        qv::MsgBox(QStringLiteral("O ano introduzido não é válido."), qv::Mb::OkOnly | qv::Mb::Information);
        return false;
    }
    if (ok && n >= 1 && n <= 12)
        return true;
    qv::MsgBox(QStringLiteral("O mês introduzido não é válido. O valor tem de estar no intervalo [1-12]."),
               qv::Mb::OkOnly | qv::Mb::Information);
    return false;
}

bool frmQuota::eventFilter(QObject* watched, QEvent* e)
{
    auto* b = qobject_cast<QLineEdit*>(watched);
    // Loading and closing also move focus; passing those events through avoids repricing, or a
    // validation message, that no edit caused.
    if (!b || m_loading || m_closing)
        return QWidget::eventFilter(watched, e);
    const QString name = b->objectName();
    const int kind = name == QLatin1String("FXTaxa") ? KindPercent
                     : (name == QLatin1String("FXAno") || name == QLatin1String("FXMes")) ? KindWhole
                                                                                          : KindEuro;
    if (e->type() == QEvent::FocusIn) {
        // FXValor is selected even while read-only, because its read-only state is settled just
        // below and may be left over from a type priced by incomes.
        if (!b->isReadOnly() || name == QLatin1String("FXValor"))
            modControls::SelectAllOnFocus(b, kind);
        // The value can be typed for fixed prices, but it is a calculated result while the incomes
        // are shown.
        if (name == QLatin1String("FXValor") && b->isEnabled() && control(QStringLiteral("Command1"))->isVisible())
            b->setReadOnly(incomesVisible());
    } else if (e->type() == QEvent::FocusOut) {
        if (name == QLatin1String("FXAno") || name == QLatin1String("FXMes")) {
            // A read-only period, as in a stored quota, is not checked. After a refusal the focus
            // returns to the box, and neither the formatting nor the incomes lookup runs on the
            // bad entry.
            if (!b->isReadOnly() && !validYearMonth(b)) {
                b->setFocus();
                return false;
            }
            modControls::FormatOnLostFocus(b, kind);
            monthIncomes(name + QStringLiteral("_LostFocus"));
        } else if (name == QLatin1String("FXValor")) {
            // No recompute here, since it would replace the value just typed with one built from
            // the incomes.
            modControls::FormatOnLostFocus(b, kind);
        } else {
            modControls::FormatOnLostFocus(b, kind);
            if (name == QLatin1String("FXTaxa"))
                QApplication::processEvents();
            // Reached for the two incomes and the rate, the three inputs of the calculated value.
            recompute();
        }
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qv::membership::dues
