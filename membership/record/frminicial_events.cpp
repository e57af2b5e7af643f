// frmInicial: moves, the new record, the tool strip and menus, the field and box events, removal and closing.
#include "frminicial.h"
#include "settingskey.h"
#include "components.h"
#include "contactlinks.h"
#include "deletecontact.h"
#include "membershiplibrary.h"
#include "memberdefs.h"
#include "moddata.h"
#include "moderrors.h"
#include "modcontrols.h"
#include "modparentsform.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "qvtiebox.h"
#include "qvaccessbox.h"
#include "qvvariant.h"
#include "recordreads.h"
#include "recordrights.h"
#include "memberstandins.h"
#include "outside.h"
#include "vbruntime.h"
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>

namespace qv::membership {

namespace {
const QString kSaveFirst = QStringLiteral("Tem de gravar primeiro a ficha de associado.");
const QString kSecurity = QStringLiteral("Sistema de Segurança");
} // namespace

// Gives the form's errors one module and form name. Handlers pass -2147217900 for a failed
// database step, 94 for a missing setting, or the number a component returned.
void frmInicial::report(const QString& procedure, int number, const QString& description) const
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("frmInicial"),
                                 procedure, {number, description});
}

// ---- moves ---------------------------------------------------------------------------------------------

bool frmInicial::rightToShow(qint32 id)
{
    // The refusal is told to the user here, so a caller that gets false just has to undo its own
    // step and return.
    if (CheckMemberRight(id, Operation::Open))
        return true;
    qv::MsgBox(QStringLiteral("Não tem permissões para abrir este registo, contacte o administrador do sistema para que este "
                              "lhe estabeleça as permissões necessárias."),
               qv::Mb::OkOnly | qv::Mb::Critical, kSecurity);
    return false;
}

// Moves through RsNavi: 0 is first, 1 previous, 2 next, and other values go to the last. The
// window changes member only after pending edits are settled, the cursor has really moved and the
// user may open the new row.
void frmInicial::moveRecord(int how)
{
    setCursor(Qt::WaitCursor);
    for (QAction* a : m_toolbar->actions())
        a->setEnabled(false);
    // The destructor does the clean-up, because this method has many early returns: each of them
    // gives back the cursor and enables the tool strip again.
    struct Restore {
        frmInicial* f;
        ~Restore()
        {
            f->unsetCursor();
            for (QAction* a : f->m_toolbar->actions())
                a->setEnabled(true);
        }
    } restore{this};
    const bool open = RsNavi && RsNavi->IsOpen();
    // Without an open recordset, previous, next and last stop here at once; first still asks about
    // pending edits below and then stops.
    if (how != 0 && !open)
        return;
    if (AskForSavings() == qv::Mb::Cancel || !open)
        return;
    qv::db::Recordset& rs = *RsNavi;
    // Taken before the move, so that a refused member can be left again by going back to this
    // position.
    const int from = rs.AbsolutePosition();
    switch (how) {
    case 0:
        if (rs.RecordCount() == 0)
            return;
        rs.MoveFirst();
        break;
    case 1:
        if (rs.BOF())
            return;
        rs.MovePrevious();
        // Already on the first row, the move lands before the start; stepping forward returns to
        // that row and the window is left as it is. The next case mirrors this at the end.
        if (rs.BOF()) {
            rs.MoveNext();
            return;
        }
        break;
    case 2:
        if (rs.EOF_())
            return;
        rs.MoveNext();
        if (rs.EOF_()) {
            rs.MovePrevious();
            return;
        }
        break;
    default:
        if (rs.RecordCount() == 0)
            return;
        rs.MoveLast();
        break;
    }
    const qint32 id = qv::contacts::ContactIdOf(rs.Value(QStringLiteral("contacto_id")));
    // The right can be tested only after the move, since the id comes from the new row. Without
    // going back, the recordset would stand on one member while the window shows another.
    if (!rightToShow(id)) {
        rs.SetAbsolutePosition(from); // back on the member shown
        return;
    }
    StandInCalls() << QStringLiteral("PlayWave:SMCLICK1.WAV"); // silent without a wave player
    // The id is changed before the fill, which is told only the tab. The changed flag is cleared
    // last, so a member just loaded counts as unedited.
    Contacto_ID = id;
    PreencherCampos(selectedTab());
    setPrpAlteracoes(false);
}

void frmInicial::Command6_Click() { moveRecord(0); }
void frmInicial::Command5_Click() { moveRecord(1); }
void frmInicial::Command4_Click() { moveRecord(2); }
void frmInicial::Command3_Click() { moveRecord(3); }

// ---- a new record --------------------------------------------------------------------------------------

bool frmInicial::Novo()
{
    // Cancel goes on as No; a "Sim" whose save was refused or failed keeps the record shown (its edits)
    bool saveFailed = false;
    // Builds an empty person record in the window; no row is written here. It returns false only
    // when the save of the previous record did not succeed, and then nothing has been reset yet.
    if (m_changed)
        askForSavings(0, &saveFailed);
    if (saveFailed)
        return false;
    isSingular = true;
    isNew = true;
    // Up just for this tab switch, so that it can be told apart from a tab chosen by the user.
    m_novoSelecting = true;
    selectTab(1);
    m_novoSelecting = false;
    // Contacto_ID still holds the previous member at this point. The tick is set through withFill
    // because FXActivo_Click writes the member's row unless inFill or isNew stops it.
    withFill([this] { modControls::LoadControl(control(QStringLiteral("FXActivo")), 1, 0); });
    control(QStringLiteral("FXActivo"))->setVisible(false);
    m_layout.box(QStringLiteral("FXActivo")).visible = false;
    Site_Username.clear();
    Site_Password.clear();
    m_boxes.org->ResetForNew();
    m_boxes.person->ResetForNew();
    m_boxes.address->ResetForNew();
    m_boxes.phone->ResetForNew();
    m_boxes.email->ResetForNew();
    m_boxes.links->ResetForNew();
    m_boxes.org->setVisible(false);
    m_boxes.person->setVisible(true);
    bool found = false;
    // These boxes are loaded with an empty id. The organisation box is left out: it was reset and
    // hidden above, since a new record starts as a person.
    for (qv::contacts::ContactBox* box : std::initializer_list<qv::contacts::ContactBox*>{
             m_boxes.person, m_boxes.picture, m_boxes.address, m_boxes.phone, m_boxes.email, m_boxes.kind})
        box->LoadContact(QVariant(), true, nullptr, found);
    m_boxes.links->setRecordSaved(false);
    static_cast<QLabel*>(control(QStringLiteral("Descrit1")))->clear();
    static_cast<QLabel*>(control(QStringLiteral("Descrit2")))->clear();
    // A number waiting in NewTelefone is put in the phone box and counts as an edit, so closing
    // will ask about saving. Without one the blank record counts as unchanged.
    if (!NewTelefone.isEmpty()) {
        QString number = NewTelefone;
        m_boxes.phone->AddNumber(number);
        setPrpAlteracoes(true);
    } else {
        setPrpAlteracoes(false);
    }
    // Zero stands for a member without a stored row. It is set before Fill_Associados so the old
    // member's id is no longer current when that runs.
    Contacto_ID = 0;
    Fill_Associados();
    if (!isVisible())
        modParentsForm::ShowOwned(this, nullptr);
    return true;
}

void frmInicial::mnNovo_Click()
{
    // Novo shows a hidden window itself, so this test keeps the menu and the tool strip from
    // bringing the window up.
    if (isVisible())
        Novo();
}

// ---- tool strip and menus ------------------------------------------------------------------------------

void frmInicial::Toolbar1_ButtonClick(const QString& key)
{
    // Sends each tool strip key to the handler that the menus and buttons use; only billing is
    // done in place. An unknown key does nothing but reset the pointer.
    const MembershipLibrary& lib = MembershipLibrary::instance();
    if (key == QLatin1String("btGravar")) {
        GravarCampos(selectedTab());
    } else if (key == QLatin1String("btNovo")) {
        mnNovo_Click();
    } else if (key == QLatin1String("btCobranca")) {
        setMousePointer(11);
        // Billing needs the client's row. A null result is a failed read and is reported; an empty
        // one ends quietly without creating the component.
        auto rs = OpenClientRow(m_c, Contacto_ID);
        if (!rs) {
            setMousePointer(0);
            report(QStringLiteral("Toolbar1_ButtonClick"), -2147217900, m_c.LastErrorText());
        } else if (!rs->EOF_()) {
            qv::ComponentError e;
            // One error variable serves both steps: it holds the creation error if no object came
            // back, otherwise the result of Registo. Login has to come before Registo.
            if (QObject* billing = qv::Components::CreateObject(qv::outside::BillingClass, &e)) {
                QVariantList login{lib.CurrentUser, lib.CurrentPassword};
                qv::CallByName(billing, QStringLiteral("Login"), login);
                QVariantList open{QVariant::fromValue(rs), Contacto_ID, QString(), QString(), QVariant::fromValue<QObject*>(this)};
                e = qv::CallByName(billing, QStringLiteral("Registo"), open);
                // Qt frees the object once control is back in the event loop, not in the middle of
                // this handler.
                billing->deleteLater();
            }
            if (e) {
                setMousePointer(0);
                report(QStringLiteral("Toolbar1_ButtonClick"), e.number, e.description);
            }
        }
    } else if (key == QLatin1String("btPrimeiro")) {
        Command6_Click();
    } else if (key == QLatin1String("btAnterior")) {
        Command5_Click();
    } else if (key == QLatin1String("btSeguinte")) {
        Command4_Click();
    } else if (key == QLatin1String("btUltimo")) {
        Command3_Click();
    } else if (key == QLatin1String("btImprimir")) {
        OpenMemberDialog(QStringLiteral("frmImpressoes"), Contacto_ID, this);
    } else if (key == QLatin1String("btApagar")) {
        mnRemover_Click();
    } else if (key == QLatin1String("btSair")) {
        close();
    }
    setMousePointer(0);
}

void frmInicial::mnFicheiro_Click()
{
    // The caption is set each time the menu opens, as it depends on the list in use: with
    // OpenTable at Inactivos it offers the move to Activos, otherwise the reverse.
    action(QStringLiteral("mnTransferir"))
        ->setText(MembershipLibrary::instance().OpenTable == QLatin1String("Inactivos") ? QStringLiteral("&Transferir para Activos")
                                                                                         : QStringLiteral("&Transferir para Inactivos"));
}

void frmInicial::mnSite_Click()
{
    // A new record has Contacto_ID 0, so the dialog would have no stored member to work on.
    // mnRendimentos_Click and FXMutualidade_ButtonClick refuse for the same reason.
    if (isNew) {
        qv::MsgBox(kSaveFirst, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    }
    OpenMemberDialog(QStringLiteral("frmSite"), Contacto_ID, this);
}

void frmInicial::mnRendimentos_Click()
{
    if (isNew) {
        qv::MsgBox(kSaveFirst, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    }
    OpenMemberDialog(QStringLiteral("frmRendimentos"), Contacto_ID, this);
}

void frmInicial::mnConverterInstitucional_Click()
{
    if (qv::MsgBox(QStringLiteral("Deseja converter este registo em contacto institucional?"), qv::Mb::YesNo | qv::Mb::Question,
                   windowTitle())
        != qv::Mb::Yes)
        return;
    QString error;
    if (!ConvertToOrganisation(m_c, Contacto_ID, &error)) {
        report(QStringLiteral("mnConverterInstitucional_Click"), -2147217900, error);
        return;
    }
    // The conversion changed stored data behind the window, so the first tab is selected and
    // filled again, and the flag cleared so that the reload does not count as an edit.
    selectTab(1);
    PreencherCampos(1);
    setPrpAlteracoes(false);
}

void frmInicial::mnConverterSingular_Click()
{
    if (qv::MsgBox(QStringLiteral("Deseja converter este registo em contacto singular?"), qv::Mb::YesNo | qv::Mb::Question,
                   windowTitle())
        != qv::Mb::Yes)
        return;
    QString error;
    // NoName is a plain message to the user and not an error report; Failed carries the database
    // text. Only Done goes on to reload the tab.
    switch (ConvertToPerson(m_c, Contacto_ID, &error)) {
    case PersonConversion::NoName:
        qv::MsgBox(QStringLiteral("Não foi possivel converter este contacto."), qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    case PersonConversion::Failed:
        report(QStringLiteral("mnConverterSingular_Click"), -2147217900, error);
        return;
    case PersonConversion::Done:
        break;
    }
    selectTab(1);
    PreencherCampos(1);
    setPrpAlteracoes(false);
}

// ---- the identification tab's buttons and fields -------------------------------------------------------

void frmInicial::FXMutualidade_ButtonClick()
{
    QString error;
    const std::optional<QVariant> mode = ReadMutualidade(m_c, &error);
    // Three results are kept apart: an error text means the read failed, no value means no row,
    // and a value may still be null. The error is tested first so a failed read is not taken for a
    // missing row.
    if (!error.isEmpty()) {
        report(QStringLiteral("FXMutualidade_ButtonClick"), -2147217900, error);
        return;
    }
    if (!mode)
        return; // no definitions row: the button does nothing
    if (isNew) {
        qv::MsgBox(kSaveFirst, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    }
    // Exactly 2 opens frmSeguro; any other value, null included, opens frmMutualidade. The null
    // test comes first so that null is never converted to a number.
    const bool plan = !qv::IsEmptyOrNull(*mode) && qv::ToDouble(*mode) == 2;
    OpenMemberDialog(plan ? QStringLiteral("frmSeguro") : QStringLiteral("frmMutualidade"), Contacto_ID, this);
}

void frmInicial::FXSituacao_Laboral_ButtonClick()
{
    // Stricter than the other dialogs: pending edits also block it, so the dialog does not open on
    // a stored row that differs from the window.
    if (isNew || prpAlteracoes()) {
        qv::MsgBox(kSaveFirst, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return;
    }
    OpenMemberDialog(QStringLiteral("frmSituacao_Laboral"), Contacto_ID, this);
}

void frmInicial::FXSituacao_Laboral_ID_Click()
{
    // Choices made by the program during a fill must neither mark the record as changed nor raise
    // the question about a cause.
    if (!isVisible() || inFill)
        return;
    setPrpAlteracoes(true);
    auto* combo = static_cast<QComboBox*>(control(QStringLiteral("FXSituacao_Laboral_ID")));
    // An emptied choice is an edit too, so the flag is already set, but there is no situation to
    // look up.
    if (combo->currentIndex() < 0)
        return;
    QString error;
    const std::optional<bool> need = SituationNeedsCause(m_c, combo->currentData(modControls::ItemDataRole), &error);
    // No value means the lookup failed; false means it worked and the situation needs no cause.
    if (!need) {
        report(QStringLiteral("FXSituacao_Laboral_ID_Click"), -2147217900, error);
        return;
    }
    if (!*need)
        return;
    if (qv::MsgBox(QStringLiteral("O tipo de situação laboral selecionado necessita de indicar uma causa associada.\n\r\n\r"
                                  "Pretende especificar a causa agora?"),
                   qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Causa / Justificação da Situação Laboral"))
        != qv::Mb::Yes)
        return;
    // The new situation is saved before the dialog opens, since the dialog works from the stored
    // member. A failed save leaves the dialog closed and the edit in the window.
    if (GravarCampos(1))
        OpenMemberDialog(QStringLiteral("frmSituacao_Laboral"), Contacto_ID, this);
}

void frmInicial::FXActivo_Click()
{
    auto* box = static_cast<QCheckBox*>(control(QStringLiteral("FXActivo")));
    if (!isVisible() || inFill || isNew)
        return;
    // The box has already changed when the click arrives, so ticked is the new state and revert
    // puts back its opposite. That goes through withFill so the correction is not taken for
    // another click.
    const bool ticked = box->isChecked();
    auto revert = [&] { withFill([&] { box->setChecked(!ticked); }); };
    // the box writes the member's row at once: the user must be allowed to change it
    if (!CheckMemberRight(Contacto_ID, Operation::Change)) {
        revert();
        qv::MsgBox(QStringLiteral("Não tem permissões para alterar (ou gravar) este registo, contacte o administrador do sistema "
                                  "para que este lhe estabeleça as permissões necessárias."),
                   qv::Mb::OkOnly | qv::Mb::Critical, kSecurity);
        return;
    }
    QString error;
    if (!WriteActive(m_c, Contacto_ID, ticked, &error)) {
        revert();
        qv::MsgBox(error, qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        report(QStringLiteral("FXActivo_Click"), -2147217900, error); // after its box: no second telling
        return;
    }
    auto* date = static_cast<QDateEdit*>(control(QStringLiteral("FXData_Rescisao")));
    // 01-01-1900 is the box's value for no date: that day gives false here, any other day true.
    const bool hasDate = date->date().toString(QStringLiteral("dd-MM-yyyy")) != QLatin1String("01-01-1900");
    if (ticked) {
        // Ticking with no termination date needs nothing more. With one, the user decides;
        // answering No keeps both the tick and the date, as the question itself warns.
        if (!hasDate)
            return;
        if (qv::MsgBox(QStringLiteral("Tem uma data de demissão definida.\r\n\r\nPretende remover a data de demissão deste "
                                      "associado?\r\n\r\nNota: se não remover a data de demissão do associado, este continuará "
                                      "inactivo."),
                       qv::Mb::YesNo | qv::Mb::Question, QStringLiteral("Data de Demissão?"))
            != qv::Mb::Yes)
            return;
        // The flag picks the direction: false removes the stored date, true sets one. The date box
        // is changed only after the write succeeds, so it does not show something the database
        // refused.
        if (!WriteRescisao(m_c, Contacto_ID, false, &error)) {
            report(QStringLiteral("FXActivo_Click"), -2147217900, error);
            return;
        }
        withFill([&] { modControls::LoadControl(date, qv::Null(), 0); });
        date->setEnabled(false);
    } else {
        // A date already there is kept when the member is made inactive, not replaced by today's.
        if (hasDate)
            return;
        if (!WriteRescisao(m_c, Contacto_ID, true, &error)) {
            report(QStringLiteral("FXActivo_Click"), -2147217900, error);
            return;
        }
        // The day shown comes from the server and not from this computer's clock.
        withFill([&] { modControls::LoadControl(date, modCode::GetServerDate(m_c), 0); });
        date->setEnabled(true);
    }
}

// Ticking a modality starts it and unticking ends it, each with a date asked from the user. Column
// 1 holds the start, 2 the end and 3 the amount; roles UserRole + 4, + 5 and + 6 hold the matching
// data. Nothing is written to the database here; the flags mark the change.
void frmInicial::ListView2_ItemCheck(QTreeWidgetItem* item)
{
    prpEventos = true;
    setPrpAlteracoes(true);
    m_listView2->setCurrentItem(item);
    m_listView2->scrollToItem(item);
    if (m_listView2->topLevelItemCount() == 0)
        return;
    const QVariant now = modCode::GetServerDate(m_c);
    // If the server gives no date, the question proposes 01-01-1900.
    const QDate today = qv::IsEmptyOrNull(now) ? QDate(1900, 1, 1) : now.toDateTime().date();
    // QTreeWidget signals each change to an item, so this flag marks the texts, data and colours
    // set below as the program's own. It must come down again on every way out, so a return added
    // in between has to lower it.
    m_fillingEvents = true;
    if (item->checkState(0) == Qt::Checked) {
        const QString d = AskDate(item->text(0), QStringLiteral("Data Início"), QStringLiteral("Data Início:"), today, this)
                              .toString(QStringLiteral("dd-MM-yyyy"));
        item->setText(1, d);
        item->setData(0, Qt::UserRole + 4, d);
        // Starting again clears the earlier end date; unticking below fills the end and leaves the
        // start alone.
        item->setText(2, QString());
        item->setData(0, Qt::UserRole + 5, QString());
        setModalityColours(item, true);
        // a modality tied to a quota type proposes its value (the quota types come with the dues engine)
        if (qv::contacts::IsTableName(m_c, QStringLiteral("tbAssociados_Quotas_Tipos"))) {
            // The item's key has one leading character before the number, so K12 would give 12.
            // With no row found, the amount stays as it was.
            auto rs = OpenModalityQuota(m_c, item->data(0, Qt::UserRole).toString().mid(1).toInt());
            if (rs && !rs->EOF_()) {
                item->setText(3, modData::ListField(rs, QStringLiteral("quota_valor"), 4));
                item->setData(0, Qt::UserRole + 6, modData::ListField(rs, QStringLiteral("quota_valor"), 2));
            }
        }
    } else {
        const QString d = AskDate(item->text(0), QStringLiteral("Data Fim"), QStringLiteral("Data Fim:"), today, this)
                              .toString(QStringLiteral("dd-MM-yyyy"));
        item->setText(2, d);
        item->setData(0, Qt::UserRole + 5, d);
        setModalityColours(item, false);
    }
    m_fillingEvents = false;
}

// ---- box events ----------------------------------------------------------------------------------------

void frmInicial::personName(const QString& nome, const QString& apelido, const QString& titulo)
{
    // The same header goes to the label and, with its suffix, to the window title; mnRemover_Click
    // later reads the label to name the contact in its question.
    const QString d = PersonHeader(nome, apelido, titulo);
    static_cast<QLabel*>(control(QStringLiteral("Descrit1")))->setText(d);
    setWindowTitle(d + QStringLiteral(" (Associado)"));
}

void frmInicial::orgName(const QString& name)
{
    auto* d1 = static_cast<QLabel*>(control(QStringLiteral("Descrit1")));
    d1->clear();
    // An empty name clears the label but leaves the window title as it was.
    if (name.isEmpty())
        return;
    d1->setText(name);
    setWindowTitle(name + QStringLiteral(" (Associado)"));
}

// Opens another contact in a component chosen by the settings. DataServer names a section, and
// RootClass in that section names the class to create, so the second read depends on the first; a
// gap in either is reported and stops the opening.
void frmInicial::openRelated(qint32 id)
{
    const QVariant section = modRegistry::ObterValorString(SharedOutKey(), QStringLiteral("DataServer"), qv::Null());
    if (qv::IsEmptyOrNull(section))
        return report(QStringLiteral("RequestOpen"), 94, QStringLiteral("Utilização inválida de Null (DataServer)."));
    const QVariant cls = modRegistry::ObterValorString(qv::SettingsKey({section.toString()}),
                                                       QStringLiteral("RootClass"), qv::Null());
    if (qv::IsEmptyOrNull(cls))
        return report(QStringLiteral("RequestOpen"), 94, QStringLiteral("Utilização inválida de Null (RootClass)."));
    auto rs = OpenContactRow(m_c, id);
    if (!rs)
        return report(QStringLiteral("RequestOpen"), -2147217900, m_c.LastErrorText());
    // A contact that no longer exists ends quietly; only a failed read is reported.
    if (rs->EOF_())
        return;
    qv::ComponentError e;
    QObject* obj = qv::Components::CreateObject(cls.toString(), &e);
    if (!obj)
        return report(QStringLiteral("RequestOpen"), e.number, e.description);
    const MembershipLibrary& lib = MembershipLibrary::instance();
    QVariantList login{lib.CurrentUser, lib.CurrentPassword};
    qv::CallByName(obj, QStringLiteral("Login"), login);
    // The last argument is a null object where billing passes this window, so the opened record
    // gets no window to call back.
    QVariantList open{QVariant::fromValue(rs), id, QVariant(), QVariant(), QVariant::fromValue<QObject*>(nullptr)};
    if (const qv::ComponentError err = qv::CallByName(obj, QStringLiteral("Registo"), open))
        report(QStringLiteral("RequestOpen"), err.number, err.description);
    obj->deleteLater();
}

// Called by name from a component or window opened from here. Both arguments are ignored: with tab
// 5 showing, the dues are read again for the current member, and on other tabs nothing happens.
void frmInicial::RemoteKey(QVariant& ID, QVariant& Flag)
{
    Q_UNUSED(ID);
    Q_UNUSED(Flag);
    if (selectedTab() == 5) {
        qint32 all = 0;
        Fill_Quotas(all);
    }
}

// For callers that send the id alone, as callBack does when it calls a RemoteKey of its own.
void frmInicial::RemoteKey(QVariant& ID)
{
    QVariant none;
    RemoteKey(ID, none);
}

void frmInicial::RetornoQVNotify(qint32 Retorno, const QString& ProcedureCode)
{
    Q_UNUSED(Retorno);
    // The one code acted on; it brings up tab 2, and other codes are ignored.
    if (ProcedureCode == QLatin1String("SeeAssuntos"))
        selectTab(2);
}

// ---- removal -------------------------------------------------------------------------------------------

void frmInicial::mnRemover_Click()
{
    // The checks run from right to row to protection, and the user is asked only when all have
    // passed. Nothing is changed before that answer.
    if (!CheckMemberRight(Contacto_ID, Operation::Remove)) {
        qv::MsgBox(QStringLiteral("Não tem permissões para remover este registo, contacte o administrador do sistema para que "
                                  "este lhe estabeleça as permissões necessárias."),
                   qv::Mb::OkOnly | qv::Mb::Critical, kSecurity);
        return;
    }
    auto rs = OpenContactRow(m_c, Contacto_ID);
    if (!rs)
        return report(QStringLiteral("mnRemover_Click"), -2147217900, m_c.LastErrorText());
    if (rs->EOF_())
        return;
    // A table without this column has no protection to test, so removal goes on.
    if (rs->FieldIndex(QStringLiteral("user_delete")) >= 0) {
        const QVariant protect = rs->Value(QStringLiteral("user_delete"));
        // Null counts as protected: only a stored 0 lets the removal through, while Null, 1 or -1
        // stops it.
        if (qv::IsEmptyOrNull(protect) || protect.toLongLong() != 0) {
            qv::MsgBox(QStringLiteral("Não é possível remover esta ficha porque está protegida pelo sistema."),
                       qv::Mb::OkOnly | qv::Mb::Information);
            return;
        }
    }
    const QString name = static_cast<QLabel*>(control(QStringLiteral("Descrit1")))->text();
    if (qv::MsgBox(QStringLiteral("Deseja apagar o contacto ") + name + QStringLiteral("?"), qv::Mb::YesNo | qv::Mb::Question,
                   windowTitle())
        != qv::Mb::Yes)
        return;
    // the contact's part and the member row go together or not at all
    qv::db::Transaction t(m_c);
    // False covers a failure, a refusal and Cancel alike. The member row is then left alone, so it
    // cannot vanish while its contact part stays.
    if (!Apagar_Contacto(Contacto_ID, false))
        return;
    QString error;
    // A failed commit counts like a failed delete. It leaves error empty, so the text is taken
    // from the connection, and before the rollback, which is a further step on that same
    // connection.
    if (!RemoveMemberRow(m_c, Contacto_ID, &error) || !t.commit()) {
        if (error.isEmpty())
            error = m_c.LastErrorText();
        t.rollback();
        return report(QStringLiteral("mnRemover_Click"), -2147217900, error);
    }
    // Must come before close, because closeEvent asks about saving and would offer to save a
    // member that is gone.
    setPrpAlteracoes(false); // nothing is left to save
    close();
}

// Removes the contact's side of a member. True lets the caller go on to the member row, false
// stops it. A response other than 0 is used as the answer, and the question is skipped.
bool frmInicial::Apagar_Contacto(qint32 contactId, bool ficInactivos, int response)
{
    QString error;
    const std::optional<QVector<QVariant>> links = ReadFileLinks(m_c, contactId, &error);
    if (!links) {
        modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("modCode"),
                                     QStringLiteral("Apagar_Contacto"), {-2147217900, error});
        return false;
    }
    // No links means there is nothing to choose or delete here, so the caller may go on.
    if (links->isEmpty())
        return true;
    int answer = response;
    // Cancel is offered only with more than one link. With 3 links the choice is Yes, No or
    // Cancel; with 1 it is Yes or No.
    if (answer == 0)
        answer = qv::MsgBox(RemovalQuestion(*links, windowTitle()),
                            (links->size() > 1 ? qv::Mb::YesNoCancel : qv::Mb::YesNo) | qv::Mb::Question, windowTitle());
    qv::db::Transaction t(m_c);
    if (answer == qv::Mb::Yes) {
        // Yes deletes the whole contact. Failed and refused both roll back, but a failure goes to
        // the error report while a refusal is explained to the user.
        const qv::contacts::DeleteOutcome d = qv::contacts::DeleteContact(m_c, contactId);
        if (d.failed()) {
            t.rollback();
            modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("modCode"),
                                         QStringLiteral("Apagar_Contacto"), {-2147217900, d.message});
            return false;
        }
        if (d.refused()) {
            t.rollback(); // a refusal keeps everything
            qv::MsgBox(QStringLiteral("Erro: não é possível eliminar o registo porque ") + d.message,
                       qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Remover Ficha"));
            return false;
        }
        return t.commit();
    }
    if (answer == qv::Mb::Cancel)
        return false;
    // No with several links removes just the Associados link and keeps the contact for its other
    // uses. With a single link this is passed over: nothing changes here and true is returned, so
    // the caller still removes the member row.
    if (answer == qv::Mb::No && links->size() > 1) {
        // The tie box gets its connection and contact again before use, since it may not have been
        // loaded for this one and closeEvent takes its connection away.
        m_boxes.tie->setConnection(&m_c);
        m_boxes.tie->setContactId(contactId);
        m_boxes.tie->setInactiveFiles(ficInactivos);
        if (!m_boxes.tie->DeleteLinks(contactId, QStringLiteral("Associados"))) {
            t.rollback();
            return false;
        }
        return t.commit();
    }
    return true;
}

// ---- closing and events ----------------------------------------------------------------------------------

void frmInicial::callBack()
{
    // Tells the object that opened this window about the member. A clCurrentIndex other than 0
    // selects RemoteActivate with four arguments; otherwise RemoteKey gets the id alone.
    if (!CallBackClass)
        return;
    QVariantList args;
    if (clCurrentIndex != 0) {
        args = {Contacto_ID, clCurrentIndex, clCurrentObject, clLast_Related_ID};
        qv::CallByName(CallBackClass, QStringLiteral("RemoteActivate"), args); // errors ignored
    } else {
        args = {Contacto_ID};
        qv::CallByName(CallBackClass, QStringLiteral("RemoteKey"), args);
    }
}

void frmInicial::closeEvent(QCloseEvent* e)
{
    // inPro skips the question about saving for one attempt: it is lowered at once, so a later
    // close asks again. Cancel leaves the window and its fields untouched.
    const int answer = inPro ? 0 : AskForSavings();
    inPro = false;
    if (answer == qv::Mb::Cancel) {
        e->ignore();
        return;
    }
    // A minimised or maximised window would store a place unfit for the next opening, so the last
    // normal one stays in the registry. Left and Top are converted to twips, while Width and
    // Height are taken from m_layout as they are.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        const QString key = qv::SettingsKey({qv::SharedSettingsSection, QStringLiteral("OUT"), QStringLiteral("frm001")});
        modRegistry::DefinirValorDWORD(key, QStringLiteral("Left"), qv::PixelsToTwips(x()));
        modRegistry::DefinirValorDWORD(key, QStringLiteral("Top"), qv::PixelsToTwips(y()));
        modRegistry::DefinirValorDWORD(key, QStringLiteral("Width"), m_layout.Width);
        modRegistry::DefinirValorDWORD(key, QStringLiteral("Height"), m_layout.Height);
        modRegistry::DefinirValorDWORD(key, QStringLiteral("Frame"), Frame_Selected);
    }
    m_layout.Unload();
    // Reset only after the Frame value was stored above, or the chosen tab would be lost.
    Frame_Selected = 0;
    isNew = false;
    Site_Username.clear();
    Site_Password.clear();
    // The fields are emptied as a fill, so handlers that test inFill do not take it for the user's
    // editing. The boxes lose their connection afterwards.
    withFill([this] { clearMemberFields(true); });
    for (qv::contacts::ContactBox* box : std::initializer_list<qv::contacts::ContactBox*>{
             m_boxes.person, m_boxes.org, m_boxes.address, m_boxes.phone, m_boxes.email, m_boxes.links, m_boxes.tie,
             m_boxes.notes, m_boxes.linkline, m_boxes.access})
        box->setConnection(nullptr);
    // Reached only once closing is certain, so a cancelled close never calls the opener.
    callBack();
    if (frmParent)
        modParentsForm::SetToDeletion(frmParent);
    e->accept();
}

void frmInicial::changeEvent(QEvent* e)
{
    // Qt sends this event when the window gains and when it loses activation; isActiveWindow keeps
    // the gain alone.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && m_cabinet)
        setCabinet("HasRoot", false);
    QWidget::changeEvent(e);
}

void frmInicial::deleteKey(QObject* w)
{
    const bool diverso2 = w == control(QStringLiteral("FXNo_Diverso2"));
    // Loading Null empties the control through the same routine as a fill. FXNo_Diverso2 passes
    // its own kind, as its focus handling does; the others pass 0.
    modControls::LoadControl(w, qv::Null(), diverso2 ? NoDiverso2_Kind : 0);
    if (w == control(QStringLiteral("FXSituacao_Laboral_ID")))
        setPrpAlteracoes(true); // its own handler acts on the user's choices only
}

bool frmInicial::eventFilter(QObject* watched, QEvent* e)
{
    // Returning false lets the watched widget handle the event as well; the cases below do the
    // same, except the Delete key.
    if (watched == m_client && e->type() == QEvent::Resize) {
        formResize();
        return false;
    }
    if (watched == m_client && e->type() == QEvent::Show) {
        roomForBoxes(); // its boxes are shown now: their own minimum counts
        return false;
    }
    if (watched == control(QStringLiteral("Descrit2")) && e->type() == QEvent::MouseButtonPress) {
        m_boxes.kind->ShowChoices(0, 0);
        return false;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only Delete without Shift, Ctrl or Alt empties the whole field, so combinations such as
        // Shift+Delete for cutting still work. Returning true keeps the key from the widget, which
        // would otherwise act on it a second time.
        if (k->key() == Qt::Key_Delete && !(k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            deleteKey(watched);
            return true;
        }
    }
    // The content is selected on entry and formatted on leaving, both by the current kind. Neither
    // case returns, so the line edit still gets its focus events.
    if (watched == control(QStringLiteral("FXNo_Diverso2"))) {
        auto* box = static_cast<QLineEdit*>(watched);
        if (e->type() == QEvent::FocusIn)
            modControls::SelectAllOnFocus(box, NoDiverso2_Kind);
        else if (e->type() == QEvent::FocusOut)
            modControls::FormatOnLostFocus(box, NoDiverso2_Kind);
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace qv::membership
