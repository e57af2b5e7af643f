#pragma once
/** @file The desktop's pictures, drawn at the size they are shown, and the Picture control. */
#include <QLabel>
#include <QPixmap>
#include <QString>

namespace qv::workbench {

/** Draws the picture called name (a control's objectName) at size (pixels). */
QPixmap DrawPicture(const QString& name, const QSize& size);
/** ImageList1's pictures (16 x 16): 1 folder with magnifying glass, 2 folder, 3 arrow right. */
QPixmap TreePicture(int index);

/** A windowless picture: draws its own picture again whenever its size changes. */
class Picture : public QLabel {
    Q_OBJECT
public:
    explicit Picture(const QString& name, QWidget* parent);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace qv::workbench
