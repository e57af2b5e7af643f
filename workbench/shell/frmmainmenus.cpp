/*
 * Builds two pop-up menus and makes their entries reachable by name. The constructor creates the
 * menus as children of this widget, which deletes them with itself, and passes each entry through
 * add, which files the action in the one hash that Entry searches. The order of the add calls is
 * the order on screen.
 */
#include "frmmainmenus.h"
#include <QAction>
#include <QMenu>

namespace qv::workbench {

FrmMainMenus::FrmMainMenus(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmMain_Menus"));
    m_mnMenu = new QMenu(QStringLiteral("Menu"), this);
    m_mnMenu->setObjectName(QStringLiteral("mnMenu"));
    m_mnOpcoes = new QMenu(QStringLiteral("Opções"), this);
    m_mnOpcoes->setObjectName(QStringLiteral("mnOpcoes"));
    add(m_mnMenu, QStringLiteral("mnAbrir"), QStringLiteral("&Abrir"));
    add(m_mnMenu, QStringLiteral("mnNovo"), QStringLiteral("&Novo"));
    add(m_mnMenu, QStringLiteral("mnBar1"), QStringLiteral("-"));
    add(m_mnMenu, QStringLiteral("mnApagar"), QStringLiteral("Apaga&r"));
    add(m_mnMenu, QStringLiteral("mnBar2"), QStringLiteral("-"));
    add(m_mnMenu, QStringLiteral("mnImprimir"), QStringLiteral("&Imprimir"));
    add(m_mnMenu, QStringLiteral("mnbar3"), QStringLiteral("-"));
    add(m_mnMenu, QStringLiteral("mnPesquisaAvancada"), QStringLiteral("&Pesquisa Avançada"));
    add(m_mnMenu, QStringLiteral("mnbar4"), QStringLiteral("-"));
    add(m_mnMenu, QStringLiteral("mnSair"), QStringLiteral("Sair da aplicação"));
    add(m_mnOpcoes, QStringLiteral("mnEditarLayout"), QStringLiteral("Editar layout das colunas"));
    add(m_mnOpcoes, QStringLiteral("mnRepor"), QStringLiteral("Repor layout original"));
    add(m_mnOpcoes, QStringLiteral("mnbar5"), QStringLiteral("-"));
    add(m_mnOpcoes, QStringLiteral("mnSeguranca"), QStringLiteral("Segurança"));
    add(m_mnOpcoes, QStringLiteral("mnbar6"), QStringLiteral("-"));
    // Both menus share one hash, so this second exit entry needs a name of its own; a repeated
    // name would replace the first entry in the lookup.
    add(m_mnOpcoes, QStringLiteral("mnSair2"), QStringLiteral("Sair da aplicação"));
}

QAction* FrmMainMenus::add(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = nullptr;
    // A caption of exactly "-" makes a separator. It is named and registered like the other
    // entries, so Entry finds it too.
    if (caption == QLatin1String("-")) {
        a = menu->addSeparator();
    } else {
        a = menu->addAction(caption);
    }
    a->setObjectName(name);
    a->setProperty("Tag", QString());
    m_entries.insert(name, a);
    return a;
}

} // namespace qv::workbench
