// frmAdmin's menu bar (built from the console's menu tables) and the pictures of its image list.
#include "consolemenus.h"
#include "frmadmin.h"
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>

namespace qv::backroom {

using namespace qv::console;

/** The six 16 x 16 pictures of ImageList1 by their 1-based index: a folder, a table with a pointing hand,
 *  a document with a seal, two networked computers, a key, a document with a green tick. */
QPixmap ConsolePicture(int index)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto page = [&](const QColor& paper) {
        p.setPen(QColor(90, 90, 90));
        p.setBrush(paper);
        p.drawRect(3, 1, 9, 13);
        p.setPen(QColor(150, 150, 150));
        for (int y = 4; y <= 10; y += 2)
            p.drawLine(5, y, 10, y);
    };
    switch (index) {
    case 1: // folder
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 14, 10);
        p.drawRect(1, 2, 6, 3);
        break;
    case 2: // table with a pointing hand
        p.setPen(QColor(60, 60, 120));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 11, 10);
        p.drawLine(1, 4, 12, 4);
        p.drawLine(6, 1, 6, 11);
        p.setBrush(QColor(250, 210, 170));
        p.drawEllipse(QRectF(9, 9, 6, 6));
        break;
    case 3: // document with a seal
        page(Qt::white);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(QRectF(9, 10, 5, 5));
        break;
    case 4: // two networked computers
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(120, 170, 230));
        p.drawRect(1, 2, 6, 5);
        p.drawRect(9, 8, 6, 5);
        p.drawLine(4, 7, 4, 11);
        p.drawLine(4, 11, 9, 11);
        break;
    case 5: { // key
        p.setPen(QPen(QColor(170, 130, 20), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 6, 6));
        p.drawLine(6, 6, 14, 14);
        p.drawLine(12, 12, 14, 10);
        break;
    }
    case 6: { // document with a green tick
        page(Qt::white);
        p.setPen(QPen(QColor(20, 150, 40), 2));
        QPainterPath tick;
        tick.moveTo(7, 11);
        tick.lineTo(9.5, 14);
        tick.lineTo(15, 7);
        p.drawPath(tick);
        break;
    }
    default:
        break;
    }
    return pm;
}

void frmAdmin::addEntries(QMenu* menu, const QList<MenuEntry>& entries)
{
    for (const MenuEntry& e : entries) {
        if (e.separator()) {
            QAction* s = menu->addSeparator();
            if (!e.name.isEmpty()) {
                s->setObjectName(e.name);
                m_entries.insert(e.name, s);
            }
            continue;
        }
        if (!e.children.isEmpty()) {
            QMenu* sub = menu->addMenu(e.caption);
            sub->setObjectName(e.name);
            sub->menuAction()->setObjectName(e.name);
            m_menus.insert(e.name, sub);
            addEntries(sub, e.children);
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        a->setObjectName(e.name);
        m_entries.insert(e.name, a);
        const QString name = e.name;
        connect(a, &QAction::triggered, this, [this, name] { RunEntry(name); });
    }
}

void frmAdmin::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    bar->setNativeMenuBar(false);

    QMenu* ficheiro = bar->addMenu(QStringLiteral("&Ficheiro"));
    ficheiro->setObjectName(QStringLiteral("mnFicheiro"));
    m_menus.insert(ficheiro->objectName(), ficheiro);
    addEntries(ficheiro, {MenuEntry{QStringLiteral("mnSair"), QStringLiteral("&Sair"), {}}});

    // The list's pop-up menus are hidden menus of the bar, between "&Ficheiro" and "&Ferramentas".
    for (const MenuEntry& popup : PopupMenus()) {
        QMenu* m = bar->addMenu(popup.caption);
        m->setObjectName(popup.name);
        m->menuAction()->setObjectName(popup.name);
        m->menuAction()->setVisible(false);
        m_menus.insert(popup.name, m);
        addEntries(m, popup.children);
    }

    QMenu* tools = bar->addMenu(QStringLiteral("&Ferramentas"));
    tools->setObjectName(QStringLiteral("mnFerramentas"));
    m_menus.insert(tools->objectName(), tools);
    addEntries(tools, ToolsMenu());

    QMenu* help = bar->addMenu(QStringLiteral("&Ajuda"));
    help->setObjectName(QStringLiteral("mnAjuda"));
    m_menus.insert(help->objectName(), help);
}

} // namespace qv::backroom
