/*
 * Holds the life cycle that the menu editors have in common, from creation by node kind to closing
 * after a save. The first show event runs the editor's Form_Load, and a successful save ends in
 * finishSave. Closing deletes the object, so an opener must not keep a plain pointer to it.
 */
#include "menueditor.h"
#include "frmsecurity.h"
#include "frmtbmenumain.h"
#include "frmtbmenumainitems.h"
#include "frmtbmenumainsub.h"
#include "prompter.h"
#include "securityui.h"

namespace qv::workbench {

Qt::WindowFlags EditorWindowFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

MenuEditor* NewMenuEditor(qv::menuadmin::NodeKind kind, QWidget* owner, qv::db::Connection& c)
{
    switch (kind) {
    case qv::menuadmin::NodeKind::Main:
        return new FrmTbMenuMain(owner, c);
    case qv::menuadmin::NodeKind::Sub:
        return new FrmTbMenuMainSub(owner, c);
    case qv::menuadmin::NodeKind::Item:
        return new FrmTbMenuMainItems(owner, c);
    case qv::menuadmin::NodeKind::None:
        break;
    }
    return nullptr;
}

MenuEditor::MenuEditor(QWidget* owner, qv::db::Connection& c, const QString& name, const QString& caption)
    : QWidget(owner, EditorWindowFlags())
    , m_c(c)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
}

void MenuEditor::Command2_Click()
{
    close();
}

void MenuEditor::showEvent(QShowEvent* event)
{
    // The flag is set before Form_Load runs, so a further show event, even one arriving during the
    // load, does not load again and overwrite what was typed.
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
        security::CenterOnScreen(this);
    }
    QWidget::showEvent(event);
}

bool MenuEditor::refuseUnloaded()
{
    if (!m_loadFailed)
        return false;
    qv::MsgBox(QStringLiteral("Não foi possível ler o registo. Feche a janela e volte a abri-la antes de gravar."),
               qv::Mb::Information, windowTitle());
    return true;
}

void MenuEditor::finishSave(qv::menuadmin::NodeKind kind)
{
    // FrmMain is a QPointer and turns null when the security window is destroyed; the editor then
    // just closes. Fill comes before SelectNode because a new row has no node until the tree is
    // read again.
    if (FrmMain) {
        if (!FrmMain->Fill())
            return;
        FrmMain->SelectNode(qv::menuadmin::NodeKeyText(kind, ID));
    }
    close();
}

} // namespace qv::workbench
