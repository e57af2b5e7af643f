#pragma once
/** @file frmCores and frmTamanhos: one editor class for a product colour or size (description and code),
 *  modeless and owned by the console. OK saves (insert or update) and refills the console's list when it
 *  still shows this catalogue; a row removed meanwhile is told and the editor stays open. */
#include <QDialog>
#include <QPointer>

class QLineEdit;

namespace qv::catalogs {

struct AttributeCatalogue;

class frmCores : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* Main READ main WRITE setMain)
    Q_PROPERTY(qint32 ID MEMBER m_id)
public:
    explicit frmCores(const AttributeCatalogue& kind, QWidget* parent = nullptr);
    QObject* main() const { return m_main; }
    void setMain(QObject* o) { m_main = o; }
    qint32 ID() const { return m_id; }

    Q_INVOKABLE void Form_Load();
    Q_INVOKABLE void Command3_Click();
    Q_INVOKABLE void Command4_Click() { close(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    const AttributeCatalogue& m_kind;
    QPointer<QObject> m_main;
    qint32 m_id = 0;
    bool m_loaded = false;
    QLineEdit* m_descrit;
    QLineEdit* m_codigo;
};

} // namespace qv::catalogs
