#pragma once
/** @file The frame both first-run wizards share: a white header band, stacked pages Frame_Passo1..n
 *  at one place with exactly one visible, and "< Anterior", "Seguinte >", "Finalizar" below. */
#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
class QPushButton;

namespace launcher {

class WizardFrame : public QDialog {
    Q_OBJECT
public:
    WizardFrame(const QString& caption, const QString& subtitle, int pageCount, QWidget* parent = nullptr);

    /** The visible page, 1-based. */
    int CurrentPage() const;
    void ShowPage(int page);
    QFrame* Page(int page) const { return m_pages.at(page - 1); }

    /** A label on a page at (x, y) in pixels, wrapped to width. */
    QLabel* AddText(int page, const QString& text, int y, int height = 20, const char* name = nullptr);
    QLabel* AddHeading(int page, const QString& text);

    QPushButton* Command1 = nullptr; ///< "Seguinte >"
    QPushButton* Command2 = nullptr; ///< "Finalizar"
    QPushButton* Command3 = nullptr; ///< "< Anterior"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    QList<QFrame*> m_pages;

private:
    void updateDefault();
};

} // namespace launcher
