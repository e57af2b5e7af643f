#pragma once
/** @file The drawn column-header bar (`ColumnHeaderBar`) above the search window's result list: one
 *  caption, separator, grab handle, hover and pressed image per list column, and one sort mark.
 *  Geometry in twips, in the host window's coordinates. */
#include "skin.h"
#include <QObject>
#include <QPointer>
#include <QVector>
#include <functional>

namespace qv::finder {

/** What the bar reads from and writes to the list view's columns (c is 1-based, widths in twips). */
struct HeaderColumns {
    std::function<int()> count;
    std::function<double(int c)> width;
    std::function<void(int c, double twips)> setWidth;
    std::function<int(int c)> alignment; ///< 0 left, 1 right, 2 centre
    std::function<QString(int c)> text;
};

class ColumnHeaderBar : public QObject {
    Q_OBJECT
public:
    /** Creates the strip and the members 0 at their design places on host. stripTop is the strip's
     *  design top (4605 in the search window). */
    ColumnHeaderBar(QWidget* host, const HeaderColumns& columns, QObject* parent = nullptr);

    // Window hooks.
    std::function<void(const QString&)> groundZero;   ///< the hover reset
    std::function<void(int k)> captionClicked;        ///< release of a caption with a button other than right
    std::function<void(int k)> captionMenu;           ///< release of a caption with the right button
    std::function<void()> processEvents;              ///< lets pending window messages run

    /** `ColumnBar_Origin`: strip left + 45, rounded; set once. */
    int origin() const { return m_origin; }
    int columnBarX() const { return m_x; }
    int columnOrder() const { return m_order; }

    void FillHeaders();   ///< `ListView1_FillHeaders`
    void ClearHeaders();  ///< `ListView1_ClearHeaders`
    /** `ListView1_SetColumnOrder`; false when there is no caption with that index. */
    bool SetColumnOrder(int index);

    /** Moves the strip and every element to a new strip top (list expansion), with the hiding,
     *  pauses and offsets of the expansion. */
    void MoveToStripTop(int stripTop);

    // Event entry points (x, y in twips relative to the element; button masks 1, 2, 4).
    void HandleDown(int index, int button, double x);
    void HandleMove(int index, int buttons, double x);
    void HandleUp(int index);
    void CaptionMove(int index);
    void CaptionDown(int index);
    void CaptionUp(int index, int button);

    SkinControl* strip() const { return m_strip; }
    SkinControl* sortMark() const { return m_mark; }
    const QVector<SkinControl*>& labels() const { return m_labels; }
    const QVector<SkinControl*>& separators() const { return m_separators; }
    const QVector<SkinControl*>& handles() const { return m_handles; }
    const QVector<SkinControl*>& hoverImages() const { return m_over; }
    const QVector<SkinControl*>& pressedImages() const { return m_click; }

private:
    SkinControl* copyOf(SkinControl* zero, int index);
    void wire(SkinControl* c, int family, int index);
    void placeOnBoundary(SkinControl* c, double boundary);
    void pump();

    QWidget* m_host;
    HeaderColumns m_cols;
    SkinControl* m_strip;
    SkinControl* m_mark;
    QVector<SkinControl*> m_labels, m_separators, m_handles, m_over, m_click;
    int m_origin = 0;
    int m_x = 0;
    int m_order = 0;
};

} // namespace qv::finder
