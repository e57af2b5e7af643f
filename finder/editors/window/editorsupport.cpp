/*
 * Gives the editor windows their common plumbing: error reports, by-name access to the object that
 * opened them, list icons, and window style and placement. Both by-name helpers accept a null
 * opener but differ on failure: MainMember silently yields an empty value, while CallMain reports
 * through ReportEditorError. A window must be sized before it is centred, since both centring
 * functions work from its current width and height.
 */
#include "editorsupport.h"
#include "components.h"
#include "moderrors.h"
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace qv::finder::editors {

void ReportEditorError(const QString& form, const QString& procedure, int number, const QString& description,
                       const QString& label)
{
    modErrors::ReportDescription(QStringLiteral("Pesquisas"), label, form, procedure, {number, description});
}

QVariant MainMember(QObject* mainClass, const QString& member)
{
    if (!mainClass)
        return QVariant();
    QVariantList args;
    QVariant result;
    // A true result means the call failed; the caller then gets an empty QVariant, whose toInt()
    // is 0.
    if (qv::CallByName(mainClass, member, args, &result))
        return QVariant();
    return result;
}

void CallMain(QObject* mainClass, const QString& member, const QVariantList& args, const QString& form,
              const QString& procedure)
{
    if (!mainClass)
        return;
    QVariantList a = args;
    if (const qv::ComponentError e = qv::CallByName(mainClass, member, a))
        ReportEditorError(form, procedure, e.number, e.description);
}

QIcon EditorPicture(int n)
{
    static const QColor colours[] = {QColor(70, 110, 170), QColor(60, 140, 80), QColor(190, 120, 40)};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Clamping n affects the colour only: 0 takes the first and 7 the third, yet 7 draws two lines
    // because the short third line needs exactly 3.
    p.setPen(colours[qBound(1, n, 3) - 1].darker(130));
    p.setBrush(colours[qBound(1, n, 3) - 1].lighter(160));
    p.drawRoundedRect(QRectF(2.5, 2.5, 11, 11), 2, 2);
    p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
    if (n >= 2)
        p.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
    if (n == 3)
        p.drawLine(QPointF(5, 12), QPointF(8, 12));
    return QIcon(pm);
}

void MakeToolWindow(QWidget* w, QWidget* owner, int twWidth, int twHeight, const QString& caption)
{
    w->setParent(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->setWindowTitle(caption);
    // Twips become pixels at 15 to one, rounded to the nearest: 7800 by 5400 gives 520 by 360.
    w->setFixedSize(int(twWidth / 15.0 + 0.5), int(twHeight / 15.0 + 0.5));
}

void CentreOnScreen(QWidget* w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

void CentreOnOwner(QWidget* w)
{
    const QWidget* owner = w->parentWidget();
    QRect area = owner ? owner->frameGeometry() : QRect();
    // An owner whose geometry is empty is treated like a missing one.
    if (area.isEmpty() && QGuiApplication::primaryScreen())
        area = QGuiApplication::primaryScreen()->availableGeometry();
    w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

} // namespace qv::finder::editors
