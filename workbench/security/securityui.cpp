/*
 * Fills combo boxes from queries, builds the OK and Cancel row, paints the tree and list icons in
 * code and holds the wait cursor for an object's lifetime. FillCombo stores a row's key as item
 * data under modControls::ItemDataRole and ChosenId reads it back from there, so both must use the
 * same role. The icons need no image files: drawn paints a shape in a colour that TreePicture or
 * ListPicture picks.
 */
#include "securityui.h"
#include "connection.h"
#include "menunodes.h"
#include "qvvariant.h"
#include "moddata.h"
#include "modcontrols.h"
#include "vbruntime.h"
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QWidget>

namespace qv::workbench::security {

void Report(const QString& module, const QString& procedure, const modErrors::RtError& err, bool allNonZero)
{
    // The flag is inverted on its way out: allNonZero false passes true twice, which asks for both
    // exceptions.
    modErrors::ReportDescription(QString(), QString(), module, procedure, err, !allNonZero, !allNonZero);
}

bool FillCombo(qv::db::Connection& c, QComboBox* combo, const QString& sql, const QVariantList& params,
               const QString& textColumn, const QString& idColumn, modErrors::RtError* error)
{
    // Holds the combo's signals until the function returns, early return included, so no slot sees
    // a half-filled list.
    const QSignalBlocker block(combo);
    combo->clear();
    auto rs = c.OpenRecordset(sql, params);
    if (!rs) {
        if (error)
            *error = qv::menuadmin::LastError(c);
        return false;
    }
    const int textIndex = rs->FieldIndex(textColumn);
    const int idIndex = idColumn.isEmpty() ? -1 : rs->FieldIndex(idColumn);
    if (textIndex >= 0 && (idColumn.isEmpty() || idIndex >= 0))
        for (; !rs->EOF_(); rs->MoveNext()) {
            const QVariant text = rs->Value(textIndex);
            if (qv::IsEmptyOrNull(text))
                continue;
            combo->addItem(modData::ValueText(text));
            // Rows with a blank text are skipped, so the entry's position is taken from count() -
            // 1 and not from the row number. A Null id is stored as 0.
            if (idIndex >= 0)
                combo->setItemData(combo->count() - 1, rs->Value(idIndex).toInt(), modControls::ItemDataRole);
        }
    // QComboBox selects the first entry by itself when filled from empty, hence the reset.
    combo->setCurrentIndex(-1);
    return true;
}

QVariant ChosenId(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return qv::Null();
    return combo->itemData(combo->currentIndex(), modControls::ItemDataRole);
}

QHBoxLayout* OkCancelRow(QWidget* window, const QString& okCaption, const std::function<void()>& ok,
                         const std::function<void()>& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    auto* okButton = new QPushButton(okCaption, window);
    okButton->setObjectName(QStringLiteral("Command1"));
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancelar"), window);
    cancelButton->setObjectName(QStringLiteral("Command2"));
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(okButton, &QPushButton::clicked, window, ok);
    QObject::connect(cancelButton, &QPushButton::clicked, window, cancel);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    return row;
}

int Px(int twips)
{
    return qv::TwipsToPixels(twips);
}

void CenterOnScreen(QWidget* w)
{
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Uses the widget's current size, so size it first: 400 x 300 on an area of 1920 x 1040
        // from 0,0 goes to 959 - 200, 519 - 150 = 759, 369.
        w->move(r.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

namespace {

QIcon drawn(const QColor& fill, int shape)
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents until it is filled.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(fill.darker(160));
    p.setBrush(fill);
    switch (shape) {
    case 0: // folder
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 6, 2);
        break;
    case 1: // arrow
        p.drawPolygon(QPolygon({QPoint(4, 2), QPoint(12, 8), QPoint(4, 14)}));
        break;
    case 2: // page with lines
        p.drawRect(3, 1, 10, 14);
        p.drawLine(5, 5, 11, 5);
        p.drawLine(5, 8, 11, 8);
        p.drawLine(5, 11, 11, 11);
        break;
    case 3: // person
        p.drawEllipse(5, 1, 6, 6);
        p.drawRoundedRect(2, 8, 12, 7, 3, 3);
        break;
    default: // two people
        p.drawEllipse(1, 2, 5, 5);
        p.drawEllipse(9, 2, 5, 5);
        p.drawRoundedRect(0, 8, 7, 7, 2, 2);
        p.drawRoundedRect(8, 8, 7, 7, 2, 2);
        break;
    }
    return QIcon(pm);
}

} // namespace

QIcon TreePicture(int index)
{
    switch (index) {
    case 1:
        return drawn(QColor(0xF5, 0xF5, 0xF5), 2);
    case 2:
        return drawn(QColor(0xF0, 0xC8, 0x50), 0);
    default:
        return drawn(QColor(0x50, 0x80, 0xC8), 1);
    }
}

QIcon ListPicture(int index)
{
    return index == 1 ? drawn(QColor(0x60, 0xA0, 0x60), 3) : drawn(QColor(0x80, 0x80, 0xC0), 4);
}

WaitPointer::WaitPointer()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitPointer::~WaitPointer()
{
    restore();
}

void WaitPointer::restore()
{
    // Override cursors are stacked, so a second restore would pop one set elsewhere; the flag
    // makes the destructor harmless after an explicit restore.
    if (m_on) {
        m_on = false;
        QApplication::restoreOverrideCursor();
    }
}

} // namespace qv::workbench::security
