/*
 * Edits the identity of a person, moving the values between the widgets and a PersonFields. A load
 * fills the catalogues first, then reads the person and calls setFields(); a save sends what
 * fields() collects to SavePerson(). Handlers connected in the constructor turn user edits into
 * change marks, and edits of the three name parts also into NomeHasChanged. The box also reserves
 * two empty slots in its grid, whose positions the host can ask for.
 */
#include "qvpersonbox.h"
#include "boxwidgets.h"
#include "vbruntime.h"
#include "contactrows.h"
#include <QLayout>

namespace qv::contacts {

using namespace ui;

QvPersonBox::QvPersonBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvPersonBox1"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    // Title and profession are editable combos: their value is the text itself, read with
    // currentText(), so an entry outside the catalogue is kept. The sex and nationality combos
    // work by id instead.
    m_titulo = combo(this, "FXTitulo", true);
    m_nome = lineEdit(this, "FXNome", 100);
    m_apelido = lineEdit(this, "FXApelido", 100);
    m_chave = lineEdit(this, "FXChave", 50);
    m_tax = lineEdit(this, "FXNo_Contribuinte", 20);
    m_bi = lineEdit(this, "FXNo_BI", 20);
    m_profissao = combo(this, "FXProfissao", true);
    m_sexo = combo(this, "FXSexo_ID");
    // The first entry is blank and carries no data, which lets the user leave the sex unstated.
    // The 1 and 2 on the next entries are the ids handled by chosenId() and selectId().
    m_sexo->addItem(QString(), QVariant());
    m_sexo->addItem(QStringLiteral("Masculino"), 1);
    m_sexo->addItem(QStringLiteral("Feminino"), 2);
    m_nac = combo(this, "FXNac_ID");
    m_nascimento = dateEdit(this, "FXDNascimento");
    m_empresa = lineEdit(this, "FXEmpresa", 100);
    m_cargo = lineEdit(this, "FXEmpresa_Cargo", 100);
    m_dep = lineEdit(this, "FXEmpresa_Dep", 100);
    m_empresaNo = lineEdit(this, "FXEmpresa_No", 30);
    m_carta = lineEdit(this, "FXCarta_Conducao", 30);
    m_dataCarta = dateEdit(this, "FXData_Carta_Conducao");
    addField(g, 0, 0, QStringLiteral("Título:"), m_titulo);
    addField(g, 0, 1, QStringLiteral("Chave:"), m_chave);
    addField(g, 1, 0, QStringLiteral("Nome:"), m_nome);
    addField(g, 1, 1, QStringLiteral("Apelido:"), m_apelido);
    addField(g, 2, 0, QStringLiteral("Nº Contribuinte:"), m_tax);
    addField(g, 2, 1, QStringLiteral("Nº BI:"), m_bi);
    addField(g, 3, 0, QStringLiteral("Profissão:"), m_profissao);
    addField(g, 3, 1, QStringLiteral("Sexo:"), m_sexo);
    addField(g, 4, 0, QStringLiteral("Nacionalidade:"), m_nac);
    addField(g, 4, 1, QStringLiteral("Data Nascimento:"), m_nascimento);
    addField(g, 5, 0, QStringLiteral("Empresa:"), m_empresa);
    addField(g, 5, 1, QStringLiteral("Cargo:"), m_cargo);
    addField(g, 6, 0, QStringLiteral("Departamento:"), m_dep);
    addField(g, 6, 1, QStringLiteral("Nº Empresa:"), m_empresaNo);
    addField(g, 7, 0, QStringLiteral("Carta Condução:"), m_carta);
    addField(g, 7, 1, QStringLiteral("Data Carta:"), m_dataCarta);
    // room for one field of the host, at the end of the right column
    m_extraLabel = new QWidget(this);
    m_extraField = new QWidget(this);
    // An empty QWidget has no height of its own, so the row could collapse to nothing; the slot
    // borrows the height of a line edit.
    m_extraLabel->setMinimumHeight(m_tax->sizeHint().height());
    g->addWidget(m_extraLabel, 8, 2);
    g->addWidget(m_extraField, 8, 3);

    // These use textEdited, which ignores setText(), so filling them from code leaves no change
    // mark.
    for (QLineEdit* e : {m_chave, m_tax, m_bi, m_empresa, m_cargo, m_dep, m_empresaNo, m_carta})
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
    // The names use textChanged, so text set from code is announced too; nameEdited() filters out
    // what happens during a load.
    for (QLineEdit* e : {m_nome, m_apelido})
        connect(e, &QLineEdit::textChanged, this, [this] { nameEdited(); });
    connect(m_titulo, &QComboBox::editTextChanged, this, [this] { nameEdited(); });
    connect(m_profissao, &QComboBox::editTextChanged, this, [this] { markChanged(); });
    for (QComboBox* b : {m_sexo, m_nac})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
    for (QDateEdit* d : {m_nascimento, m_dataCarta})
        connect(d, &QDateEdit::dateChanged, this, [this] { markChanged(); });
}

QString QvPersonBox::TaxNumber() const { return m_tax->text(); }
// Built from the widgets as they stand, so it includes edits that have not been saved.
QString QvPersonBox::ContactName() const { return fields().nomeUnion(); }
QString QvPersonBox::ContactKey() const { return m_chave->text(); }

namespace {
/** The slot's place once the box is laid out at its current size (also before it is first shown, when a
 *  resize does not lay the box out again until it shows). */
QRect placed(const QWidget* box, const QWidget* slot)
{
    // activate() redoes a layout that is out of date, and setGeometry() then applies it to the
    // box's present size. Without these steps a slot could still report the geometry from before
    // the last resize.
    if (QLayout* l = box->layout()) {
        l->activate();
        l->setGeometry(box->rect());
    }
    return slot->geometry();
}
} // namespace

// These getters run the layout on each call and convert the result from pixels to twips. At 96
// dots per inch a pixel is 15 twips, so a slot 200 pixels from the left would be at 3000.
qint32 QvPersonBox::ExtraLabel_Left() const { return qv::PixelsToTwips(placed(this, m_extraLabel).x()); }
qint32 QvPersonBox::ExtraLabel_Top() const { return qv::PixelsToTwips(placed(this, m_extraLabel).y()); }
qint32 QvPersonBox::ExtraLabel_Width() const { return qv::PixelsToTwips(placed(this, m_extraLabel).width()); }
qint32 QvPersonBox::ExtraField_Left() const { return qv::PixelsToTwips(placed(this, m_extraField).x()); }
qint32 QvPersonBox::ExtraField_Top() const { return qv::PixelsToTwips(placed(this, m_extraField).y()); }
qint32 QvPersonBox::ExtraField_Width() const { return qv::PixelsToTwips(placed(this, m_extraField).width()); }

void QvPersonBox::nameEdited()
{
    // A load sets the three parts one after another; passing those on would show the host
    // half-filled names. load() sends one signal itself when all are in place.
    if (loading())
        return;
    Q_EMIT NomeHasChanged(m_nome->text(), m_apelido->text(), m_titulo->currentText());
    markChanged();
}

// Text is taken as typed, without trimming, and no value is checked here.
PersonFields QvPersonBox::fields() const
{
    PersonFields f;
    f.nome = m_nome->text();
    f.apelido = m_apelido->text();
    f.titulo = m_titulo->currentText();
    f.chave = m_chave->text();
    f.noContribuinte = m_tax->text();
    f.noBi = m_bi->text();
    f.profissao = m_profissao->currentText();
    f.empresa = m_empresa->text();
    f.empresaCargo = m_cargo->text();
    f.empresaDep = m_dep->text();
    f.empresaNo = m_empresaNo->text();
    f.cartaConducao = m_carta->text();
    f.sexoId = chosenId(m_sexo);
    f.nacId = chosenId(m_nac);
    f.dnascimento = dateOf(m_nascimento);
    f.dataCartaConducao = dateOf(m_dataCarta);
    return f;
}

// When this is called outside a load, each name part that changes runs nameEdited(), so
// NomeHasChanged can go out up to three times, the first ones with a mix of old and new parts.
void QvPersonBox::setFields(const PersonFields& f)
{
    m_nome->setText(f.nome);
    m_apelido->setText(f.apelido);
    // setEditText() shows the title even when the catalogue has no such entry; choosing by index
    // could not.
    m_titulo->setEditText(f.titulo);
    m_chave->setText(f.chave);
    m_tax->setText(f.noContribuinte);
    m_bi->setText(f.noBi);
    m_profissao->setEditText(f.profissao);
    m_empresa->setText(f.empresa);
    m_cargo->setText(f.empresaCargo);
    m_dep->setText(f.empresaDep);
    m_empresaNo->setText(f.empresaNo);
    m_carta->setText(f.cartaConducao);
    selectId(m_sexo, f.sexoId);
    selectId(m_nac, f.nacId);
    setDate(m_nascimento, f.dnascimento);
    setDate(m_dataCarta, f.dataCartaConducao);
}

void QvPersonBox::fillCatalogues()
{
    if (!db() || db()->State() != 1)
        return;
    QString why;
    // The chain stops at the first list that fails, and the later ones are not filled. The failure
    // is reported but not returned, so load() carries on and still shows the person.
    if (!fillCombo(*db(), m_titulo, PickerSql(ContactPick::Titles), &why)
        || !fillCombo(*db(), m_profissao, PickerSql(ContactPick::Professions), &why)
        || !fillCombo(*db(), m_nac, PickerSql(ContactPick::Nationalities), &why))
        report(QStringLiteral("LoadContact"), why);
}

void QvPersonBox::ResetForNew()
{
    // Runs as a load so that blanking the names does not reach the host as an edit. The id of 0
    // makes the next SaveContact() concern a new contact.
    whileLoading([&] {
        setFields(PersonFields());
        setContactId(0);
    });
}

bool QvPersonBox::load(qint32 id, bool* found)
{
    if (!ready(QStringLiteral("LoadContact")))
        return false;
    // This has to come before setFields(): the nationality can only be selected once its entries
    // exist, and refilling a combo afterwards could disturb the value shown.
    fillCatalogues();
    PersonFields f;
    if (id > 0) {
        QString why;
        const auto read = LoadPerson(*db(), id, &why);
        // An empty result has two meanings. With a message the read failed and the widgets keep
        // their contents; without one the person has no row, so blank fields are shown and *found
        // is not set.
        if (!read && !why.isEmpty()) {
            report(QStringLiteral("LoadContact"), why);
            return false;
        }
        if (read) {
            f = *read;
            *found = true;
        }
    }
    setFields(f);
    // The only name signal of a load, sent once all fields are set. It is also sent for a new
    // contact, with empty names, so the host can drop the previous ones.
    Q_EMIT NomeHasChanged(f.nome, f.apelido, f.titulo);
    return true;
}

qint32 QvPersonBox::SaveContact(const QString& User)
{
    // Cleared at the start, so after a successful save lastError() is empty and does not repeat an
    // earlier failure.
    m_error.clear();
    if (!ready(QStringLiteral("SaveContact"))) {
        m_error = QStringLiteral("A ligação à base de dados não está definida ou está fechada.");
        return 0;
    }
    const SaveResult r = SavePerson(*db(), ContactId(), fields(), User);
    // A failure is both kept for lastError() and reported, and the caller still receives the
    // result code.
    if (r.failed()) {
        m_error = r.message;
        report(QStringLiteral("SaveContact"), r.message);
    }
    return r.code();
}

void QvPersonBox::AfterLoad()
{
    // With this focus reason a line edit does not select its text by itself, as it does when
    // reached with Tab, so selectAll() is called to let typing replace the name.
    m_nome->setFocus(Qt::OtherFocusReason);
    m_nome->selectAll();
}

} // namespace qv::contacts
