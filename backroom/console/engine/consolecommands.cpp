// The generic lookup editor's four commands of "Opções": "&Novo", "&Abrir", "&Remover", "Predefinido".
#include "console.h"
#include "lookupeditor.h"
#include "modcheckpermissions.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "vbruntime.h"
#include <QScopeGuard>

namespace qv::console {

namespace {
// These names label each command's failures in report, also when a helper such as selectedId or
// refuseProtected does the reporting.
const QString Novo_ = QStringLiteral("mnOpcoesNovo_Click");
const QString Alterar_ = QStringLiteral("mnOpcoesAlterar_Click");
const QString Apagar_ = QStringLiteral("mnOpcoesApagar_Click");
const QString Predef_ = QStringLiteral("mnOpcoesPredef_Click");
const QString Protected = QStringLiteral("Não é possível alterar, porque é um objecto protegido pelo sistema.");

/** A value as the list shows it: its decimal point turned back into a comma, "  " for Null. */
QString listedValue(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : modData::ValueText(v);
}

/** The value column's answer: typed, or (when empty) the listed text; a number or Null. */
std::optional<QVariant> valueAnswer(const QString& typed, const QString& listed)
{
    // An empty optional means that the text is not a number, and the caller then stops. An
    // optional holding a Null variant is a valid answer and is written as Null.
    const QString answer = typed.isEmpty() ? listed : typed;
    return LookupEditor::ParseNumber(answer);
}
} // namespace

// Gives the current row and the id taken from its key: "#42" loses its first character and becomes
// 42. On false the reason has already been reported, so callers simply return and must not use
// *id.
bool Console::selectedId(int* row, qint64* id, const QString& procedure)
{
    *row = m_list.CurrentRow();
    if (*row < 0) {
        report(procedure, QStringLiteral("Não há nenhum registo seleccionado na lista."));
        return false;
    }
    bool ok = false;
    *id = m_list.Row(*row).key.mid(1).toLongLong(&ok);
    if (!ok) {
        report(procedure, QStringLiteral("A chave \"%1\" não é um número.").arg(m_list.Row(*row).key));
        return false;
    }
    return true;
}

// An id of 0 asks the form for a new record, as Novo does; Alterar passes the selected row's id.
void Console::openEditor(const DedicatedEditor& e, qint64 id, const QString& procedure)
{
    FormProperties props{{e.mainProperty, QVariant::fromValue<QObject*>(m_view.FormObject())}};
    if (e.tableProperty)
        props.append({QByteArrayLiteral("strTable"), m_def.TableName});
    // OpenForm sets the properties in list order, so the form knows its table before the id
    // arrives.
    props.append({e.idProperty, id});
    QString error;
    if (!m_view.OpenForm(e.form, props, true, &error))
        report(procedure, error);
}

void Console::Novo()
{
    // Each command shows or reports its own failures; they leave the connection's error list with it, so the
    // next reconnect check sees only a link that is really lost.
    const auto reported = qScopeGuard([this] { m_c.ClearErrors(); });
    const QString key = m_view.SelectedTreeKey();
    // Tested before described(), so a catalogue with its own editor opens it whatever m_def holds.
    if (const DedicatedEditor* e = FindDedicatedEditor(key)) {
        openEditor(*e, 0, Novo_);
        return;
    }
    if (!m_def.described())
        return; // nothing described (a list of the owner's own menu): the generic entries do nothing
    const QString desc = qv::prompter().InputBox(QStringLiteral("Criar um novo valor:"), QStringLiteral("Criar Novo"), QString());
    // An empty description ends the command before anything is written.
    if (desc.isEmpty())
        return;
    QVariant value;
    if (!m_def.ValueField.isEmpty()) {
        const QString typed = qv::prompter().InputBox(QStringLiteral("Digite o valor para o campo '") + m_def.ValueField + QStringLiteral("':"),
                                                      QStringLiteral("Alteração de Valor"), QStringLiteral("0"));
        QString listed;
        // An empty answer takes the value shown in the current row's column 2, so a current row is
        // needed only in this case. With "15,00" listed there, the new record is given 15.
        if (typed.isEmpty()) {
            if (m_list.CurrentRow() < 0) {
                report(Novo_, QStringLiteral("Não há nenhum registo seleccionado na lista."));
                return;
            }
            listed = m_list.Cell(m_list.CurrentRow(), 2);
        }
        const std::optional<QVariant> v = valueAnswer(typed, listed);
        if (!v) {
            qv::MsgBox(MsgNotANumber, qv::Mb::Information);
            return;
        }
        value = *v;
    }
    const Outcome r = LookupEditor(m_c, m_def).Insert(desc, value);
    // A refusal is an answer for the user and appears as a message; any other failure goes to
    // report.
    if (r.refused()) {
        qv::MsgBox(r.message, qv::Mb::Information);
        return;
    }
    if (!r.done()) {
        report(Novo_, r.message);
        return;
    }
    // Without an id neither the row key nor the tree key can be built, so the list stays as it is.
    if (r.id == 0)
        return;
    const QString id = QString::number(r.id);
    ListRow row{QLatin1Char('#') + id, id, 3, {desc}};
    if (!m_def.ValueField.isEmpty())
        row.subItems << listedValue(value);
    // Sorting by the description is switched on before the row goes in, and the index that AddRow
    // returns is the one then selected and scrolled to.
    m_list.SetSortKey(1);
    m_list.SetSorted(true);
    const int at = m_list.AddRow(row);
    m_list.SetCurrentRow(at);
    m_view.ShowRow(at);
    // Only a table with a TreeKey shows its rows as tree nodes as well. The key has the form that
    // FillOpcoes uses, so a later change or removal finds the node.
    if (!m_def.TreeKey.isEmpty())
        m_tree.AddNode(m_def.TreeKey, m_def.TreeKey + QLatin1Char('#') + id, desc, 2);
}

// Tries three ways in turn: the catalogue's own editor, the document counters, then the generic
// questions of alterarGeneric.
void Console::Alterar()
{
    const auto reported = qScopeGuard([this] { m_c.ClearErrors(); });
    if (m_list.Count() == 0)
        return;
    const QString key = m_view.SelectedTreeKey();
    int row = -1;
    qint64 id = 0;
    if (const DedicatedEditor* e = FindDedicatedEditor(key)) {
        if (selectedId(&row, &id, Alterar_))
            openEditor(*e, id, Alterar_);
        return;
    }
    // Counters are identified by the row's text and not by a numeric key, so selectedId is not
    // used for them.
    if (key == QLatin1String("t_contadores_docs")) {
        row = m_list.CurrentRow();
        if (row < 0) {
            report(Alterar_, QStringLiteral("Não há nenhum registo seleccionado na lista."));
            return;
        }
        counterChange(row);
        return;
    }
    if (!m_def.described())
        return;
    if (selectedId(&row, &id, Alterar_))
        alterarGeneric(row);
}

// Changes one document counter, found by its name. The listed value serves both as the suggested
// answer and as the base for the lower limit.
void Console::counterChange(int row)
{
    const QString name = m_list.Row(row).text;
    const QString listed = m_list.Cell(row, 1);
    const QString answer = qv::prompter().InputBox(QStringLiteral("Pretende alterar o valor:"), QStringLiteral("Alteração de Valor"), listed);
    if (!qv::IsNumeric(answer))
        return; // not a number (an empty answer included): nothing happens
    if (!qv::IsNumeric(listed.trimmed())) {
        report(Alterar_, QStringLiteral("O valor actual do contador \"%1\" não é um número.").arg(name));
        return;
    }
    // Both numbers are rounded in the same way before they are compared, so fractions cannot slip
    // past the limit below.
    const qint64 current = qv::ToLongHalfEven(qv::ToDouble(listed.trimmed()));
    const qint64 wanted = qv::ToLongHalfEven(qv::ToDouble(answer));
    // The new value may be at most one below the current one: from 10, an answer of 9 is accepted
    // and 8 is refused.
    if (wanted < current - 1) {
        qv::MsgBox(QStringLiteral("Não pode definir um valor inferior 1 unidade para o contador."), qv::Mb::Information);
        return;
    }
    const Outcome r = LookupEditor::SetCounter(m_c, name, wanted);
    if (!r.done()) {
        report(Alterar_, r.message);
        return;
    }
    // The list is filled again from the database, which can move rows, so the counter is looked up
    // by name to restore the selection.
    RunFiller(QStringLiteral("Fill_Contadores_Docs"), 0);
    const int again = m_list.FindText(name);
    if (again >= 0) {
        m_list.SetCurrentRow(again);
        m_view.ShowRow(again);
    }
}

// Asks every question first, writes once and touches the list only after the write succeeded. The
// row must have passed selectedId, because the key is parsed here without a check.
void Console::alterarGeneric(int row)
{
    const qint64 id = m_list.Row(row).key.mid(1).toLongLong();
    LookupEditor editor(m_c, m_def);
    // Checked before the first question, so nobody types a change that the system protection would
    // reject.
    if (refuseProtected(editor, id, Alterar_, Protected))
        return;
    const QString desc = qv::prompter().InputBox(QStringLiteral("Pretende alterar o valor:"), QStringLiteral("Alteração de Valor"),
                                                 m_list.Cell(row, 1));
    if (desc.isEmpty())
        return;
    QVariant value;
    if (!m_def.ValueField.isEmpty()) {
        const QString listed = m_list.Cell(row, 2);
        const QString typed = qv::prompter().InputBox(QStringLiteral("Digite o valor para o campo '") + m_def.ValueField + QStringLiteral("':"),
                                                      QStringLiteral("Alteração de Valor"), listed);
        // A Null value is listed as two spaces; trimming turns that into an empty text before it
        // is used as the fallback.
        const std::optional<QVariant> v = valueAnswer(typed, listed.trimmed());
        if (!v) {
            qv::MsgBox(MsgNotANumber, qv::Mb::Information);
            return;
        }
        value = *v;
    }
    // Three states matter: no value means that the question was not asked for this table, while
    // true and false are the user's own answers.
    std::optional<bool> needCausa;
    if (m_view.SelectedTreeKey() == QLatin1String("t_associados_situacoes_laborais")) {
        // Asked before writing, so the change and the answer are written together.
        needCausa = qv::MsgBox(QStringLiteral("Esta situação laboral precisa de ter justificada uma causa associada?"),
                               qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Situação Laboral"))
            == qv::Mb::Yes;
    }
    const Outcome r = editor.Update(id, desc, value, needCausa);
    if (!r.done()) {
        report(Alterar_, r.message);
        return;
    }
    // The row and its tree node are patched in place, so a failed write leaves the old texts
    // standing.
    m_list.SetCell(row, 1, desc);
    if (!m_def.ValueField.isEmpty())
        m_list.SetCell(row, 2, listedValue(value));
    if (!m_def.TreeKey.isEmpty())
        m_tree.SetCaption(m_def.TreeKey + QLatin1Char('#') + QString::number(id), desc);
}

// True means that the caller must stop. A check that fails is reported and counts as a refusal
// too, so a record of unknown state is never changed.
bool Console::refuseProtected(LookupEditor& editor, qint64 id, const QString& procedure, const QString& message)
{
    QString error;
    const std::optional<bool> locked = editor.IsProtected(id, &error);
    if (!locked) {
        report(procedure, error);
        return true;
    }
    if (*locked)
        qv::MsgBox(message, qv::Mb::Information);
    return *locked;
}

// True means that the deletion must not go on, either because other rows depend on the record or
// because they could not be counted.
bool Console::dependantsRefuse(const TableDef& def, qint64 id, const QString& procedure)
{
    QString error;
    const auto counts = LookupEditor(m_c, def).DependantCounts(id, &error);
    if (!counts) {
        report(procedure, error);
        return true;
    }
    bool refused = false;
    // The loop does not stop at the first hit: counts of 0, 3 and 2 give two messages, one with 3
    // and one with 2.
    for (const auto& [table, n] : *counts) {
        if (n == 0)
            continue;
        refused = true;
        qv::MsgBox(MsgDependants.arg(n), qv::Mb::Information);
    }
    return refused;
}

// Deletes an authorised user: policy, selection, existing authorisations, confirmation, then the
// row itself. It is separate from the generic path because the listed name is a view and the
// references have their own message.
void Console::apagarValidador()
{
    // The policy comes before anything reads the selected row.
    const QString user = BackroomSession::instance().CurrentUser;
    if (!modCheckPermissions::CheckSecurityPolicy(m_c, user, QStringLiteral("#7600"))) {
        qv::MsgBox(QStringLiteral("Não tem permissões alterar utilizadores autorizados. Contacte o Administrador do Sistema para que "
                                  "este lhe estabeleça as permissões necessárias."),
                   qv::Mb::Critical, QStringLiteral("Políticas de Segurança"));
        return;
    }
    int row = -1;
    qint64 id = 0;
    if (!selectedId(&row, &id, Apagar_))
        return;
    QString error;
    const std::optional<qint64> n =
        LookupEditor::CountReferences(m_c, QStringLiteral("tbCustos_Recibos_Autorizacoes"), QStringLiteral("validador_id"), id, &error);
    // No value means that the count itself failed, which is different from a count of 0 and must
    // not let the deletion through.
    if (!n) {
        report(Apagar_, error);
        return;
    }
    const QString authorised = QStringLiteral("Não é possivel apagar o registo porque este utilizador tem autorizações efectuadas.");
    // Counted before the confirmation, so the user is not asked about a removal that cannot
    // happen.
    if (*n > 0) {
        qv::MsgBox(authorised, qv::Mb::Information);
        return;
    }
    if (qv::MsgBox(QStringLiteral("Deseja mesmo remover o Utilizador Autorizado (") + m_list.Cell(row, 1) + QStringLiteral(")?"),
                   qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Remover"))
        != qv::Mb::Yes)
        return;
    // A copy is changed, so m_def still names the view from which the list is read.
    TableDef def = m_def;
    def.TableName = QStringLiteral("tbValidadores"); // the list reads the view; the row lives in the table
    def.DeleteProcedure.clear();
    def.DependentTables.clear(); // counted again below with this command's own text
    // The reference is handed to Delete as well, which covers authorisations made while the
    // question was open.
    const Outcome r = LookupEditor(m_c, def).Delete(id, {{QStringLiteral("tbCustos_Recibos_Autorizacoes"), QStringLiteral("validador_id"), authorised}});
    if (r.refused()) {
        qv::MsgBox(r.message, qv::Mb::Information);
        return;
    }
    if (!r.done()) {
        report(Apagar_, r.message);
        return;
    }
    m_list.RemoveRow(row);
}

// Deletes a coverage. Rows of tbPlano_Saude_Plafonds whose rubrica_id_main is this id are its
// sub-coverages, and a single one is enough to refuse.
void Console::apagarCobertura(int row, qint64 id)
{
    QString error;
    const std::optional<qint64> subs =
        LookupEditor::CountReferences(m_c, QStringLiteral("tbPlano_Saude_Plafonds"), QStringLiteral("rubrica_id_main"), id, &error);
    if (!subs) {
        report(Apagar_, error);
        return;
    }
    const QString subCoverages = QStringLiteral("Não é possivel apagar o registo porque existem subcoberturas dependentes.");
    if (*subs > 0) {
        qv::MsgBox(subCoverages, qv::Mb::Information);
        return;
    }
    // The dependants named in the table description come second, so a coverage with sub-coverages
    // shows only that message.
    if (dependantsRefuse(m_def, id, Apagar_))
        return;
    // The sub-coverage reference goes along with the same text, so a refusal by Delete can be
    // worded like the earlier check.
    const Outcome r =
        LookupEditor(m_c, m_def).Delete(id, {{QStringLiteral("tbPlano_Saude_Plafonds"), QStringLiteral("rubrica_id_main"), subCoverages}});
    if (r.refused()) {
        qv::MsgBox(r.message, qv::Mb::Information);
        return;
    }
    if (!r.done()) {
        report(Apagar_, r.message);
        return;
    }
    m_list.RemoveRow(row);
}

// Unlike Novo and Alterar, this does not look for a dedicated editor: such catalogues are deleted
// here too, and two of them have their own method.
void Console::Apagar()
{
    const auto reported = qScopeGuard([this] { m_c.ClearErrors(); });
    if (m_list.Count() == 0)
        return;
    const QString key = m_view.SelectedTreeKey();
    if (!m_def.described())
        return;
    // Branches off before selectedId, because the permission must be checked before the selected
    // row is read.
    if (key == QLatin1String("t_validadores")) {
        apagarValidador();
        return;
    }
    int row = -1;
    qint64 id = 0;
    if (!selectedId(&row, &id, Apagar_))
        return;
    if (key == QLatin1String("t_saude_plafonds")) {
        apagarCobertura(row, id);
        return;
    }
    // The order is protection, dependants, confirmation, deletion, so the user confirms only what
    // the earlier checks allow.
    LookupEditor editor(m_c, m_def);
    if (refuseProtected(editor, id, Apagar_, QStringLiteral("Não é possível apagar, porque este é um objecto protegido pelo sistema.")))
        return;
    if (dependantsRefuse(m_def, id, Apagar_))
        return;
    if (qv::MsgBox(QStringLiteral("Tem a certeza que deseja apagar o valor '") + m_list.Cell(row, 1) + QStringLiteral("'?"),
                   qv::Mb::YesNo | qv::Mb::Question)
        != qv::Mb::Yes)
        return;
    const Outcome r = editor.Delete(id);
    // Delete can still refuse after the confirmation, so its message is shown and the row stays.
    if (r.refused()) {
        qv::MsgBox(r.message, qv::Mb::Information);
        return;
    }
    if (!r.done()) {
        report(Apagar_, r.message);
        return;
    }
    // The tree node and the row go only once the deletion is done, which keeps both in step with
    // the table.
    if (!m_def.TreeKey.isEmpty())
        m_tree.RemoveNode(m_def.TreeKey + QLatin1Char('#') + QString::number(id));
    m_list.RemoveRow(row);
}

// Switches the default mark of the selected row: a default row loses it, and any other row takes
// it over from the current holder.
void Console::Predef()
{
    const auto reported = qScopeGuard([this] { m_c.ClearErrors(); });
    if (m_list.Count() == 0 || !m_def.described())
        return;
    int row = -1;
    qint64 id = 0;
    if (!selectedId(&row, &id, Predef_))
        return;
    LookupEditor editor(m_c, m_def);
    if (refuseProtected(editor, id, Predef_, Protected))
        return;
    // The state comes from the icon that FillOpcoes set, not from a new query, so the icons must
    // be kept right after every change.
    const bool isDefault = m_list.Row(row).icon == 6;
    const Outcome r = editor.SetDefault(id, !isDefault);
    if (!r.done()) {
        report(Predef_, r.message);
        return;
    }
    // Removing the mark concerns this row alone; no other row becomes the default in its place.
    if (isDefault) {
        m_list.SetIcon(row, 3);
        return;
    }
    // At most one row is expected to carry icon 6, so the search stops at the first. It runs
    // before the new mark is set, or it could clear that one: icons 3, 6, 3 with the third row
    // chosen become 3, 3, 3 and then 3, 3, 6.
    for (int i = 0; i < m_list.Count(); ++i) {
        if (m_list.Row(i).icon == 6) {
            m_list.SetIcon(i, 3);
            break;
        }
    }
    m_list.SetIcon(row, 6);
}

} // namespace qv::console
