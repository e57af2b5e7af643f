#pragma once
/** @file What tst_everyform checks of each window's place on the screen, its owner and the height of its
 *  inputs (header only, included by tst_everyform). */
#include "windowplace.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QScreen>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

namespace everyform {

/** Windows whose owner is fixed, by objectName: the owner's objectName, or empty for a window shown
 *  without owner. Windows not listed are checked by the general rule of OwnerFaults only. */
inline const QHash<QString, QString>& Owners()
{
    static const QHash<QString, QString> owners{
        {QStringLiteral("frmSAFT"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmSIBSAEPS"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmDescontos"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmHash"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmProcessarQuotas"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmEmailsContactos"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmLiquidarContasAntigas"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmAdvogado"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmAdvogadosDespesas"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmProcessosTrabalhos"), QStringLiteral("frmAdmin")},
        {QStringLiteral("frmMaillings"), QString()},
        {QStringLiteral("frmImprimirCopiasDocumentos"), QString()},
        {QStringLiteral("frmRelatoriosImportacao"), QString()},
        {QStringLiteral("frmUser"), QString()},
        {QStringLiteral("frmContasBancarias"), QString()},
        {QStringLiteral("frmImpressoes"), QString()},
    };
    return owners;
}

/** A window that has an owner and is not transient for it (the window manager would let it fall behind
 *  its owner), a listed window with another owner than its own, a listed ownerless window with one. */
inline QStringList OwnerFaults(QWidget* window)
{
    QStringList out;
    QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    const QString ownerName = owner ? owner->objectName() : QString();
    if (owner && !qv::ui::IsTransientFor(window, owner))
        out << QStringLiteral("tem dono (%1) mas não é transitória para ele").arg(ownerName);
    const auto listed = Owners().constFind(window->objectName());
    if (listed == Owners().constEnd())
        return out;
    if (listed->isEmpty() && owner)
        out << QStringLiteral("devia abrir sem dono, tem %1").arg(ownerName);
    else if (!listed->isEmpty() && ownerName != *listed)
        out << QStringLiteral("devia pertencer a %1, pertence a «%2»").arg(*listed, ownerName);
    return out;
}

/** The window's frame (title bar and borders) outside the free area of its screen; a window that opens
 *  centred on the screen (the quota dialog) elsewhere. */
inline QStringList PlaceFaults(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return {};
    QStringList out;
    const QRect free = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    if (!free.contains(frame))
        out << QStringLiteral("moldura fora da área livre do ecrã: %1,%2 %3 x %4 em %5 x %6")
                   .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height()).arg(free.width()).arg(free.height());
    const QPoint off = frame.center() - free.center();
    if (window->objectName() == QLatin1String("frmQuota") && (std::abs(off.x()) > 1 || std::abs(off.y()) > 1))
        out << QStringLiteral("devia abrir ao centro do ecrã, está a %1,%2 dele").arg(off.x()).arg(off.y());
    return out;
}

/** Shown inputs shorter than their minimum size hint (line edits, combo boxes, date and number boxes),
 *  and lists whose rows are lower than a line of their font: typed or shown text is cut. */
inline QStringList ShortInputs(QWidget* window)
{
    QStringList out;
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) + u':' : w->objectName();
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window) || w->width() <= 0)
            continue;
        const bool inner = qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget());
        if ((qobject_cast<QLineEdit*>(w) && !inner) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) {
            const int need = w->minimumSizeHint().height();
            if (w->height() < need)
                out << QStringLiteral("%1 com %2 px de altura, precisa de %3").arg(name(w)).arg(w->height()).arg(need);
        } else if (auto* v = qobject_cast<QAbstractItemView*>(w)) {
            if (!v->model() || v->model()->rowCount() == 0 || v->model()->columnCount() == 0)
                continue;
            const int row = v->visualRect(v->model()->index(0, 0)).height();
            const int need = v->fontMetrics().height();
            if (row > 0 && row < need)
                out << QStringLiteral("%1: linhas com %2 px de altura, o texto precisa de %3").arg(name(v)).arg(row).arg(need);
        }
    }
    return out;
}

} // namespace everyform
