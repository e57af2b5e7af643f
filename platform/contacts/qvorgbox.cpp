/*
 * Edits the identity of an institution, moving its values between the widgets and an
 * InstitutionFields. A load fills the two combos, reads the record and hands it to setFields(); a
 * save collects the widgets through fields() and passes the result to SaveInstitution(). Failures
 * of both go through fail(), which keeps the text for lastError() and raises Error.
 */
#include "qvorgbox.h"
#include "boxwidgets.h"
#include "contactrows.h"
#include <QIntValidator>

namespace qv::contacts {

using namespace ui;

QvOrgBox::QvOrgBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvOrgBox1"));
    auto* g = new QGridLayout(this);
    g->setContentsMargins(0, 0, 0, 0);
    m_nome = lineEdit(this, "FXNome", 150);
    m_chave = lineEdit(this, "FXChave", 50);
    m_tax = lineEdit(this, "FXNo_Contribuinte", 20);
    m_cae = lineEdit(this, "FXCae", 20);
    m_empregados = lineEdit(this, "FXNo_Empregados", 9);
    // Nine digits at most, so the largest entry, 999999999, also fits a signed 32-bit integer. The
    // line edit owns the validator and deletes it.
    m_empregados->setValidator(new QIntValidator(0, 999999999, m_empregados));
    m_capital = lineEdit(this, "FXCapital", 20);
    m_volume = lineEdit(this, "FXVolume_Negocios", 20);
    m_area = combo(this, "FXArea_Negocio_ID");
    m_tipo = combo(this, "FXTipo_Sociedade_ID");
    g->addWidget(new QLabel(QStringLiteral("Nome:"), this), 0, 0);
    g->addWidget(m_nome, 0, 1, 1, 3);
    addField(g, 1, 0, QStringLiteral("Chave:"), m_chave);
    addField(g, 1, 1, QStringLiteral("Nº Contribuinte:"), m_tax);
    addField(g, 2, 0, QStringLiteral("Tipo de Sociedade:"), m_tipo);
    addField(g, 2, 1, QStringLiteral("Área de Negócio:"), m_area);
    addField(g, 3, 0, QStringLiteral("CAE:"), m_cae);
    addField(g, 3, 1, QStringLiteral("Nº Empregados:"), m_empregados);
    addField(g, 4, 0, QStringLiteral("Capital Social:"), m_capital);
    addField(g, 4, 1, QStringLiteral("Volume de Negócios:"), m_volume);
    g->setRowStretch(5, 1);

    // textChanged also fires when code sets the text, hence the loading() test; without it,
    // filling the box would look like typing by the user.
    connect(m_nome, &QLineEdit::textChanged, this, [this] {
        if (loading())
            return;
        Q_EMIT NomeHasChanged(m_nome->text());
        markChanged();
    });
    // textEdited fires for the user's typing and not for setText(), so these fields need no
    // loading() test.
    for (QLineEdit* e : {m_chave, m_tax, m_cae, m_empregados, m_capital, m_volume})
        connect(e, &QLineEdit::textEdited, this, [this] { markChanged(); });
    for (QComboBox* b : {m_area, m_tipo})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { markChanged(); });
}

QString QvOrgBox::TaxNumber() const { return m_tax->text(); }
QString QvOrgBox::ContactName() const { return m_nome->text().trimmed(); }
QString QvOrgBox::ContactKey() const { return m_chave->text(); }

InstitutionFields QvOrgBox::fields(bool* ok) const
{
    InstitutionFields f;
    f.nome = m_nome->text();
    f.chave = m_chave->text();
    f.noContribuinte = m_tax->text();
    f.cae = m_cae->text();
    const QString n = m_empregados->text().trimmed();
    // Empty and zero stay different: a blank field gives a null value, while "0" gives the number
    // 0.
    f.noEmpregados = n.isEmpty() ? QVariant() : QVariant(n.toLongLong());
    f.areaNegocioId = chosenId(m_area);
    f.tipoSociedadeId = chosenId(m_tipo);
    // Each money field has its own flag, so a valid turnover cannot hide an invalid capital. The
    // other values are filled in even when *ok ends up false.
    bool capOk = true, volOk = true;
    f.capital = moneyOf(m_capital, &capOk);
    f.volumeNegocios = moneyOf(m_volume, &volOk);
    if (ok)
        *ok = capOk && volOk;
    return f;
}

void QvOrgBox::setFields(const InstitutionFields& f)
{
    m_nome->setText(f.nome);
    m_chave->setText(f.chave);
    m_tax->setText(f.noContribuinte);
    m_cae->setText(f.cae);
    // A null count is shown as a blank field, the reverse of what fields() does with one.
    m_empregados->setText(f.noEmpregados.isNull() || !f.noEmpregados.isValid() ? QString() : f.noEmpregados.toString());
    m_capital->setText(moneyText(f.capital));
    m_volume->setText(moneyText(f.volumeNegocios));
    selectId(m_area, f.areaNegocioId);
    selectId(m_tipo, f.tipoSociedadeId);
}

void QvOrgBox::fail(int number, const QString& message)
{
    // The text is stored before the signal goes out, so a slot connected to Error already finds it
    // in lastError().
    m_error = message;
    Q_EMIT Error(number, message);
}

void QvOrgBox::ResetForNew()
{
    // Default-made fields blank every widget. Under whileLoading() the name handler stays quiet,
    // so the host gets no NomeHasChanged from a reset.
    whileLoading([&] {
        setFields(InstitutionFields());
        setContactId(0);
    });
}

bool QvOrgBox::load(qint32 id, bool* found)
{
    // An open connection is required even for id 0, because the combos are filled from the
    // database for a new contact too.
    if (!db() || db()->State() != 1) {
        fail(qv::db::ErrClosed, QStringLiteral("A ligação à base de dados não está definida ou está fechada."));
        return false;
    }
    QString why;
    // The combos are filled before setFields() runs, since selectId() can only choose among
    // entries that are already there. If the first fill fails, the second is not tried.
    if (!fillCombo(*db(), m_area, PickerSql(ContactPick::BusinessAreas), &why)
        || !fillCombo(*db(), m_tipo, PickerSql(ContactPick::CompanyTypes), &why)) {
        fail(1, why);
        return false;
    }
    InstitutionFields f;
    if (id > 0) {
        const auto read = LoadInstitution(*db(), id, &why);
        // No record together with an empty message means that the institution has no row: the load
        // goes on with blank fields and *found is left alone. Only a message makes it a failure.
        if (!read && !why.isEmpty()) {
            fail(1, why);
            return false;
        }
        if (read) {
            f = *read;
            *found = true;
        }
    }
    setFields(f);
    // Sent by hand, because the textChanged handler is silent while a load is running.
    Q_EMIT NomeHasChanged(f.nome);
    return true;
}

qint32 QvOrgBox::SaveContact(const QString& User)
{
    m_error.clear();
    if (!db() || db()->State() != 1) {
        fail(qv::db::ErrClosed, QStringLiteral("A ligação à base de dados não está definida ou está fechada."));
        return 0;
    }
    bool ok = true;
    const InstitutionFields f = fields(&ok);
    // A money field that cannot be read stops the save here, before anything is written.
    if (!ok) {
        fail(13, QStringLiteral("O capital social e o volume de negócios têm de ser valores numéricos."));
        return 0;
    }
    const SaveResult r = SaveInstitution(*db(), ContactId(), f, User);
    // The error is raised first and the code returned afterwards, so the host's Error slot runs
    // before SaveContact() returns.
    if (r.failed())
        fail(r.errorNumber, r.message);
    return r.code();
}

} // namespace qv::contacts
