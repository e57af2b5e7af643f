#pragma once
/** @file What the archive control's forms share: a dialog that loads when first shown, the white header
 *  band with a bold title, named controls and the row of buttons at the bottom right. */
#include <QDialog>
#include <QString>
#include <initializer_list>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace qv::archive {

/** A fixed dialog whose Form_Load runs once, when it is first shown (after the caller set its values). */
class LoadedDialog : public QDialog {
    Q_OBJECT
public:
    LoadedDialog(QWidget* parent, const char* name, const QString& caption);

    void setVisible(bool visible) override;

protected:
    virtual void Form_Load() = 0;
    void showEvent(QShowEvent* e) override;

private:
    bool m_loaded = false;
};

/** Fixes a dialog's size to what its layout needs, before the window exists: a dialog that asks the
 *  window system to keep its size (MSWindowsFixedSizeDialogHint) keeps the size it is created with. */
void FixSizeToLayout(QDialog* dialog);
/** The white band across the top: the bold title (kept in *titleLabel when asked) and a grey hint. */
QWidget* HeaderBand(QWidget* parent, const QString& title, const QString& hint = QString(), QLabel** titleLabel = nullptr);
/** Gives a control its name and hands it back. */
template <class T>
T* Named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}
/** A push button that is never the default one. */
QPushButton* Button(const QString& caption, const char* name, QWidget* parent);
/** The buttons at the bottom right. */
QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons);

} // namespace qv::archive
