// frmInicial: the save of a tab (checks, then one transaction on the library's connection) and the save question.
#include "frminicial.h"
#include "addtogroup.h"
#include "connection.h"
#include "membershiplibrary.h"
#include "moderrors.h"
#include "modcontrols.h"
#include "prompter.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvvariant.h"
#include "recordrights.h"
#include "vbruntime.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership {

using qv::contacts::TextValue;

namespace {

// Shown when either of the two group entries of a new contact fails in saveTab1.
const QString W1 = QStringLiteral("Erro: enquanto adicionava o novo registo ao ficheiro de associados.");

// The cast is unchecked, so the widget passed must be a QLineEdit; listOf and dateOf likewise need
// a combo box and a date edit.
QString textOf(QWidget* w) { return static_cast<QLineEdit*>(w)->text(); }

QVariant listOf(QWidget* w)
{
    auto* combo = static_cast<QComboBox*>(w);
    // No selection gives a null value, which is how an empty list reaches MemberFields.
    return combo->currentIndex() < 0 ? QVariant() : ListValue(combo->currentData(modControls::ItemDataRole));
}

QVariant dateOf(QWidget* w) { return DateValue(static_cast<QDateEdit*>(w)->date()); }

} // namespace

// Shows the wait cursor and disables the toolbar during a save. Each exit of the save methods must
// call it with false, directly or through errorPath, or the buttons stay disabled.
void frmInicial::setBusy(bool busy)
{
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    const QList<QAction*> buttons = m_toolbar->actions();
    // Only the first 14 actions are switched; any after them keep their state.
    for (int i = 0; i < buttons.size() && i < 14; ++i)
        buttons[i]->setEnabled(!busy);
}

// Common ending for a failed save: frees the form, rolls back, tells the user and reports. It
// returns false so that a caller can write "return errorPath(...)".
bool frmInicial::errorPath(const QString& procedure, int number, const QString& description)
{
    setBusy(false);
    // The rollback comes before the message box, so no transaction stays open while the box waits
    // for the user. The test makes the call usable when the caller has already rolled back.
    if (m_c.InTransaction())
        m_c.RollbackTrans();
    qv::MsgBox(description, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
    report(procedure, number, description);
    return false;
}

int frmInicial::AskForSavings()
{
    return AskForSavings(0);
}

// Frame 0 stands for the selected tab; a positive frame names the tab to save.
int frmInicial::AskForSavings(qint32 frame)
{
    return askForSavings(frame, nullptr);
}

// Returns 0 when nothing has changed, otherwise the user's answer. A Yes whose save fails comes
// back as Cancel, and saveFailed lets the caller tell that from a Cancel the user chose.
int frmInicial::askForSavings(qint32 frame, bool* saveFailed)
{
    if (saveFailed)
        *saveFailed = false;
    if (!prpAlteracoes())
        return 0;
    const int answer = qv::MsgBox(QStringLiteral("Foram feitas alterações a esta ficha.\n\r\n\rDeseja gravar as alterações efectuadas?"),
                                  qv::Mb::YesNoCancel | qv::Mb::Question, windowTitle());
    // a save that did not happen keeps the caller where it is: the edits are not lost
    if (answer == qv::Mb::Yes && !GravarCampos(frame > 0 ? frame : selectedTab())) {
        if (saveFailed)
            *saveFailed = true;
        return qv::Mb::Cancel;
    }
    return answer;
}

// Runs the checks shared by all tabs, then the save of the given one. CheckMemberSave gives no
// value when the save may go on, a failed outcome when the check itself went wrong, and otherwise
// a refusal with its own text, style and title.
bool frmInicial::GravarCampos(qint32 index)
{
    SaveCheck s;
    s.isNew = isNew;
    s.contactId = Contacto_ID;
    s.user = MembershipLibrary::instance().CurrentUser;
    s.companyChosen = static_cast<QComboBox*>(control(QStringLiteral("FXEmpresa_ID")))->currentIndex() >= 0;
    s.memberNumber = textOf(control(QStringLiteral("FXNo_Socio")));
    s.caption = windowTitle();
    if (const std::optional<qv::Outcome> r = CheckMemberSave(m_c, s)) {
        if (r->failed())
            return errorPath(QStringLiteral("GravarCampos"), -2147217900, r->message);
        qv::MsgBox(r->message, r->style, r->title);
        return false;
    }
    switch (index) {
    case 1:
        return saveTab1();
    case 2:
        return saveTab2();
    case 3:
        return saveTab3();
    default:
        // Other tabs have no save of their own, so they count as done.
        return true;
    }
}

// Gathers the member row's values from the controls without changing anything. The site user name
// and password come from the form's own members, and saveTab1 may replace some values for a new
// member before writing.
MemberFields frmInicial::fieldsToWrite() const
{
    MemberFields f;
    f.noSocio = TextValue(textOf(control(QStringLiteral("FXNo_Socio"))));
    f.noEmpresa = TextValue(textOf(control(QStringLiteral("FXNo_Empresa"))));
    f.noDiverso1 = TextValue(textOf(control(QStringLiteral("FXNo_Diverso1"))));
    // When the FXMutualidade control's tag is "2", the flag is false, though the value is still
    // filled in.
    f.writeNoDiverso1 = control(QStringLiteral("FXMutualidade"))->property(modControls::TagProperty).toString() != QLatin1String("2");
    f.noDiverso2 = TextValue(textOf(control(QStringLiteral("FXNo_Diverso2"))));
    f.dataSocio = dateOf(control(QStringLiteral("FXData_Socio")));
    f.dataEmpresa = dateOf(control(QStringLiteral("FXData_Empresa")));
    f.dataObito = dateOf(control(QStringLiteral("FXData_Obito")));
    f.dataEmpresaRescisao = dateOf(control(QStringLiteral("FXData_Empresa_Rescisao")));
    f.equipamentoId = listOf(control(QStringLiteral("FXEquipamento_ID")));
    f.empresaId = listOf(control(QStringLiteral("FXEmpresa_ID")));
    f.baseId = listOf(control(QStringLiteral("FXBase_ID")));
    f.categoriaId = listOf(control(QStringLiteral("FXCategoria_ID")));
    f.siteUsername = TextValue(Site_Username);
    f.sitePassword = TextValue(Site_Password);
    f.dataCategoria = dateOf(control(QStringLiteral("FXData_Categoria")));
    f.situacaoLaboralId = listOf(control(QStringLiteral("FXSituacao_Laboral_ID")));
    f.dataSituacaoLaboral = dateOf(control(QStringLiteral("FXData_Situacao_Laboral")));
    f.modoPagamentoId = listOf(control(QStringLiteral("FXModo_Pagamento_ID")));
    f.nib = TextValue(textOf(control(QStringLiteral("FXNIB"))));
    f.diverso1 = TextValue(textOf(control(QStringLiteral("FXDiverso1"))));
    f.dataRescisao = dateOf(control(QStringLiteral("FXData_Rescisao")));
    return f;
}

// Tab 1: the contact through its boxes and the member's rows, all in one transaction; a failure anywhere
// writes nothing and leaves the record, its id and its change flag as they were.
bool frmInicial::saveTab1()
{
    setBusy(true);
    const MembershipLibrary& lib = MembershipLibrary::instance();
    // Values made up during the save wait here and reach the form only after it has succeeded. A
    // rollback therefore leaves no unused number, name or password on the screen.
    struct Drawn {
        std::optional<qint64> number;
        QString password, username;
    } drawn;
    // Set once the callback has shown its own message, so the failure handling below does not show
    // a second box.
    bool told = false;
    const QVariant company = listOf(control(QStringLiteral("FXEmpresa_ID")));
    // SaveContactRecord calls this with the contact's id to write the member's part. Returning
    // false makes the save fail, with the reason in why.
    auto extra = [&](qint32 id, bool created, QString* why) {
        drawn = Drawn();
        MemberFields f = fieldsToWrite();
        if (created) {
            if (!qv::membership::AddUserToGroup(m_c, lib.CurrentUser, id, QStringLiteral("Associados"))) {
                qv::MsgBox(W1, qv::Mb::OkOnly, windowTitle());
                told = true;
                return false; // without its member row the member cannot be written
            }
            // Unlike the first group, a failure here only warns and the save goes on.
            if (!qv::membership::AddUserToGroup(m_c, lib.CurrentUser, id, QStringLiteral("Clientes")))
                qv::MsgBox(W1, qv::Mb::OkOnly, windowTitle());
            if (textOf(control(QStringLiteral("FXNo_Socio"))).trimmed().isEmpty()) {
                bool noCounter = false;
                // There are three results: a number, which is used; no counter, in which case the
                // member is saved without a number; or neither, which is an error and stops the
                // save. A number typed by the user is never replaced.
                drawn.number = DrawMemberNumber(m_c, company, &noCounter, why);
                if (!drawn.number && !noCounter)
                    return false;
                if (drawn.number)
                    f.noSocio = QString::number(*drawn.number);
            }
            // The new password goes into f for the row and into drawn for the form; Site_Password
            // itself is not touched yet.
            if (Site_Password.isEmpty()) {
                drawn.password = NewSitePassword();
                f.sitePassword = TextValue(drawn.password);
            }
            if (Site_Username.isEmpty()) {
                // The default user name is the text of the company number box.
                drawn.username = textOf(control(QStringLiteral("FXNo_Empresa")));
                f.siteUsername = TextValue(drawn.username);
            }
        }
        // The labour situation is archived first, before WriteMemberRow puts the new values in the
        // member's row. If the archive fails, && skips the row and the save is given up.
        return ArchiveLabourSituation(m_c, id, f.situacaoLaboralId, f.dataSituacaoLaboral, why)
            && WriteMemberRow(m_c, id, f, why);
    };
    // a new contact's relations, communications and files are read back after the save
    if (!m_boxes.linkline->db() || m_boxes.linkline->db()->State() != 1)
        m_boxes.linkline->setConnection(&m_c);
    const qv::contacts::SaveOutcome out =
        qv::contacts::SaveContactRecord(m_c, m_boxes, isSingular, Contacto_ID, lib.CurrentUser, windowTitle(), extra, false);
    if (!out.done()) {
        // Failures not yet shown go through errorPath. What remains is a refusal, shown with its
        // own style and title, or a failure the callback has already shown, which is only
        // reported.
        if (out.failed() && !told) // shown and reported
            return errorPath(QStringLiteral("GravarCampos"), qv::db::ErrCommand, out.message);
        setBusy(false);
        if (!told)
            qv::MsgBox(out.message, out.style, out.title);
        // A failed write reaches the log too (its box has told the user; a box's own report is not repeated).
        if (out.failed())
            report(QStringLiteral("GravarCampos"), qv::db::ErrCommand, out.message);
        return false;
    }
    // From here on the save has succeeded, so the form may take over the id and the drawn values.
    Contacto_ID = qint32(out.id);
    if (out.created) {
        if (drawn.number)
            withFill([&] { modControls::LoadControl(control(QStringLiteral("FXNo_Socio")), *drawn.number, 0); });
        // The same emptiness tests as in the callback, so a name or password that was already
        // there is kept.
        if (Site_Password.isEmpty())
            Site_Password = drawn.password;
        if (Site_Username.isEmpty())
            Site_Username = drawn.username;
    }
    control(QStringLiteral("FXActivo"))->setVisible(true);
    m_layout.box(QStringLiteral("FXActivo")).visible = true;
    QWidget* quota = control(QStringLiteral("FXNo_Diverso2"));
    const QString quotaText = textOf(quota);
    // A warning only, since the save is already done. "0" triggers it; text that is not a number
    // or a hidden box does not.
    if (quota->isVisible() && qv::IsNumeric(quotaText) && qv::ToDouble(quotaText) == 0)
        qv::MsgBox(QStringLiteral("Atenção: este associado tem a quota com valor zero."), qv::Mb::OkOnly | qv::Mb::Information,
                   QStringLiteral("Valor da Quota"));
    setPrpAlteracoes(false);
    m_boxes.phone->AfterSave();
    Fill_Modified();
    // Tabs 2 and 3 refuse to save while isNew is set, so clearing it here opens them for a new
    // member.
    isNew = false;
    m_boxes.links->setRecordSaved(true);
    setBusy(false);
    return true;
}

// Copies every row of the modality list, ticked or not, for RewriteModalities. Only entries 1, 2
// and 6 of sub are filled: the first two from the columns, the last from data kept on column 0.
QVector<Modality> frmInicial::modalityRows() const
{
    QVector<Modality> rows;
    for (int i = 0; i < m_listView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_listView2->topLevelItem(i);
        Modality m;
        m.eventoId = item->data(0, Qt::UserRole).toString().mid(1).toInt();
        m.ticked = item->checkState(0) == Qt::Checked;
        m.sub[1] = item->text(1);
        m.sub[2] = item->text(2);
        m.sub[6] = item->data(0, Qt::UserRole + 6).toString();
        rows << m;
    }
    return rows;
}

bool frmInicial::saveTab2()
{
    setBusy(true);
    // Tab 1 must be saved first, as that save sets Contacto_ID and clears isNew.
    if (isNew) {
        setBusy(false);
        return false;
    }
    const QString user = MembershipLibrary::instance().CurrentUser;
    qv::db::Transaction t(m_c);
    // Rolls back before showing the message, so the transaction does not wait on the user. The
    // false it returns is passed straight on by the callers.
    auto refuse = [&](const QString& message) {
        t.rollback();
        setBusy(false);
        qv::MsgBox(message, qv::Mb::OkOnly, windowTitle());
        return false;
    };
    if (!m_boxes.notes->SaveChanges(user))
        return refuse(QStringLiteral("Erro: gravação de observações\n\n") + m_boxes.notes->lastError());
    // This SaveChanges reports success as -1, so any other result undoes the whole tab, including
    // the notes just written.
    if (m_boxes.kind->HasChanges() && m_boxes.kind->SaveChanges(user) != -1)
        return refuse(QStringLiteral("Erro: gravação de tipo de contacto"));
    QString error;
    // The modalities are rewritten only when prpEventos marks them as changed.
    if (prpEventos && !RewriteModalities(m_c, Contacto_ID, modalityRows(), &error)) {
        t.rollback();
        return errorPath(QStringLiteral("GravarCampos"), -2147217900, error);
    }
    if (!t.commit()) {
        t.rollback();
        return errorPath(QStringLiteral("GravarCampos"), -2147217900, m_c.LastErrorText());
    }
    bool found = false;
    m_boxes.notes->LoadContact(Contacto_ID, false, nullptr, found); // the saved rows, read back
    // Cleared only after the commit; after a failed save the flag is still set and the next try
    // rewrites the modalities again.
    prpEventos = false;
    setPrpAlteracoes(false);
    Fill_Descrit();
    setBusy(false);
    return true;
}

bool frmInicial::saveTab3()
{
    setBusy(true);
    // The right is checked before anything is written. The refusal returns true, so askForSavings
    // hands back Yes and does not hold the caller, while the change flag stays set.
    if (!CheckMemberRight(Contacto_ID, Operation::Permissions)) {
        qv::MsgBox(QStringLiteral("Não tem permissões para alterar as permissões deste registo, contacte o administrador do "
                                  "sistema para que este lhe estabeleça as permissões necessárias."),
                   qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
        setBusy(false);
        return true;
    }
    if (isNew) {
        setBusy(false);
        return false;
    }
    const QString groups = m_boxes.access->GroupCode(), users = m_boxes.access->UserCode();
    qv::db::Transaction t(m_c);
    QString error;
    // the table the entry was read from (the inactive list's twin too); no row written is a failure
    if (!WritePermissions(m_c, Contacto_ID, m_permInactive, groups, users, &error)) {
        t.rollback();
        return errorPath(QStringLiteral("GravarCampos"), -2147217900, error);
    }
    // The kind box is saved in the same transaction, so if it fails the permissions just written
    // are undone too. Here as well -1 means success.
    if (m_boxes.kind->HasChanges() && m_boxes.kind->SaveChanges(MembershipLibrary::instance().CurrentUser) != -1) {
        t.rollback();
        setBusy(false);
        qv::MsgBox(QStringLiteral("Erro: gravação de tipo de contacto"), qv::Mb::OkOnly, windowTitle());
        return false;
    }
    if (!t.commit()) {
        t.rollback();
        return errorPath(QStringLiteral("GravarCampos"), -2147217900, m_c.LastErrorText());
    }
    setPrpAlteracoes(false);
    Fill_Descrit();
    setBusy(false);
    return true;
}

bool frmInicial::AddUserToGroup(qint32& pContacto_ID, QString& strGroup)
{
    // The qualified name is needed: inside the class a plain AddUserToGroup would find this method
    // and not the function in the namespace.
    return qv::membership::AddUserToGroup(m_c, MembershipLibrary::instance().CurrentUser, pContacto_ID, strGroup);
}

} // namespace qv::membership
