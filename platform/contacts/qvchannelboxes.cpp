/*
 * Gives the shared row list its four kinds of content: addresses, telephones, e-mails and notes.
 * Each constructor hands RowsBox a table description and the functions that make the column texts,
 * then builds the entry fields. From there editorRow() turns the fields into a Row or an error
 * text, showInEditor() does the reverse and clearEditor() resets them. Row values are keyed by
 * column name, so a name written in editorRow() must match the one read by the columns and by
 * showInEditor().
 */
#include "qvchannelboxes.h"
#include "boxwidgets.h"
#include "contactdata.h"
#include "contactrows.h"
#include "values.h"
#include <QPlainTextEdit>
#include <QRegularExpression>

namespace qv::contacts {

using namespace ui;

namespace {

QString val(const Row& r, const char* col)
{
    const QVariant v = r.values.value(QLatin1String(col));
    return qv::TextOrEmpty(v);
}

// Serves both the list's column and the choices in the combo, so the two use the same words. A
// kind not listed here shows as blank.
QString phoneKindName(const QVariant& kind)
{
    switch (kind.toInt()) {
    case PhoneKindFax: return QStringLiteral("Fax");
    case PhoneKindMobile: return QStringLiteral("Telemóvel");
    case PhoneKindPhone: return QStringLiteral("Telefone");
    default: return QString();
    }
}

QGridLayout* editorGrid(RowsBox* box, QVBoxLayout* area)
{
    auto* w = new QWidget(box);
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    area->addWidget(w);
    return g;
}

} // namespace

// ---- addresses ----------------------------------------------------------------------------------

QvAddressBox::QvAddressBox(QWidget* parent)
    : RowsBox(AddressRows(),
              {{QStringLiteral("Descrição"), [](const Row& r) { return val(r, "descrit"); }},
               {QStringLiteral("Morada"), [](const Row& r) { return val(r, "morada"); }},
               {QStringLiteral("Cód. Postal"),
                [](const Row& r) { return r.values.value(QStringLiteral("cpostal_id")).isNull() ? val(r, "cpostal") : val(r, "codigo"); }},
               {QStringLiteral("Localidade"),
                [](const Row& r) {
                    // cpostal_id decides which pair of columns counts: with one, codigo and
                    // localidade from the catalogue; when it is null, cpostal and
                    // localidade_descrit as typed. The postal code column and showInEditor()
                    // choose the same way, and the three must stay in step.
                    return r.values.value(QStringLiteral("cpostal_id")).isNull() ? val(r, "localidade_descrit") : val(r, "localidade");
                }},
               {QStringLiteral("País"), [](const Row& r) { return val(r, "pais"); }}},
              parent)
{
    setObjectName(QStringLiteral("ucQvAddressBox1"));
    QGridLayout* g = editorGrid(this, editorArea());
    m_descrit = lineEdit(this, "FXDescrit", 50);
    m_morada = lineEdit(this, "FXMorada", 250);
    m_codigo = lineEdit(this, "FXCPostal", 20);
    m_localidade = lineEdit(this, "FXLocalidade", 100);
    m_pais = combo(this, "FXPais_ID");
    addField(g, 0, 0, QStringLiteral("Descrição:"), m_descrit);
    addField(g, 0, 1, QStringLiteral("País:"), m_pais);
    g->addWidget(new QLabel(QStringLiteral("Morada:"), this), 1, 0);
    g->addWidget(m_morada, 1, 1, 1, 3);
    addField(g, 2, 0, QStringLiteral("Cód. Postal:"), m_codigo);
    addField(g, 2, 1, QStringLiteral("Localidade:"), m_localidade);
    // textChanged also fires when code sets the text, so showInEditor() and clearEditor() run
    // codeEdited() too, and both set the locality after the code for that reason.
    connect(m_codigo, &QLineEdit::textChanged, this, [this] { codeEdited(); });
}

// Runs at each change of the code. A code found in the catalogue fills the locality and locks it;
// one not found unlocks it and leaves its text alone. Without an open connection nothing changes.
void QvAddressBox::codeEdited()
{
    if (!db() || db()->State() != 1)
        return;
    const auto pc = FindPostalCode(*db(), m_codigo->text());
    m_localidade->setReadOnly(pc.has_value());
    if (pc)
        m_localidade->setText(pc->localidade);
}

bool QvAddressBox::load(qint32 id, bool* found)
{
    // The countries are filled in before the rows are loaded, so the combo can show a row's
    // country by then. A failure here is reported, but the rows are still loaded and their result
    // is what is returned.
    if (db() && db()->State() == 1) {
        QString why;
        if (!fillCombo(*db(), m_pais, PickerSql(ContactPick::Countries), &why))
            report(QStringLiteral("LoadContact"), why);
    }
    return RowsBox::load(id, found);
}

std::optional<Row> QvAddressBox::editorRow(QString* error)
{
    if (m_morada->text().trimmed().isEmpty()) {
        *error = QStringLiteral("Tem de indicar a morada.");
        return std::nullopt;
    }
    // Checked before the row is built because ResolvePostalCode needs the connection to look the
    // code up.
    if (!db() || db()->State() != 1) {
        *error = QStringLiteral("A ligação à base de dados não está definida ou está fechada.");
        return std::nullopt;
    }
    Row r;
    r.values.insert(QStringLiteral("descrit"), TextValue(m_descrit->text()));
    r.values.insert(QStringLiteral("morada"), TextValue(m_morada->text()));
    ResolvePostalCode(*db(), r, m_codigo->text(), m_localidade->text());
    const QVariant pais = chosenId(m_pais);
    r.values.insert(QStringLiteral("pais_id"), pais.isNull() ? QVariant(HomeCountry) : pais);
    // Puts the default country into the combo when none was chosen, so that currentText() on the
    // next line gives the name belonging to pais_id.
    selectId(m_pais, r.values.value(QStringLiteral("pais_id")));
    r.values.insert(QStringLiteral("pais"), m_pais->currentText());
    return r;
}

void QvAddressBox::showInEditor(const Row& r)
{
    m_descrit->setText(val(r, "descrit"));
    m_morada->setText(val(r, "morada"));
    const bool catalogue = !r.values.value(QStringLiteral("cpostal_id")).isNull();
    m_codigo->setText(catalogue ? val(r, "codigo") : val(r, "cpostal"));
    // Must follow the code's setText, which runs codeEdited(). If a row was stored as typed and
    // its code is now in the catalogue, that call writes the catalogue's locality and locks the
    // field; these lines bring back the row's own text and unlock it.
    m_localidade->setText(catalogue ? val(r, "localidade") : val(r, "localidade_descrit"));
    m_localidade->setReadOnly(catalogue);
    selectId(m_pais, r.values.value(QStringLiteral("pais_id")));
}

void QvAddressBox::clearEditor()
{
    for (QLineEdit* e : {m_descrit, m_morada, m_codigo, m_localidade})
        e->clear();
    // Needed even though clearing the code runs codeEdited(), because that returns early without
    // an open connection and would leave the field locked.
    m_localidade->setReadOnly(false);
    selectId(m_pais, HomeCountry);
}

// ---- telephones ---------------------------------------------------------------------------------

QvPhoneBox::QvPhoneBox(QWidget* parent)
    : RowsBox(PhoneRows(),
              {{QStringLiteral("Número"), [](const Row& r) { return val(r, "telefone"); }},
               {QStringLiteral("Tipo"), [](const Row& r) { return phoneKindName(r.values.value(QStringLiteral("telefone_tipo_id"))); }}},
              parent)
{
    setObjectName(QStringLiteral("ucQvPhoneBox1"));
    QGridLayout* g = editorGrid(this, editorArea());
    m_numero = lineEdit(this, "FXTelefone", 30);
    m_tipo = combo(this, "FXTelefone_Tipo_ID");
    // The blank first choice carries a null value, meaning that no kind was chosen. clearEditor()
    // counts on it being at index 0.
    m_tipo->addItem(QString(), QVariant());
    for (int k : {PhoneKindPhone, PhoneKindFax, PhoneKindMobile})
        m_tipo->addItem(phoneKindName(k), k);
    addField(g, 0, 0, QStringLiteral("Número:"), m_numero);
    addField(g, 0, 1, QStringLiteral("Tipo:"), m_tipo);
}

// The caller's string is trimmed even when the answer is false, as for a number made only of
// spaces.
bool QvPhoneBox::AddNumber(QString& Number)
{
    Number = Number.trimmed();
    if (Number.isEmpty())
        return false;
    Row r;
    r.values.insert(QStringLiteral("telefone"), Number);
    r.values.insert(QStringLiteral("telefone_tipo_id"), GuessPhoneKind(Number));
    QString why;
    // A refusal is not yet a failure. If a row already held has the same RepeatKey, the number is
    // in the box and the answer is true; any other refusal gives false, and its text is dropped.
    if (addRow(r, &why))
        return true;
    // a repeat: the box already holds the number
    for (const Row& have : rows())
        if (RepeatKey(PhoneRows(), have) == RepeatKey(PhoneRows(), r))
            return true;
    return false;
}

std::optional<Row> QvPhoneBox::editorRow(QString* error)
{
    const QString n = m_numero->text().trimmed();
    if (n.isEmpty()) {
        *error = QStringLiteral("Tem de indicar o número de telefone.");
        return std::nullopt;
    }
    Row r;
    r.values.insert(QStringLiteral("telefone"), n);
    const QVariant kind = chosenId(m_tipo);
    // A kind chosen by hand wins; the guess, which only tells mobile numbers from the rest, fills
    // in for the blank choice.
    r.values.insert(QStringLiteral("telefone_tipo_id"), kind.isNull() ? QVariant(GuessPhoneKind(n)) : kind);
    return r;
}

void QvPhoneBox::showInEditor(const Row& r)
{
    m_numero->setText(val(r, "telefone"));
    selectId(m_tipo, r.values.value(QStringLiteral("telefone_tipo_id")));
}

void QvPhoneBox::clearEditor()
{
    m_numero->clear();
    m_tipo->setCurrentIndex(0);
}

// ---- e-mails ------------------------------------------------------------------------------------

QvPostBox::QvPostBox(QWidget* parent)
    : RowsBox(EmailRows(), {{QStringLiteral("E-mail"), [](const Row& r) { return val(r, "email"); }}}, parent)
{
    setObjectName(QStringLiteral("ucQvPostBox1"));
    QGridLayout* g = editorGrid(this, editorArea());
    m_email = lineEdit(this, "FXEmail", 150);
    addField(g, 0, 0, QStringLiteral("E-mail:"), m_email);
}

std::optional<Row> QvPostBox::editorRow(QString* error)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString e = m_email->text().trimmed();
    if (!shape.match(e).hasMatch()) {
        *error = QStringLiteral("O endereço de e-mail não é válido.");
        return std::nullopt;
    }
    Row r;
    r.values.insert(QStringLiteral("email"), e);
    return r;
}

void QvPostBox::showInEditor(const Row& r)
{
    m_email->setText(val(r, "email"));
}

void QvPostBox::clearEditor()
{
    m_email->clear();
}

// ---- notes --------------------------------------------------------------------------------------

QvNotesBox::QvNotesBox(QWidget* parent)
    : RowsBox(NoteRows(),
              {{QStringLiteral("Observações"), [](const Row& r) { return val(r, "obs").section(QLatin1Char('\n'), 0, 0); }}},
              parent)
{
    setObjectName(QStringLiteral("ucQvNotesBox1"));
    m_obs = new QPlainTextEdit(this);
    m_obs->setObjectName(QStringLiteral("FXObs"));
    editorArea()->addWidget(m_obs);
}

// Qt answers -1 when the font was sized in pixels. setFontSize() ignores anything below 1, so
// writing that answer back changes nothing.
qint32 QvNotesBox::FontSize() const
{
    return m_obs->font().pointSize();
}

void QvNotesBox::setFontSize(qint32 points)
{
    if (points <= 0)
        return;
    // Starts from a copy of the present font, so only the size changes and family and style stay.
    QFont f = m_obs->font();
    f.setPointSize(points);
    m_obs->setFont(f);
}

std::optional<Row> QvNotesBox::editorRow(QString* error)
{
    if (m_obs->toPlainText().trimmed().isEmpty()) {
        *error = QStringLiteral("Tem de escrever a observação.");
        return std::nullopt;
    }
    Row r;
    // Only the test above trims; the note is stored with its spaces and line breaks as typed. The
    // list shows just the text before the first line break.
    r.values.insert(QStringLiteral("obs"), m_obs->toPlainText());
    return r;
}

void QvNotesBox::showInEditor(const Row& r)
{
    m_obs->setPlainText(val(r, "obs"));
}

void QvNotesBox::clearEditor()
{
    m_obs->clear();
}

} // namespace qv::contacts
