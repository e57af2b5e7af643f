// frmInicial: the load step, the tab switch, the loading of each tab, the member's data and the header.
#include "frminicial.h"
#include "settingskey.h"
#include "components.h"
#include "contactlinks.h"
#include "membershiplibrary.h"
#include "modcontrolfill.h"
#include "modcontrols.h"
#include "moddata.h"
#include "modparentsform.h"
#include "prompter.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "qvtiebox.h"
#include "qvvariant.h"
#include "recordreads.h"
#include "memberstandins.h"
#include "outside.h"
#include "values.h"
#include "vbruntime.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace qv::membership {

using qv::contacts::ContactBox;

// Runs a fill with inFill raised and then puts back the earlier value instead of plain false.
// Fills nest: PreencherCampos reaches Fill_Associados through loadTab1, and the inner call must
// not lower the flag while the outer one is still loading. A return inside the passed function
// leaves only that function, so the flag is restored on early exits too.
void frmInicial::withFill(const std::function<void()>& f)
{
    const bool was = inFill;
    inFill = true;
    f();
    inFill = was;
}

// A hidden form answers false even when m_changed is set; the stored flag itself is untouched and
// counts again once the form is visible.
bool frmInicial::prpAlteracoes() const
{
    return isVisible() && m_changed;
}

// Keeps the flag and its two visible signs in step: the image of btGravar (11 when there are
// changes, 1 when not) and the enabled state of mnGravar. Either action may be absent and is then
// skipped.
void frmInicial::setPrpAlteracoes(bool value)
{
    m_changed = value;
    if (QAction* save = action(QStringLiteral("btGravar")))
        save->setProperty("Image", value ? 11 : 1);
    if (QAction* menu = action(QStringLiteral("mnGravar")))
        menu->setEnabled(value);
}

void frmInicial::Form_Load()
{
    notifyPending();
    const bool plan = qv::contacts::IsTableName(m_c, QStringLiteral("tbPlano_Saude_Movimentos"));
    action(QStringLiteral("mnImprimirCartaoPlanoSaude"))->setVisible(plan);
    m_layout.Load(MemberLayout::DesignWidth, MemberLayout::DesignHeight);
    // The person box's connection serves as the mark that the boxes are already wired, so a
    // repeated load skips this whole block. State 1 is the only value accepted as an open
    // connection.
    if (!m_boxes.person->Connection()) {
        if (m_c.State() != 1) {
            close(); // no library connection: the close path calls the opener back
            return;
        }
        // The boxes receive a pointer to the form's own connection and share it. The link line box
        // is not in this list: TabStrip1_Click connects it when tab 2 is chosen.
        for (ContactBox* box : std::initializer_list<ContactBox*>{m_boxes.person, m_boxes.org, m_boxes.address, m_boxes.phone,
                                                                   m_boxes.email, m_boxes.links, m_boxes.tie, m_boxes.notes,
                                                                   m_boxes.access, m_boxes.kind})
            box->setConnection(&m_c);
        m_boxes.kind->setTypesTable(QStringLiteral("tbAssociados_Tipos"));
        m_boxes.kind->setOwnerTable(QStringLiteral("tbAssociados"));
        // Called without arguments, so the connection and both table names have to be set on the
        // box beforehand.
        m_boxes.kind->LoadTypes();
        m_boxes.tie->setUserName(MembershipLibrary::instance().CurrentUser);
        m_boxes.picture->setConnection(&m_c);
        m_boxes.picture->setSettingsSection(QString(qv::MainSettingsSection));
    }
    // With inPro up the load ends after the wiring and chooses no tab; TabStrip1_Click returns on
    // the same flag.
    if (inPro)
        return;
    selectTab(1);
    place();
}

// Tells two empty results apart: no value means the count could not be read and is reported, while
// 0 means nothing is pending and passes silently. Failures here end only the notice; Form_Load
// goes on with the rest of the load.
void frmInicial::notifyPending()
{
    QString error;
    const std::optional<int> n = CountPendingSubjects(m_c, Contacto_ID, &error);
    if (!n) {
        report(QStringLiteral("Form_Load"), -2147217900, error);
        return;
    }
    if (*n == 0)
        return;
    const QPair<QString, QString> notice = PendingNotice(*n);
    qv::ComponentError missing;
    QObject* popup = qv::Components::CreateObject(qv::outside::NotifyClass, &missing);
    if (!popup) {
        report(QStringLiteral("Form_Load"), missing.number, missing.description);
        return;
    }
    // As a child of the form the popup is deleted together with it; NotifyPopup is kept beside
    // that for later access.
    popup->setParent(this);
    NotifyPopup = popup;
    QVariantList args{0, notice.first, notice.second, QVariant::fromValue<QObject*>(this), QStringLiteral("SeeAssuntos"), false};
    if (const qv::ComponentError e = qv::CallByName(popup, QStringLiteral("ShowNotify"), args))
        report(QStringLiteral("Form_Load"), e.number, e.description);
}

// Shows the frame of tab k and hides the other four. Tabs count from 1 and the array from 0, so k
// = 2 shows frames[1], Frame_Outras; a k outside 1 to 5 hides all five. The same visibility goes
// into the layout's box, so that the layout and the widget agree.
void frmInicial::showFrame(int k)
{
    static const char* frames[] = {"Frame_Identificacao", "Frame_Outras", "Frame_Permitions", "Frame_Anexos", "Frame_Quotizacoes"};
    for (int i = 0; i < 5; ++i) {
        QWidget* f = control(QLatin1String(frames[i]));
        f->setVisible(i + 1 == k);
        m_layout.box(QLatin1String(frames[i])).visible = i + 1 == k;
    }
}

// Runs a tab change in a fixed order: refuse or ask about unsaved work, move the layout, load the
// tab, show its frame, and only then record it as selected. The early returns before the layout
// step leave Frame_Selected and the loaded data of the old tab in place.
void frmInicial::TabStrip1_Click()
{
    const int k = selectedTab();
    // A new member has to be saved before another tab is opened. m_novoSelecting lifts this rule
    // and also skips the savings question further down.
    if (isVisible() && isNew && k != Frame_Selected && !m_novoSelecting) {
        qv::MsgBox(QStringLiteral("Tem de gravar primeiro as alterações efectuadas."), qv::Mb::OkOnly | qv::Mb::Information,
                   windowTitle());
        setMousePointer(0);
        // Moving the tab bar from code can bring control back into this handler. inPro makes that
        // inner call return before it asks or loads anything.
        inPro = true;
        m_tabBar->setCurrentIndex(0);
        inPro = false;
        return;
    }
    if (inPro)
        return;
    // the hourglass while the tab is asked about and loaded; the normal pointer again however the switch ends
    setMousePointer(11);
    const struct Normal {
        frmInicial* f;
        ~Normal() { f->setMousePointer(0); }
    } normal{this};
    if (!m_novoSelecting && AskForSavings(Frame_Selected) == qv::Mb::Cancel) {
        // The tab bar counts from 0 and Frame_Selected from 1, so cancelling on tab 3 goes back to
        // index 2. While Frame_Selected is 0 no tab has been loaded yet and there is none to go
        // back to.
        if (Frame_Selected > 0) {
            inPro = true;
            m_tabBar->setCurrentIndex(Frame_Selected - 1);
            inPro = false;
        }
        return;
    }
    if (k == Frame_Selected)
        return;
    // The first selection has no earlier tab to switch from. Afterwards the layout works out the
    // move, its log is taken and dropped, and only the boxes it names as changed are applied to
    // the widgets.
    if (Frame_Selected != 0) {
        m_layout.TabSwitch(Frame_Selected, k);
        m_layout.takeLog();
        applyGeometry(m_layout.takeChanged());
    }
    // The link line box is connected on first use, and again if its connection is no longer open.
    // This has to precede PreencherCampos(2), which loads that box.
    if (k == 2 && (!m_boxes.linkline->db() || m_boxes.linkline->db()->State() != 1))
        m_boxes.linkline->setConnection(&m_c);
    if (k == 5)
        quotaRange();
    // A new member has no stored data to read, so the contact boxes are reset instead. This branch
    // does not run Fill_Associados, so it leaves the member fields and their lookup lists as they
    // are.
    if (k == 1 && isNew) {
        m_boxes.person->ResetForNew();
        m_boxes.org->ResetForNew();
        m_boxes.address->ResetForNew();
        m_boxes.phone->ResetForNew();
        m_boxes.email->ResetForNew();
        m_boxes.links->ResetForNew();
    } else {
        PreencherCampos(k);
    }
    showFrame(k);
    // Loading tabs 2 to 5 may already have set this; the assignment here also covers tab 1 and a
    // tab 3 whose permissions could not be read.
    Frame_Selected = k;
    // Comes after the load, so that any change mark left by filling the controls is dropped and
    // the tab starts with nothing to save.
    setPrpAlteracoes(false);
    if (k == 4 || k == 5)
        setCabinet("HasRoot", false);
    if (k >= 2)
        Fill_Descrit();
}

// The quota tab's date range: 1 January of this year to 31 December of the member's last quota year (the
// server's year when the member has none, or when the quotas cannot be read: reported).
void frmInicial::quotaRange()
{
    withFill([this] {
        modControls::LoadControl(control(QStringLiteral("FXDD_Data_Inicio")), QDate(QDate::currentDate().year(), 1, 1), 0);
        QString error;
        const std::optional<int> last = LastQuotaYear(m_c, Contacto_ID, &error);
        if (!last)
            report(QStringLiteral("TabStrip1_Click"), qv::db::ErrCommand, error);
        // A failed read and a member without quotas both arrive here as 0 and take the server's
        // year. A real year is used as it is: 2019 gives 31 December 2019.
        int year = last.value_or(0);
        if (year == 0) {
            const QVariant now = modCode::GetServerDate(m_c);
            // Without a server date the year falls back to 1900. The year of an empty date would
            // be 0, for which QDate builds no valid date.
            year = qv::IsEmptyOrNull(now) ? 1900 : now.toDateTime().date().year();
        }
        modControls::LoadControl(control(QStringLiteral("FXDD_Data_Fim")), QDate(year, 12, 31), 0);
    });
}

// Sets a value on the cabinet control by name, whichever way the control offers it: as a declared
// property, or else as a method taking the value as its one argument. The check comes first
// because setProperty on an undeclared name would just create a dynamic property and the control
// would never react. Without a cabinet nothing happens.
void frmInicial::setCabinet(const char* name, const QVariant& value)
{
    if (!m_cabinet)
        return;
    if (m_cabinet->metaObject()->indexOfProperty(name) >= 0) {
        m_cabinet->setProperty(name, value);
        return;
    }
    QVariantList args{value};
    qv::CallByName(m_cabinet, QLatin1String(name), args); // the control reports its own failures
}

// Loads the data of one tab with inFill raised throughout. Tabs 2 to 5 set Frame_Selected before
// they call Fill_Descrit, because that method leaves the header blank while Frame_Selected is 0,
// as it is on the first selection. An index outside 1 to 5 loads nothing.
void frmInicial::PreencherCampos(qint32 index)
{
    withFill([&] {
        const MembershipLibrary& lib = MembershipLibrary::instance();
        bool found = false;
        switch (index) {
        case 1:
            loadTab1();
            break;
        case 2:
            Fill_Eventos(0);
            m_boxes.tie->LoadContact(Contacto_ID, false, nullptr, found);
            m_boxes.linkline->setStateFilter(0);
            m_boxes.linkline->setDaysBack(0);
            m_boxes.linkline->LoadContact(Contacto_ID, false, nullptr, found, lib.CurrentUser);
            m_boxes.notes->LoadContact(Contacto_ID, false, nullptr, found);
            m_boxes.kind->LoadContact(Contacto_ID, false, nullptr, found);
            m_boxes.links->LoadContact(Contacto_ID, false, nullptr, found, lib.CurrentUser, lib.CurrentPassword);
            m_boxes.notes->setFontSize(12);
            Frame_Selected = 2;
            Fill_Descrit();
            break;
        case 3:
            loadTab3();
            break;
        case 4: {
            // The settings go in before Fill is called. The control is handed a pointer to the
            // form's connection, not a connection of its own.
            setCabinet("DataServer", QVariant::fromValue<QObject*>(&m_c));
            setCabinet("HasRoot", false);
            setCabinet("Username", lib.CurrentUser);
            setCabinet("FND_KEY", QString(qv::MainSettingsSection));
            QVariantList args{Contacto_ID};
            qv::CallByName(m_cabinet, QStringLiteral("Fill"), args); // the control reports its own failures
            Frame_Selected = 4;
            Fill_Descrit();
            break;
        }
        case 5: {
            qint32 all = 0;
            Fill_Quotas(all);
            Frame_Selected = 5;
            Fill_Descrit();
            modControlFill::ControlFill(m_c, control(QStringLiteral("FXQuota_Tipo_ID")),
                                        LookupListQuery(QStringLiteral("tbAssociados_Quotas_Tipos")),
                                        QStringLiteral("descrit"), QStringLiteral("tipo_id"));
            static_cast<QComboBox*>(control(QStringLiteral("FXQuota_Tipo_ID")))->setCurrentIndex(-1); // all types
            break;
        }
        default:
            break;
        }
    });
}

// Reads the contact's genero first, since it decides whether the person box or the organisation
// box is shown and loaded. Without a value nothing is loaded and the boxes keep their state; the
// error text tells a failed read, which is reported, from a contact that has none.
void frmInicial::loadTab1()
{
    QString error;
    const std::optional<int> genero = qv::contacts::ReadGenero(m_c, Contacto_ID, &error);
    if (!error.isEmpty())
        report(QStringLiteral("PreencherCampos"), -2147217900, error);
    if (genero) {
        bool found = false;
        isSingular = *genero == qv::contacts::GeneroPerson;
        m_boxes.org->setVisible(!isSingular);
        m_boxes.person->setVisible(isSingular);
        if (isSingular)
            m_boxes.person->LoadContact(Contacto_ID, false, nullptr, found);
        else
            m_boxes.org->LoadContact(Contacto_ID, false, &m_c, found);
        for (ContactBox* box : std::initializer_list<ContactBox*>{m_boxes.picture, m_boxes.address, m_boxes.phone,
                                                                   m_boxes.email, m_boxes.kind})
            box->LoadContact(Contacto_ID, false, nullptr, found);
        Fill_Associados();
        Fill_Modified();
    }
    // Deferred until control is back in the event loop, so the tab switch in progress can finish
    // first. With the form as context object, the call is dropped if the form is destroyed before
    // the timer fires. It is queued even when no genero was found.
    QTimer::singleShot(1, this, [this] { m_boxes.person->AfterLoad(); });
}

// Prepares the access box, then reads the member's user and group codes. When the open table is
// "Inactivos" the read is told so, and m_permInactive keeps that choice. A failed read is reported
// and leaves the box with the codes it had.
void frmInicial::loadTab3()
{
    const MembershipLibrary& lib = MembershipLibrary::instance();
    m_boxes.access->setConnection(&m_c);
    m_boxes.access->setDefaultGroup(QStringLiteral("$0001"));
    m_boxes.access->setSecurityTable(QStringLiteral("tbAssociados"));
    m_boxes.access->setUserName(lib.CurrentUser);
    m_permInactive = lib.OpenTable == QLatin1String("Inactivos");
    QString error;
    const std::optional<PermissionEntry> e = ReadPermissions(m_c, Contacto_ID, m_permInactive, &error);
    if (!e) {
        report(QStringLiteral("PreencherCampos"), -2147217900, error);
        return;
    }
    // a member without a row shows no entries (never those of the member shown before)
    m_boxes.access->setUserCode(e->found ? e->userCode : QString());
    m_boxes.access->setGroupCode(e->found && !qv::IsEmptyOrNull(e->groupCode) ? e->groupCode.toString() : QString());
    bool found = false;
    m_boxes.kind->LoadContact(Contacto_ID, false, nullptr, found);
    Frame_Selected = 3;
    Fill_Descrit();
}

// Applies the configured effects to actions and widgets. A name is tried as an action first, then
// as a widget, and skipped if it is neither; an effect without a value leaves that aspect alone.
// It has to run before the member fields are filled or cleared, because those steps use the tags,
// NoDiverso2_Kind and m_noDiverso2Default set here.
void frmInicial::applyDefs(const DefsEffects& e)
{
    for (auto it = e.controls.cbegin(); it != e.controls.cend(); ++it) {
        const ControlEffect& fx = it.value();
        if (QAction* a = action(it.key())) {
            if (fx.visible)
                a->setVisible(*fx.visible);
            if (fx.enabled)
                a->setEnabled(*fx.enabled);
            continue;
        }
        QWidget* w = control(it.key());
        if (!w)
            continue;
        if (fx.visible) {
            w->setVisible(*fx.visible);
            // The layout keeps its own visibility for each box, so it has to learn of the change
            // as well as the widget.
            m_layout.box(it.key()).visible = *fx.visible;
        }
        if (fx.caption)
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(*fx.caption);
        if (fx.toolTip)
            w->setToolTip(*fx.toolTip);
        if (fx.readOnly)
            if (auto* le = qobject_cast<QLineEdit*>(w))
                le->setReadOnly(*fx.readOnly);
        if (fx.tag)
            w->setProperty(modControls::TagProperty, *fx.tag);
    }
    NoDiverso2_Kind = e.noDiverso2Kind;
    static_cast<QLineEdit*>(control(QStringLiteral("FXNo_Diverso2")))
        ->setAlignment(e.noDiverso2RightAligned ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    m_noDiverso2Default = e.noDiverso2Default;
    if (e.widenLabourList) {
        // Stretches the list to the right edge of the button. With the list at left 1200 and the
        // button at left 3000 and 300 wide, the new width is 3000 + 300 - 1200 = 2100. The list is
        // held by reference, so the width is stored in the layout itself before applyGeometry uses
        // it.
        TwipsBox& list = m_layout.box(QStringLiteral("FXSituacao_Laboral_ID"));
        const TwipsBox& button = m_layout.box(QStringLiteral("FXSituacao_Laboral"));
        list.width = button.left + button.width - list.left;
        applyGeometry({QStringLiteral("FXSituacao_Laboral_ID")});
    }
}

// Empties the member fields by loading Null into each. FXNo_Diverso2 is handled apart because it
// needs the kind set by applyDefs. With equipment false, FXEquipamento_ID is left as it is, which
// is how Fill_Associados calls it for a contact id of 0.
void frmInicial::clearMemberFields(bool equipment)
{
    for (const char* name : {"FXNo_Socio", "FXData_Socio", "FXData_Rescisao", "FXNo_Empresa", "FXData_Empresa", "FXNo_Diverso1",
                             "FXEmpresa_ID", "FXBase_ID", "FXCategoria_ID", "FXData_Categoria", "FXSituacao_Laboral_ID",
                             "FXData_Situacao_Laboral", "FXModo_Pagamento_ID", "FXNIB", "FXDiverso1", "FXData_Empresa_Rescisao",
                             "FXData_Obito"})
        modControls::LoadControl(control(QLatin1String(name)), qv::Null(), 0);
    modControls::LoadControl(control(QStringLiteral("FXNo_Diverso2")), qv::Null(), NoDiverso2_Kind);
    if (equipment)
        modControls::LoadControl(control(QStringLiteral("FXEquipamento_ID")), qv::Null(), 0);
    // Has to follow the clearing above, or the default would be wiped again. The default is held
    // as text and loaded as a number.
    if (!m_noDiverso2Default.isEmpty())
        modControls::LoadControl(control(QStringLiteral("FXNo_Diverso2")), qv::ToDouble(m_noDiverso2Default), NoDiverso2_Kind);
}

// Copies one member row into the controls. The caller must have checked that the row exists, and
// the lookup lists must be filled already: an id that is not in its list is shown as no choice.
void frmInicial::loadMemberRow(const qv::db::Recordset& row)
{
    auto load = [&](const char* name, const char* column, int kind = 0) {
        modControls::LoadControl(control(QLatin1String(name)), row.Value(QLatin1String(column)), kind);
    };
    load("FXNo_Socio", "no_socio");
    load("FXData_Socio", "data_socio");
    load("FXData_Rescisao", "data_rescisao");
    load("FXNo_Empresa", "no_empresa");
    load("FXData_Empresa", "data_empresa");
    // With the tag "2", no_diverso1 is shown as a yes or no answer: "1" gives "Sim", while "0" and
    // Null give "Não". Otherwise the column's own value is shown.
    if (control(QStringLiteral("FXMutualidade"))->property(modControls::TagProperty).toString() == QLatin1String("2")) {
        const QVariant v = row.Value(QStringLiteral("no_diverso1"));
        const bool yes = !qv::IsEmptyOrNull(v) && qv::ToDouble(v) != 0; // a text column: read as the runtime reads a number
        modControls::LoadControl(control(QStringLiteral("FXNo_Diverso1")), yes ? QStringLiteral("Sim") : QStringLiteral("Não"), 3);
    } else {
        load("FXNo_Diverso1", "no_diverso1");
    }
    load("FXNo_Diverso2", "no_diverso2", NoDiverso2_Kind);
    for (const auto& [name, column] : {std::pair{"FXEmpresa_ID", "empresa_id"}, std::pair{"FXBase_ID", "base_id"},
                                       std::pair{"FXCategoria_ID", "categoria_id"}, std::pair{"FXData_Categoria", "data_categoria"},
                                       std::pair{"FXSituacao_Laboral_ID", "situacao_laboral_id"},
                                       std::pair{"FXData_Situacao_Laboral", "data_situacao_laboral"},
                                       std::pair{"FXModo_Pagamento_ID", "modo_pagamento_id"}, std::pair{"FXNIB", "nib"},
                                       std::pair{"FXDiverso1", "diverso1"}, std::pair{"FXData_Empresa_Rescisao", "data_empresa_rescisao"},
                                       std::pair{"FXData_Obito", "data_obito"}, std::pair{"FXEquipamento_ID", "equipamento_id"}}) {
        // The cast gives null for controls that are not combo boxes, such as the dates, and these
        // go to the last branch even when the value is Null. A combo takes the value only when one
        // of its items carries that id.
        auto* combo = qobject_cast<QComboBox*>(control(QLatin1String(name)));
        const QVariant v = row.Value(QLatin1String(column));
        if (combo && qv::IsEmptyOrNull(v))
            combo->setCurrentIndex(-1);
        else if (combo && combo->findData(v.toInt(), modControls::ItemDataRole) < 0)
            combo->setCurrentIndex(-1); // a catalogue row that is gone: nothing chosen
        else
            load(name, column);
    }
    const QVariant activo = row.Value(QStringLiteral("activo"));
    modControls::LoadControl(control(QStringLiteral("FXActivo")), activo, 0);
    // An active member has no data_rescisao to show, so a non-zero activo clears the date loaded
    // earlier and locks the field; this must therefore come after that load. Zero unlocks the
    // field and keeps the date, and Null changes neither.
    if (!qv::IsEmptyOrNull(activo)) {
        QWidget* date = control(QStringLiteral("FXData_Rescisao"));
        if (activo.toLongLong() == 0) {
            date->setEnabled(true);
        } else {
            modControls::LoadControl(date, qv::Null(), 0);
            date->setEnabled(false);
        }
    }
    // the member's own credentials, Null included: never the previous member's
    const QVariant pw = row.Value(QStringLiteral("site_password")), user = row.Value(QStringLiteral("site_username"));
    Site_Password = qv::TextOrEmpty(pw);
    Site_Username = qv::TextOrEmpty(user);
}

// Fills the member part of tab 1 in an order that matters: lookup lists, then the configured
// effects, then the member's row, which depends on both. If the configuration or the row cannot be
// read, the error is reported and the step ends with the lists filled and nothing chosen in them.
void frmInicial::Fill_Associados()
{
    withFill([this] {
        struct Lookup {
            const char* control;
            const char* table;
            const char* key;
        };
        static const Lookup lookups[] = {{"FXEmpresa_ID", "tbAssociados_Empresas", "empresa_id"},
                                         {"FXBase_ID", "tbAssociados_Bases", "base_id"},
                                         {"FXCategoria_ID", "tbAssociados_Categorias", "categoria_id"},
                                         {"FXSituacao_Laboral_ID", "tbAssociados_Situacoes_Laborais", "situacao_laboral_id"},
                                         {"FXModo_Pagamento_ID", "tbAssociados_Modos_Pagamentos", "modo_pagamento_id"},
                                         {"FXEquipamento_ID", "tbAssociados_Equipamentos", "equipamento_id"}};
        for (const Lookup& l : lookups) {
            modControlFill::ControlFill(m_c, control(QLatin1String(l.control)),
                                        LookupListQuery(QLatin1String(l.table)),
                                        QStringLiteral("descrit"), QLatin1String(l.key));
            // A Qt combo box selects its first item when an empty list is filled, which would look
            // like a stored choice.
            static_cast<QComboBox*>(control(QLatin1String(l.control)))->setCurrentIndex(-1);
        }
        QString error;
        const std::optional<DefsEffects> defs = ReadDefs(m_c, &error);
        if (!defs) {
            report(QStringLiteral("Fill_Associados"), -2147217900, error);
            return;
        }
        applyDefs(*defs);
        if (Contacto_ID != 0) {
            auto rs = OpenMemberRow(m_c, Contacto_ID);
            if (!rs) {
                report(QStringLiteral("Fill_Associados"), -2147217900, m_c.LastErrorText());
                return;
            }
            // A contact without a member row gets blank fields, FXActivo set to 1 and empty
            // credentials, so nothing of the member shown before remains.
            if (!rs->EOF_()) {
                loadMemberRow(*rs);
            } else {
                clearMemberFields(true);
                modControls::LoadControl(control(QStringLiteral("FXActivo")), 1, 0);
                Site_Password.clear();
                Site_Username.clear();
            }
        } else {
            clearMemberFields(false);
        }
        // Taken from the control after it was filled or cleared, so the tip matches the text now
        // shown.
        control(QStringLiteral("FXNIB"))->setToolTip(static_cast<QLineEdit*>(control(QStringLiteral("FXNIB")))->text());
    });
}

// Colours columns 1 to 3 and leaves the description in column 0 alone. Both colours come from the
// form's palette and so follow the desktop theme.
void frmInicial::setModalityColours(QTreeWidgetItem* item, bool active)
{
    const QColor colour = palette().color(active ? QPalette::ButtonText : QPalette::Dark);
    for (int i = 1; i <= 3; ++i)
        item->setForeground(i, colour);
}

// Rebuilds the list of modalities from the database. A non-zero eventoId makes the matching row
// current and scrolls to it; 0, as passed when tab 2 loads, selects none.
void frmInicial::Fill_Eventos(qint32 eventoId)
{
    // Setting texts and check states makes the tree send change signals, and the flag marks these
    // as coming from the fill. It has to be lowered on the failure path as well.
    m_fillingEvents = true;
    m_listView2->clear();
    QString error;
    const std::optional<QVector<Modality>> rows = ReadModalities(m_c, Contacto_ID, &error);
    if (!rows) {
        m_fillingEvents = false;
        report(QStringLiteral("Fill_Eventos"), -2147217900, error);
        return;
    }
    for (const Modality& m : *rows) {
        auto* item = new QTreeWidgetItem(m_listView2);
        // The id travels with the row as text with a leading "#", so event 12 is stored as "#12".
        item->setData(0, Qt::UserRole, QStringLiteral("#%1").arg(m.eventoId));
        item->setText(0, m.descrit);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m.ticked ? Qt::Checked : Qt::Unchecked);
        for (int i = 1; i <= 3; ++i)
            item->setText(i, m.sub[i]);
        // sub[1] to sub[3] are the visible columns; sub[4] to sub[6] are not displayed but kept on
        // column 0 under UserRole + 4 to UserRole + 6.
        for (int i = 4; i <= 6; ++i)
            item->setData(0, Qt::UserRole + i, m.sub[i]);
        // Rows without a subscription keep the tree's default colours; a subscribed one is drawn
        // in the normal or the dark colour depending on its tick.
        if (m.subscribed)
            setModalityColours(item, m.ticked);
        if (m.eventoId == eventoId && eventoId != 0) {
            m_listView2->setCurrentItem(item);
            m_listView2->scrollToItem(item);
        }
    }
    m_fillingEvents = false;
}

// Refreshes the two header labels, and with them the active state and the rescission date. The
// labels are cleared first, so with no tab selected or after a failed read they stay blank instead
// of showing the previous member.
void frmInicial::Fill_Descrit()
{
    auto* d1 = static_cast<QLabel*>(control(QStringLiteral("Descrit1")));
    auto* d2 = static_cast<QLabel*>(control(QStringLiteral("Descrit2")));
    d1->clear();
    d2->clear();
    if (Frame_Selected == 0)
        return;
    QString error;
    const std::optional<HeaderTexts> h = ReadHeader(m_c, Contacto_ID, &error);
    if (!h) {
        report(QStringLiteral("Fill_Descrit"), -2147217900, error);
        return;
    }
    d1->setText(h->descrit1);
    d2->setText(h->descrit2);
    if (!h->memberFound)
        return;
    withFill([&] {
        modControls::LoadControl(control(QStringLiteral("FXActivo")), h->activo, 0);
        if (qv::IsEmptyOrNull(h->activo))
            return;
        QWidget* date = control(QStringLiteral("FXData_Rescisao"));
        // Follows the same rule as loadMemberRow: active clears and locks the date, inactive
        // unlocks it, Null leaves it alone. A change to one of the two places has to be made in
        // the other.
        if (h->activo.toLongLong() != 0) {
            modControls::LoadControl(date, qv::Null(), 0);
            date->setEnabled(false);
        } else {
            date->setEnabled(true);
        }
    });
}

void frmInicial::Fill_Modified()
{
    QString error;
    const std::optional<QString> line = ReadStatusLine(m_c, Contacto_ID, &error);
    if (!line) {
        report(QStringLiteral("Fill_Modified"), -2147217900, error);
        return;
    }
    // Shown without a timeout, so the line stays until another message replaces or clears it.
    // After a failed read the earlier message is not touched.
    m_status->showMessage(*line);
}


} // namespace qv::membership
