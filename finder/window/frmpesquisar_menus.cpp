/*
 * Builds four menus once, in the constructor, and keeps their named actions in one hash, so the
 * window reads and changes ticks, enabling and visibility by name. A click travels from the
 * QAction to the lambda in add(), which undoes Qt's own toggle and then calls the member on
 * MainForm; a tick therefore changes only when the window calls setChecked(). Enabling is kept
 * twice, on the action and in m_disabled, and questions are answered from the latter. Names are
 * case sensitive and must be unique across all four menus.
 */
#include "frmpesquisar_menus.h"
#include <QAction>
#include <QKeySequence>

namespace qv::finder {

frmPesquisar_Menus::frmPesquisar_Menus(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPesquisar_Menus"));
    // An explicit hide keeps this child widget from appearing when its parent is shown. The menus
    // are separate pop-ups and open all the same.
    hide();

    // The menus are children of this holder and the actions children of their menus, so deleting
    // the holder frees them all.
    mnFicheiro = new QMenu(QStringLiteral("&Opções de Ficheiro"), this);
    mnFicheiro->setObjectName(QStringLiteral("mnFicheiro"));
    add(mnFicheiro, QStringLiteral("mnRegisto"), QStringLiteral("&Abrir"), &frmPesquisar::mnRegisto_Click, QStringLiteral("Ctrl+A"));
    add(mnFicheiro, QStringLiteral("mnNovoRegisto"), QStringLiteral("&Novo"), &frmPesquisar::mnNovoRegisto_Click, QStringLiteral("Ctrl+N"));
    separator(mnFicheiro, QStringLiteral("mnt2"));
    add(mnFicheiro, QStringLiteral("mnRestringuir"), QStringLiteral("&Pesquisar"), &frmPesquisar::mnRestringuir_Click, QStringLiteral("Ctrl+S"));
    add(mnFicheiro, QStringLiteral("mnLimpar"), QStringLiteral("&Limpar Pesquisa"), &frmPesquisar::mnLimpar_Click, QStringLiteral("Ctrl+L"));
    // Must follow the add() for the same name. Before it, the call would only note the state in
    // m_disabled and leave the later action enabled.
    setItemEnabled(QStringLiteral("mnLimpar"), false);
    add(mnFicheiro, QStringLiteral("mnRefrescar"), QStringLiteral("&Refrescar"), &frmPesquisar::mnRefrescar_Click);
    setItemEnabled(QStringLiteral("mnRefrescar"), false);
    separator(mnFicheiro);
    add(mnFicheiro, QStringLiteral("mnImprimir"), QStringLiteral("&Imprimir"), &frmPesquisar::mnImprimir_Click, QStringLiteral("Ctrl+P"));
    add(mnFicheiro, QStringLiteral("mnVisualizar"), QStringLiteral("&Ver Impressão"), &frmPesquisar::mnVisualizar_Click);
    separator(mnFicheiro);
    add(mnFicheiro, QStringLiteral("mnSair"), QStringLiteral("&Sair"), &frmPesquisar::mnSair_Click, QStringLiteral("Ctrl+Q"));

    mnO = new QMenu(QStringLiteral("&Opções de Pesquisa"), this);
    mnO->setObjectName(QStringLiteral("mnO"));
    // A top menu does not pass through sub(), so its own action is registered by hand. The other
    // three top menus are not registered, and item() returns nullptr for their names.
    m_items.insert(QStringLiteral("mnO"), mnO->menuAction());
    QMenu* logica = sub(mnO, QStringLiteral("mnLógica"), QStringLiteral("&Lógica"));
    // The two logic items are independent check items with no QActionGroup, so Qt does not clear
    // one when the other is ticked. The window has to set both. The same holds for the items under
    // mnGrupos and mnCampo.
    add(logica, QStringLiteral("mnIgual"), QStringLiteral("&Igual"), &frmPesquisar::mnIgual_Click, {}, true);
    add(logica, QStringLiteral("mnDiferente"), QStringLiteral("&Diferente"), &frmPesquisar::mnDiferente_Click, {}, true);
    QMenu* grupos = sub(mnO, QStringLiteral("mnGrupos"), QStringLiteral("&Grupos"));
    // The item is named "mnE" while its handler is mne_Click. Lookups need the capital letter.
    add(grupos, QStringLiteral("mnE"), QStringLiteral("&e"), &frmPesquisar::mne_Click, {}, true);
    add(grupos, QStringLiteral("mnou"), QStringLiteral("&ou"), &frmPesquisar::mnou_Click, {}, true);
    QMenu* campo = sub(mnO, QStringLiteral("mnCampo"), QStringLiteral("&Campo"));
    add(campo, QStringLiteral("mnParte_Inicial"), QStringLiteral("Parte &Inicial"), &frmPesquisar::mnParte_Inicial_Click, {}, true);
    add(campo, QStringLiteral("mnParte_Final"), QStringLiteral("Parte &Final"), &frmPesquisar::mnParte_Final_Click, {}, true);
    add(campo, QStringLiteral("mnQualquer_Parte"), QStringLiteral("&Qualquer Parte"), &frmPesquisar::mnQualquer_Parte_Click, {}, true);
    add(campo, QStringLiteral("mnInteiro"), QStringLiteral("In&teiro"), &frmPesquisar::mnInteiro_Click, {}, true);
    separator(mnO);
    // An item without a handler, ticked and hidden: it serves as a flag that checked() reads as
    // true until setChecked() changes it. With no member nothing is connected, so nothing would
    // undo a toggle by click.
    QAction* opcoes = add(mnO, QStringLiteral("mnOpcoesPesquisa"), QStringLiteral("Ver &Opções de Pesquisa"), nullptr, {}, true);
    opcoes->setChecked(true);
    opcoes->setVisible(false);
    add(mnO, QStringLiteral("mnIgnorar"), QStringLiteral("&Ignorar espaços entre palavras"), &frmPesquisar::mnIgnorar_Click, {}, true)->setChecked(true);
    add(mnO, QStringLiteral("mnSelect"), QStringLiteral("Pesquisar após primir &ENTER"), &frmPesquisar::mnSelect_Click, {}, true)->setChecked(true);
    add(mnO, QStringLiteral("mnLimparAuto"), QStringLiteral("&Limpar Pesquisa Automaticamente"), &frmPesquisar::mnLimparAuto_Click, {}, true);
    separator(mnO);
    add(mnO, QStringLiteral("mnExpandirListagem"), QStringLiteral("&Expandir Listagem"), &frmPesquisar::mnExpandirListagem_Click, QStringLiteral("Ctrl+E"));
    add(mnO, QStringLiteral("mnAutoExpandir"), QStringLiteral("&Auto-expandir Listagem"), &frmPesquisar::mnAutoExpandir_Click, {}, true);
    separator(mnO);
    QMenu* listagem = sub(mnO, QStringLiteral("mnListagem"), QStringLiteral("&Editar Layout"));
    add(listagem, QStringLiteral("mnParametros"), QStringLiteral("Editar layout dos campos de pesquisa"), &frmPesquisar::mnParametros_Click);
    add(listagem, QStringLiteral("mnCampos_Listagem"), QStringLiteral("Editar layout das colunas"), &frmPesquisar::mnCampos_Listagem_Click);
    add(listagem, QStringLiteral("mnEditarImpressao"), QStringLiteral("Editar layout de impressão"), &frmPesquisar::mnEditarImpressao_Click);
    separator(listagem);
    add(listagem, QStringLiteral("mnDefinir_Campos"), QStringLiteral("&Editar campos e tabelas (largura das colunas de impressão)"), &frmPesquisar::mnDefinir_Campos_Click);
    separator(listagem);
    add(listagem, QStringLiteral("mnRepor"), QStringLiteral("Repor predefinições iniciais"), &frmPesquisar::mnRepor_Click);
    separator(mnO);
    add(mnO, QStringLiteral("mnAjuda"), QStringLiteral("&Ajuda"), &frmPesquisar::mnAjuda_Click);

    mnColunas = new QMenu(QStringLiteral("Colunas"), this);
    mnColunas->setObjectName(QStringLiteral("mnColunas"));
    // This runs the same member as mnCampos_Listagem but needs a name of its own, because a second
    // insert under one name would replace the first action in m_items. The mnRepor1 and mnRepor2
    // items follow the same pattern.
    add(mnColunas, QStringLiteral("mnColunasEditar"), QStringLiteral("Editar layout das colunas"), &frmPesquisar::mnCampos_Listagem_Click);
    add(mnColunas, QStringLiteral("mnRepor1"), QStringLiteral("Repor predefinições iniciais"), &frmPesquisar::mnRepor_Click);

    mnCampos = new QMenu(QStringLiteral("Campos"), this);
    mnCampos->setObjectName(QStringLiteral("mnCampos"));
    add(mnCampos, QStringLiteral("mnCamposEditar"), QStringLiteral("Editar layout dos campos de pesquisa"), &frmPesquisar::mnParametros_Click);
    add(mnCampos, QStringLiteral("mnRepor2"), QStringLiteral("Repor predefinições iniciais"), &frmPesquisar::mnRepor_Click);
}

// Creates an action, registers it under its name and connects it when a member is given. The
// action is returned so that the caller can set an initial tick.
QAction* frmPesquisar_Menus::add(QMenu* menu, const QString& name, const QString& caption, Handler member,
                                 const QString& shortcut, bool checkable)
{
    auto* a = new QAction(caption, menu);
    a->setObjectName(name);
    a->setCheckable(checkable);
    if (!shortcut.isEmpty()) {
        // Shown beside the caption only; the window serves the keys itself.
        a->setShortcut(QKeySequence(shortcut));
        a->setShortcutContext(Qt::WidgetShortcut);
    }
    menu->addAction(a);
    m_items.insert(name, a);
    if (member) {
        // Qt has already flipped a checkable item when triggered arrives, and on is the new state.
        // Clicking a ticked item gives on = false, the tick is put back to true, and the member
        // then decides. setChecked() does not emit triggered, so this cannot call itself.
        connect(a, &QAction::triggered, this, [this, a, member](bool on) {
            if (a->isCheckable())
                a->setChecked(!on); // ticks are set by the window, never by the click itself
            // MainForm is a QPointer and turns null when the window is destroyed, so a late click
            // is dropped.
            if (MainForm)
                (MainForm->*member)();
        });
    }
    return a;
}

// What gets registered is the submenu's entry in its parent menu. Disabling or hiding that name
// therefore affects the whole submenu at once.
QMenu* frmPesquisar_Menus::sub(QMenu* menu, const QString& name, const QString& caption)
{
    QMenu* m = menu->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    m_items.insert(name, m->menuAction());
    return m;
}

// Only a named separator can be found again, for instance to hide it. The others stay out of
// m_items, where they would all share the empty name.
QAction* frmPesquisar_Menus::separator(QMenu* menu, const QString& name)
{
    QAction* a = menu->addSeparator();
    if (!name.isEmpty()) {
        a->setObjectName(name);
        m_items.insert(name, a);
    }
    return a;
}

// An unknown name answers false, the same as an item without a tick.
bool frmPesquisar_Menus::checked(const QString& name) const
{
    QAction* a = item(name);
    return a && a->isChecked();
}

void frmPesquisar_Menus::setChecked(const QString& name, bool on)
{
    if (QAction* a = item(name))
        a->setChecked(on);
}

// Answers from the recorded wish, not from QAction::isEnabled(), so hiding an item does not alter
// the result. An item whose state was never set counts as enabled, an unknown name as not enabled.
bool frmPesquisar_Menus::itemEnabled(const QString& name) const
{
    return item(name) && !m_disabled.value(name, false);
}

// The state is recorded even when no such item exists, but itemEnabled() still answers false for
// that name because it looks for the action first.
void frmPesquisar_Menus::setItemEnabled(const QString& name, bool on)
{
    m_disabled[name] = !on;
    if (QAction* a = item(name))
        a->setEnabled(on);
}

void frmPesquisar_Menus::setItemVisible(const QString& name, bool on)
{
    if (name == QLatin1String("mnO"))
        return; // marked hidden, it still pops up
    if (QAction* a = item(name))
        a->setVisible(on);
}

} // namespace qv::finder
