/*
 * Shows one contact's group as a small menu button and keeps a picked group pending until it is
 * saved. The list in m_groups feeds both the menu and the tooltip text, so it has to be read
 * before a group can be described or chosen. A load resets the pending state and reads the
 * contact's group from the owner table. A menu pick runs through ChooseGroup(), which marks the
 * change that SaveChanges() later writes.
 */
#include "qvkindbox.h"
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace qv::contacts {

QvKindBox::QvKindBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvKindBox1"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("FXTipo"));
    m_button->setToolTip(QStringLiteral("Grupo"));
    // Three dots drawn, not written: the box is one 16-pixel square, too narrow for "..." in the font.
    QPixmap dots(12, 12);
    dots.fill(Qt::transparent);
    {
        // The inner block destroys the painter before the pixmap goes into the icon, since a
        // pixmap must not be copied while it is being painted.
        QPainter p(&dots);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().color(QPalette::ButtonText));
        // The squares cover columns 1-2, 5-6 and 9-10 of the 12, which leaves two clear pixels
        // between them and one at either edge.
        for (int x : {1, 5, 9})
            p.drawRect(x, 8, 2, 2);
    }
    m_button->setIcon(QIcon(dots));
    m_button->setIconSize(dots.size());
    m_button->setAccessibleName(QStringLiteral("..."));
    h->addWidget(m_button);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mnTipos"));
    connect(m_button, &QToolButton::clicked, this, [this] { ShowChoices(0, height()); });
}

bool QvKindBox::LoadTypes()
{
    m_groups.clear();
    if (!ready(QStringLiteral("LoadTypes")))
        return false;
    QString why;
    if (!LoadGroups(*db(), m_typesTable, &m_groups, &why)) {
        report(QStringLiteral("LoadTypes"), why);
        return false;
    }
    return true;
}

QString QvKindBox::describe(const QVariant& id) const
{
    // An absent id and an id missing from m_groups both give an empty text, which showGroup()
    // turns into the plain "Grupo" tooltip.
    if (!id.isValid() || id.isNull())
        return QString();
    for (const Group& g : m_groups)
        if (g.id == id.toLongLong())
            return g.descrit;
    return QString();
}

void QvKindBox::showGroup()
{
    m_text = describe(m_tipo);
    m_button->setToolTip(m_text.isEmpty() ? QStringLiteral("Grupo") : m_text);
    Q_EMIT TipoChanged(m_text);
}

bool QvKindBox::load(qint32 id, bool* found)
{
    m_tipo = QVariant();
    m_inFile = false;
    m_changed = false;
    if (id > 0) {
        if (!ready(QStringLiteral("LoadContact")))
            return false;
        // The groups are read on the first load that needs them. The result is ignored on purpose
        // of the flow: without groups the contact still loads, only its text stays empty.
        if (m_groups.isEmpty() && !m_typesTable.isEmpty())
            LoadTypes();
        bool ok = false;
        const auto group = ReadOwnerGroup(*db(), m_ownerTable, id, &ok);
        if (!ok) {
            report(QStringLiteral("LoadContact"), QStringLiteral("Não foi possível ler o grupo do contacto em \"%1\": %2")
                                                      .arg(m_ownerTable, db()->LastErrorText()));
            showGroup();
            return false;
        }
        // A contact without a row is not a failure; ok alone tells a failed read from an absent
        // row.
        m_inFile = group.has_value();
        if (group)
            m_tipo = *group;
        *found = m_inFile;
    }
    showGroup();
    return true;
}

void QvKindBox::ShowChoices(qint32 X, qint32 Y)
{
    m_menu->clear();
    for (const Group& g : std::as_const(m_groups)) {
        QAction* a = m_menu->addAction(g.descrit);
        a->setCheckable(true);
        // A null QVariant converts to 0, so without the first two tests a group with id 0 would be
        // ticked for a contact that has none.
        a->setChecked(m_tipo.isValid() && !m_tipo.isNull() && m_tipo.toLongLong() == g.id);
        const qint32 gid = qint32(g.id);
        connect(a, &QAction::triggered, this, [this, gid] { ChooseGroup(gid); });
    }
    m_menu->popup(mapToGlobal(QPoint(X, Y)));
}

bool QvKindBox::ChooseGroup(qint32 TipoId)
{
    // Unknown ids are turned away before any state changes, so a refused call leaves the earlier
    // choice as it was.
    if (std::none_of(m_groups.cbegin(), m_groups.cend(), [&](const Group& g) { return g.id == TipoId; }))
        return false;
    m_tipo = TipoId;
    m_changed = true;
    showGroup();
    markChanged();
    return true;
}

qint32 QvKindBox::SaveChanges(const QString& User)
{
    Q_UNUSED(User);
    if (!m_changed)
        return -1;
    if (!ready(QStringLiteral("SaveChanges")))
        return 0;
    QString why;
    // On failure m_changed stays set, so the choice is still pending and a later call tries again.
    if (!WriteOwnerGroup(*db(), m_ownerTable, ContactId(), m_tipo, &why)) {
        report(QStringLiteral("SaveChanges"), why);
        return 0;
    }
    m_inFile = true;
    m_changed = false;
    return -1;
}

} // namespace qv::contacts
