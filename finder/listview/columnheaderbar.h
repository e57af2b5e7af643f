#pragma once
/** @file The drawn column-header bar (`ColumnHeaderBar`) above a result list, in the search window and in
 *  the desktop's list area: one caption, separator, grab handle, hover and pressed image per list column,
 *  and one sort mark. Geometry in twips, in the host window's coordinates. */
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
    /** Search: the search window's bar (strip at 60, 4605; origin strip left + 45; hides its elements while
     *  it builds or moves them). Desktop: the desktop list's bar (strip at 2985, 1650; origin 3000; shows
     *  each element as it places it and never moves vertically). */
    enum class Variant { Search, Desktop };

    /** Creates the strip and the members 0 at their design places on host. */
    ColumnHeaderBar(QWidget* host, const HeaderColumns& columns, QObject* parent = nullptr,
                    Variant variant = Variant::Search);
    Variant variant() const { return m_variant; }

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
    QString formName() const;
    /** Writes a left or width; the search bar only when it changes. */
    void setLeft(QWidget* w, int left);
    void setWidth(QWidget* w, int width);

    QWidget* m_host;
    Variant m_variant;
    HeaderColumns m_cols;
    SkinControl* m_strip;
    SkinControl* m_mark;
    QVector<SkinControl*> m_labels, m_separators, m_handles, m_over, m_click;
    int m_origin = 0;
    int m_x = 0;
    int m_order = 0;
};

} // namespace qv::finder
