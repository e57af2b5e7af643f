// The item editor's three imports: another item's definition ("Importar Defs") or field lists
// ("Importar Campos") from this or another database, and a whole search definition from another database
// ("Importar FND"). A typed connection string opens a read-only connection that ends with the click.
#include "connection.h"
#include "foreigndb.h"
#include "frmtbmenumainitems.h"
#include "menunodes.h"
#include "menurows.h"
#include "modcontrols.h"
#include "prompter.h"
#include "qvvariant.h"
#include "securityui.h"
#include "vbruntime.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <cmath>

namespace qv::workbench {

using namespace qv::menuadmin;

namespace {

const QString Module = QStringLiteral("frmtbMenu_Main_Items");
const QString NotConnected = QStringLiteral("Não foi possível connectar à base de dados pretendida.");

// The controls "Importar Defs" sets, in its order, after the menu, sub-menu and type.
const char* const DefinitionTexts[] = {"descrit", "obs", "ordem", "sql_command", "sql_where", "sql_order"};
// These columns are set after pesquisa_id. Each name is looked up among the text boxes first and
// the check boxes second, so both kinds can stand mixed in this list.
const char* const DefinitionTail[] = {"data_field", "data_inicio", "data_fim", "novo", "abrir", "apagar",
                                      "imprimir", "pesquisa", "class", "find_view", "find_field", "find_field1",
                                      "find_field2", "find_field3", "startup", "has_security"};

} // namespace

// Answering No, or Yes with an empty connection string, leaves *useForeign false and goes on with
// the desktop's own database. A string that was typed but cannot be opened ends the import with a
// message. *listId is written just before the true return, so a caller must not use it after
// false.
bool FrmTbMenuMainItems::startItemImport(qv::db::Connection& foreign, bool* useForeign, qint32* listId)
{
    *useForeign = false;
    if (qv::MsgBox(QStringLiteral("Pretende importar de outra Base de Dados?"), qv::Mb::YesNo | qv::Mb::Question)
        == qv::Mb::Yes) {
        const QString text = qv::prompter().InputBox(QStringLiteral("Digite a ConnectionString:"), windowTitle());
        if (!text.isEmpty()) {
            if (!OpenForeign(foreign, text)) {
                qv::MsgBox(NotConnected, qv::Mb::Information);
                return false;
            }
            *useForeign = true;
        }
    }
    const QString answer = qv::prompter().InputBox(QStringLiteral("Digite o LIST ID:"), windowTitle());
    // An empty answer and one that is not numeric both end the import without a message.
    if (answer.isEmpty() || !qv::IsNumeric(answer))
        return false;
    // A number that is no whole 32-bit id is no list's id: nothing is found.
    const double wanted = qv::ToDouble(answer);
    // The range is tested on the double before the cast, because converting a double that does not
    // fit a qint32 is undefined in C++. 12 passes; 12.5 fails the floor comparison and 3000000000
    // fails the upper bound.
    if (wanted != std::floor(wanted) || wanted < -2147483648.0 || wanted > 2147483647.0)
        return false;
    *listId = qint32(wanted);
    return true;
}

// ReadItemRow returning true with found false means that no item has this id: the controls then
// keep what they show. A failed read is reported for the desktop's database and passed over in
// silence for a foreign one.
void FrmTbMenuMainItems::Command4_Click()
{
    qv::db::Connection foreign;
    bool useForeign = false;
    qint32 listId = 0;
    if (!startItemImport(foreign, &useForeign, &listId))
        return;
    QVariantMap row;
    bool found = false;
    modErrors::RtError err;
    if (!ReadItemRow(useForeign ? foreign : m_c, listId, &row, &found, &err)) {
        if (!useForeign)
            security::Report(Module, QStringLiteral("Command4_Click"), err);
        return;
    }
    if (found)
        importDefinition(row, useForeign);
}

// The order of the steps matters: the menu decides which sub-menus are listed, so it is set before
// sub_id. A column that the source row does not have leaves its control as it is, while a column
// holding Null is still handed to the control. The names can be written in lower case here because
// ReadRow lower-cases the row's keys.
void FrmTbMenuMainItems::importDefinition(const QVariantMap& row, bool foreign)
{
    const QString procedure = QStringLiteral("Command4_Click");
    auto has = [&](const char* column) { return row.contains(QLatin1String(column)); };
    auto value = [&](const char* column) { return row.value(QLatin1String(column)); };
    if (has("menu_id")) {
        {
            // With the combo's signals blocked, no slot connected to its change runs here. The
            // sub-menus are filled by the explicit fillSubs call below, whose result can stop the
            // import.
            const QSignalBlocker block(m_menu);
            modControls::LoadControl(m_menu, value("menu_id"), 0);
        }
        if (m_menu->currentIndex() < 0)
            m_sub->clear();
        else if (!fillSubs(procedure))
            return;
    }
    if (has("sub_id"))
        modControls::LoadControl(m_sub, value("sub_id"), 0);
    if (has("task")) {
        const QVariant task = value("task");
        // An empty or Null type gives index -1, which clears the choice further down. A type with
        // text that the list lacks also gives -1, so the next test looks at the value again to
        // tell the two apart. From a foreign database such a type leaves the present choice
        // standing.
        const int index = qv::IsEmptyOrNull(task) ? -1 : m_task->findText(task.toString());
        if (!qv::IsEmptyOrNull(task) && index < 0) {
            if (!foreign) {
                security::Report(Module, procedure, {modErrors::ErrInvalidProcedureCall,
                                                     QStringLiteral("O tipo \"%1\" não existe na lista.").arg(task.toString())});
                return;
            }
        } else {
            m_task->setCurrentIndex(index);
        }
    }
    for (const char* column : DefinitionTexts)
        if (has(column))
            modControls::LoadControl(m_boxes.value(QLatin1String(column)), value(column), 0);
    // Another search chosen refills the table list, as when the administrator picks one.
    if (has("pesquisa_id"))
        modControls::LoadControl(m_pesquisa, value("pesquisa_id"), 0);
    for (const char* column : DefinitionTail) {
        if (!has(column))
            continue;
        // QHash::value returns a null pointer for a column without a text box, and that sends the
        // lookup on to the check boxes.
        QObject* control = m_boxes.value(QLatin1String(column));
        if (!control)
            control = m_checks.value(QLatin1String(column));
        modControls::LoadControl(control, value(column), 0);
    }
}

// Reads the field names in the first pass and the order names in the second, both with the same
// LIST ID, and adds them below the entries already listed. Nothing is written to the database
// here.
void FrmTbMenuMainItems::Command3_Click()
{
    qv::db::Connection foreign;
    bool useForeign = false;
    qint32 listId = 0;
    if (!startItemImport(foreign, &useForeign, &listId))
        return;
    qv::db::Connection& source = useForeign ? foreign : m_c;
    for (int n : {1, 2}) {
        QStringList names;
        modErrors::RtError err;
        const QString table = n == 1 ? QStringLiteral("tbMenu_Main_Items_Fields") : QStringLiteral("tbMenu_Main_Items_Fields_Order");
        // What was read before a failure stays in the list.
        const bool read = ReadFieldNames(source, table, listId, &names, &err);
        List(n)->addItems(names);
        // A failure on the desktop's database is reported and ends the import. On a foreign one
        // the loop goes on, so the order names are still tried after the field names failed.
        if (!read && !useForeign) {
            security::Report(Module, QStringLiteral("Command3_Click"), err);
            return;
        }
    }
}

// Every way out before CopySearch leaves this database unwritten: an empty answer, a failed
// connection, a name not found or a refused overwrite. The local check goes by the id found in the
// foreign database, not by the typed name.
void FrmTbMenuMainItems::Command5_Click()
{
    const QString procedure = QStringLiteral("Command5_Click");
    const QString text = qv::prompter().InputBox(QStringLiteral("Digite a ConnectionString:"), windowTitle());
    if (text.isEmpty())
        return;
    qv::db::Connection foreign;
    if (!OpenForeign(foreign, text)) {
        qv::MsgBox(NotConnected, qv::Mb::Information);
        return;
    }
    // The search now chosen in the form is offered as the default name; without a choice the box
    // starts empty.
    const QString proposed = m_pesquisa->currentIndex() >= 0 ? m_pesquisa->currentText() : QString();
    const QString key = qv::prompter().InputBox(QStringLiteral("Digite o Nome de Registo:"), QString(), proposed);
    if (key.isEmpty())
        return;
    const qint64 id = FindForeignSearch(foreign, key);
    if (id == 0)
        return;
    bool exists = false;
    modErrors::RtError err;
    if (!LocalSearchExists(m_c, id, &exists, &err)) {
        security::Report(Module, procedure, err);
        return;
    }
    // The question appears just when the id exists here already, and an answer other than Yes ends
    // the import.
    if (exists
        && qv::MsgBox(QStringLiteral("A pesquisa que pretende importar já existe, quer sobrepor a pesquisa importada?"),
                      qv::Mb::YesNo | qv::Mb::Question)
            != qv::Mb::Yes)
        return;
    if (!CopySearch(m_c, foreign, id, &err)) {
        security::Report(Module, procedure, err);
        return;
    }
    // The foreign connection has no use after the copy, so it is closed before the message box
    // waits for the user.
    foreign.Close();
    qv::MsgBox(QStringLiteral("Importação efectuada com sucesso."), qv::Mb::Information);
    if (m_pesquisa->currentIndex() < 0)
        return;
    // The chosen id is taken before the list is filled again and set once more afterwards, so the
    // form keeps its search while the list takes in what the copy changed.
    const QVariant chosen = security::ChosenId(m_pesquisa);
    if (!security::FillCombo(m_c, m_pesquisa, PickerSql::Searches(), {},
                             QStringLiteral("chave"), QStringLiteral("pesquisa_id"), &err)) {
        security::Report(Module, procedure, err);
        return;
    }
    modControls::LoadControl(m_pesquisa, chosen, 0);
}

} // namespace qv::workbench
