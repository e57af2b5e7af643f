/*
 * Builds editors for a hospital, a print template and an authorised user, all on the same cycle. A
 * registered factory creates the window, the opener gives it a key, Form_Load reads the row if
 * that key is not 0, and OK saves, refills the console's list and closes. Reading goes through the
 * local readRow, which reports failures itself, so a loader only has to test for null. A failed
 * save is reported and leaves the window open with the input in place.
 */
#include "recordeditors.h"
#include "settingskey.h"
#include "backroomforms.h"
#include "console.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordcatalogues.h"
#include "tablerows.h"
#include "values.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

namespace {
// No formatting is attached, so the box's text is itself the value to save.
QLineEdit* box(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

/** OK (Command2) and Cancel (Command1) on one row. */
void buttons(QDialog* d, QGridLayout* g, int row, const QString& ok, const QString& cancel, const std::function<void()>& save)
{
    auto* okButton = new QPushButton(ok, d);
    okButton->setObjectName(QStringLiteral("Command2"));
    auto* cancelButton = new QPushButton(cancel, d);
    cancelButton->setObjectName(QStringLiteral("Command1"));
    // Columns 2 and 3 put the buttons at the right end of the four-column grids used by these
    // forms.
    g->addWidget(okButton, row, 2);
    g->addWidget(cancelButton, row, 3);
    // The dialog is the connection's context object, so the stored callback, which captures the
    // dialog, goes away with it.
    QObject::connect(okButton, &QPushButton::clicked, d, save);
    // Cancel goes straight to close() and calls no method of the editor.
    QObject::connect(cancelButton, &QPushButton::clicked, d, &QDialog::close);
}

// The recordset must stand on a row; readRow sees to that by returning nullptr at the end of the
// data.
QString text(const qv::db::RecordsetPtr& rs, const QString& f)
{
    return modData::ValueText(rs->Value(f));
}

/** Reads one row by key; reports a failure; nullptr when none. */
qv::db::RecordsetPtr readRow(QWidget* editor, const QString& table, const QString& key, qint32 id)
{
    qv::db::Connection& c = Data::SqlServer();
    qv::db::RecordsetPtr rs = ReadRow(c, table, key, id);
    // A null recordset means the read failed and is reported under the editor's object name and
    // title.
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), editor->objectName(), QStringLiteral("Form_Load"), editor->windowTitle());
        return nullptr;
    }
    // A missing row is not reported, and callers see the same nullptr as after a failure.
    return rs->EOF_() ? nullptr : rs;
}
} // namespace

// ------------------------------------------------------------------ frmHospital

frmHospital::frmHospital(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmHospital"));
    setWindowTitle(QStringLiteral("Hospital"));
    // The order is a contract: box i is loaded from HospitalColumns().at(i), and SaveHospital gets
    // the values by position. A new name in the middle shifts the indices used in the layout below
    // as well.
    const QStringList names{QStringLiteral("FXCode"),       QStringLiteral("FXNome"),       QStringLiteral("FXMorada"),
                            QStringLiteral("FXCode_Postal"), QStringLiteral("FXLocalidade"), QStringLiteral("FXTelefone1"),
                            QStringLiteral("FXTelefone2"),  QStringLiteral("FXFax")};
    for (const QString& n : names)
        m_fields << box(this, n);
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Código:"), m_fields[0]);
    AddField(g, 1, QStringLiteral("Nome:"), m_fields[1], 3);
    AddField(g, 2, QStringLiteral("Morada:"), m_fields[2], 3);
    AddField(g, 3, QStringLiteral("Cod. Postal:"), m_fields[3]);
    // The locality shares row 3 with the postal code, so its label and box are placed by hand in
    // columns 2 and 3.
    g->addWidget(new QLabel(QStringLiteral("Localidade:")), 3, 2);
    g->addWidget(m_fields[4], 3, 3);
    AddField(g, 4, QStringLiteral("Telefone 1:"), m_fields[5]);
    AddField(g, 5, QStringLiteral("Telefone 2:"), m_fields[6]);
    AddField(g, 6, QStringLiteral("Fax:"), m_fields[7]);
    buttons(this, g, 7, QStringLiteral("&OK"), QStringLiteral("&Cancelar"), [this] { Command2_Click(); });
}

// A new hospital keeps the empty boxes from the constructor.
void frmHospital::Form_Load()
{
    if (m_id == 0)
        return;
    const qv::db::RecordsetPtr rs = readRow(this, QStringLiteral("tbPlano_Saude_Hospitais"), QStringLiteral("hospital_id"), m_id);
    // With rs null the loop never starts and the boxes stay empty. at(i) needs a column for each
    // of the eight boxes, so the two lists have to grow together.
    for (int i = 0; rs && i < m_fields.size(); ++i)
        m_fields[i]->setText(text(rs, HospitalColumns().at(i)));
}

void frmHospital::Command2_Click()
{
    QStringList values;
    // as_const stops the range loop from detaching, and so copying, the shared list.
    for (QLineEdit* e : std::as_const(m_fields))
        values << e->text();
    const Outcome o = SaveHospital(Data::SqlServer(), m_id, values);
    if (!TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), windowTitle()))
        return;
    // Set before the refill, which uses it as the key of the row just saved.
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_saude_hospitais"), QStringLiteral("Fill_Opcoes"), 0, m_id);
    close();
}

// ------------------------------------------------------------------ frmTemplatesClientes

frmTemplatesClientes::frmTemplatesClientes(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmTemplatesClientes"));
    setWindowTitle(QStringLiteral("Modelos de Impressão (Templates)"));
    m_descrit = box(this, QStringLiteral("FXDescrit"));
    m_path = box(this, QStringLiteral("FXPath"));
    auto* browse = new QPushButton(QStringLiteral("Procurar"), this);
    browse->setObjectName(QStringLiteral("Command3"));
    connect(browse, &QPushButton::clicked, this, [this] { Command3_Click(); });
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Descrição:"), m_descrit, 3);
    AddField(g, 1, QStringLiteral("Caminho:"), m_path, 2);
    g->addWidget(browse, 1, 3);
    buttons(this, g, 2, QStringLiteral("OK"), QStringLiteral("Cancelar"), [this] { Command2_Click(); });
}

// m_table says which template table the window works on, so it must be set before loading. It is
// tested first because a table name goes into the query's text and can't be bound like a value.
void frmTemplatesClientes::Form_Load()
{
    if (m_id == 0 || !IsTemplateTable(m_table))
        return;
    const qv::db::RecordsetPtr rs = readRow(this, m_table, QStringLiteral("template_id"), m_id);
    if (!rs)
        return;
    m_descrit->setText(text(rs, QStringLiteral("descrit")));
    m_path->setText(text(rs, QStringLiteral("path")));
}

// The file dialog opens in the folder stored under "Templates" in the settings. The chosen path
// only goes into the box; nothing is stored until OK.
void frmTemplatesClientes::Command3_Click()
{
    const QVariant start = modRegistry::ObterValorString(qv::SettingsKey({QStringLiteral("Curanda")}), QStringLiteral("Templates"));
    const QString dir = qv::TextOrEmpty(start);
    const QString file = qv::prompter().OpenFile(QStringLiteral("Template para Aviso de Recibos"), dir,
                                                 QStringLiteral("Template de Impressão|*.doc"));
    // An empty name means the dialog was cancelled, and the path already in the box is kept.
    if (!file.isEmpty())
        m_path->setText(file);
}

void frmTemplatesClientes::Command2_Click()
{
    // The returned id is not kept, since the refill below selects no row and the window then
    // closes.
    const Outcome o = SaveTemplate(Data::SqlServer(), m_table, m_id, m_descrit->text(), m_path->text());
    if (!TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), windowTitle()))
        return;
    // The node to refill follows from the table: the documents' table has its own node, and any
    // other value leads to the receipts' node.
    const QString node = m_table == QLatin1String("tbDocumentos_Templates") ? QStringLiteral("t_templates_documentos")
                                                                          : QStringLiteral("t_templates_recibos");
    RefillConsole(m_main, node, QStringLiteral("Fill_Opcoes"), 0, 0); // rebuilt with no row selected
    close();
}

// ------------------------------------------------------------------ frmValidadores

frmValidadores::frmValidadores(QWidget* parent) : CatalogueEditor(parent)
{
    setObjectName(QStringLiteral("frmValidadores"));
    setWindowTitle(QStringLiteral("Utilizadores Autorizados"));
    m_contacto = new QComboBox(this);
    m_contacto->setObjectName(QStringLiteral("FXContacto_ID"));
    m_level = new QComboBox(this);
    m_level->setObjectName(QStringLiteral("FXLevel_ID"));
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Utilizadores Autorizados")), 0, 0, 1, 4);
    AddField(g, 1, QStringLiteral("Utilizador:"), m_contacto, 3);
    AddField(g, 2, QStringLiteral("Nível:"), m_level, 3);
    buttons(this, g, 3, QStringLiteral("&OK"), QStringLiteral("&Cancelar"), [this] { Command2_Click(); });
}

// Both lists are filled before the test of m_id, because a new entry needs them too, and before
// the row is read, because a stored id can only be selected if it is listed.
void frmValidadores::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    modControlFill::ControlFill(c, m_level, OrderedRowsSql(QStringLiteral("tbValidadores_Levels"), QStringLiteral("level_id")), QStringLiteral("descrit"),
                                QStringLiteral("level_id"));
    modControlFill::ControlFill(c, m_contacto,
                                UsersWithContactSql(QStringLiteral("nome_union")),
                                QStringLiteral("nome_union"), QStringLiteral("contacto_id"));
    // Clears a selection made by the filling, so a new entry starts with nothing chosen and the
    // user has to pick both values.
    m_level->setCurrentIndex(-1);
    m_contacto->setCurrentIndex(-1);
    if (m_id == 0)
        return;
    const qv::db::RecordsetPtr rs = readRow(this, QStringLiteral("tbValidadores"), QStringLiteral("validador_id"), m_id);
    if (!rs)
        return;
    modControls::LoadControl(m_contacto, rs->Value(QStringLiteral("contacto_id")), 0);
    modControls::LoadControl(m_level, rs->Value(QStringLiteral("level_id")), 0);
    // The user of a stored entry is fixed and only the level can change. The disabled combo keeps
    // its selection, so Command2_Click still reads it. An entry with no user stays open for
    // choosing one.
    if (!qv::IsEmptyOrNull(rs->Value(QStringLiteral("contacto_id")))) {
        m_contacto->setEnabled(false);
        modControls::SetButtonFace(m_contacto, true);
    }
}

void frmValidadores::Command2_Click()
{
    // No selection is sent as an invalid QVariant, not as id 0; the same goes for the level.
    const QVariant contacto = m_contacto->currentIndex() < 0 ? QVariant() : m_contacto->currentData(modControls::ItemDataRole);
    const QVariant level = m_level->currentIndex() < 0 ? QVariant() : m_level->currentData(modControls::ItemDataRole);
    // The session's current user is handed over with the new values, so the save knows who is
    // making the change.
    const Outcome o = SaveValidator(Data::SqlServer(), qv::console::BackroomSession::instance().CurrentUser, m_id, contacto, level);
    if (!o.done()) {
        qv::TellOutcome(o, objectName(), QStringLiteral("Command2_Click"), QString(), this);
        return;
    }
    // Needed before the refill, so that the console gets the key of an entry just added.
    m_id = qint32(o.id);
    RefillConsole(m_main, QStringLiteral("t_validadores"), QStringLiteral("Fill_Opcoes"), 0, m_id);
    close();
}

// The names match the object names set in the constructors, which are also the names used when an
// outcome is reported.
void RegisterRecordForms()
{
    using qv::backroom::BackroomForms;
    BackroomForms::Register(QStringLiteral("frmHospital"), [] { return new frmHospital; });
    BackroomForms::Register(QStringLiteral("frmTemplatesClientes"), [] { return new frmTemplatesClientes; });
    BackroomForms::Register(QStringLiteral("frmValidadores"), [] { return new frmValidadores; });
}

} // namespace qv::catalogs
