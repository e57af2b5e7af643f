#pragma once
/** @file What the console's catalogue editors share: the window that opened them (Main, held weakly: a
 *  closed opener is skipped), the id being edited (each editor names it as its property) and Form_Load,
 *  run once when the window first shows. */
#include <QDialog>
#include <QPointer>

namespace qv::catalogs {

class CatalogueEditor : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
public:
    using QDialog::QDialog;
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    /** Reads the row named by the id (nothing for 0). */
    Q_INVOKABLE virtual void Form_Load() {}

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        if (!m_loaded) {
            m_loaded = true;
            Form_Load();
        }
    }
    QPointer<QObject> m_main;
    qint32 m_id = 0;

private:
    bool m_loaded = false;
};

} // namespace qv::catalogs
