#pragma once
/** @file The console's menus and tool launchers as data: the 18 pop-up menus of the list (hidden menus
 *  of the menu bar), the "&Ferramentas" menu, what each tool entry launches and which import window each
 *  import code opens. The window builds its menu bar from these tables. */
#include <QList>
#include <QString>

namespace qv::console {

struct MenuEntry {
    QString name;            ///< objectName; empty for an unnamed separator
    QString caption;         ///< empty for a separator
    QList<MenuEntry> children;
    bool separator() const { return caption.isEmpty(); }
};

/** The 18 pop-up menus in form order, with their entries. */
const QList<MenuEntry>& PopupMenus();
/** The entries of "&Ferramentas" in order (sub-menus with their entries). */
const QList<MenuEntry>& ToolsMenu();

/** How a tool entry starts its tool. */
enum class Launch {
    Audience,    ///< a new window of the tool, strView set for an audience, kept as the tool's last window
    OwnedWindow, ///< a new window shown with the console as its owner, not kept
    FreeWindow,  ///< a new window without owner, kept as the tool's last window
    Import,      ///< the import file reader, started with the console, a type code, a caption and a kind
    Members,     ///< QvMembership.Quotas: Login, then ShowRemoverQuotas with the console
    Insurance    ///< QvInsure.General: Login, then one operation with the console
};

struct ToolLauncher {
    QString entry;       ///< menu entry (its click handler is entry + "_Click")
    Launch launch;
    QString form;        ///< window created (form name), or the component class
    QString strView;     ///< audience view (Audience only; "" sets nothing)
    bool ownedByConsole = false;
    qint32 code = 0;     ///< import type code
    QString caption;     ///< import caption
    QString kind;        ///< import kind
    QString operation;   ///< insurance operation / members-library member
};

const QList<ToolLauncher>& ToolLaunchers();
const ToolLauncher* FindLauncher(const QString& entry);

/** What MakeImport opens for a type code. */
struct ImportKind {
    qint32 code;
    QString form;
    QString ficheiro; ///< the contact table of the contact import ("" for the others)
};

const QList<ImportKind>& ImportKinds();
const ImportKind* FindImportKind(qint32 code);

/** Class names of the outside components the console creates. */
inline const QString ImportReaderClass = QStringLiteral("QvImportWizard.General");
inline const QString InsureClass = QStringLiteral("QvInsure.General");
inline const QString QuotasClass = QStringLiteral("QvMembership.Quotas");
inline const QString CompanyRecordClass = QStringLiteral("QvEmpresa.General");

} // namespace qv::console
