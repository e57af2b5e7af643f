#pragma once
/** @file frmImpressoes ("Impressões"): has the back office (a new "QvBackroom.General" per action, called
 *  early bound through qv::IBackroomGeneral) make a personalised letter or e-mail for the member, then prints, shows,
 *  e-mails (the compose seam, with a return receipt), saves or files the letter in the member's archive.
 *  Closes after any action. */
#include <QPointer>
#include <QWidget>
#include <memory>

class QAction;
class QRadioButton;
class QToolBar;

namespace qv {
class IBackroomGeneral;
}

namespace qv::membership::fund {

class frmImpressoes : public QWidget {
    Q_OBJECT
public:
    explicit frmImpressoes(QWidget* parent = nullptr);
    QPointer<QObject> ObjMain;
    qint32 Related_ID = 0;

    /** A click of the toolbar's button with this index (1-based; 8 "Cancelar"). */
    Q_INVOKABLE void Toolbar2_ButtonClick(int index);
    Q_INVOKABLE void Imprimir_Mailings(qint32 index);
    Q_INVOKABLE void Imprimir_Emails(qint32 index);
    QAction* button(int index) const;
    Q_INVOKABLE void Option3_Click();
    Q_INVOKABLE void Option4_Click();

protected:
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    /** A new back office, logged in as the library's user; nullptr (reported) when it cannot be made. */
    std::unique_ptr<QObject> backOffice(const QString& procedure, qv::IBackroomGeneral** general);
    void refreshArchive();
    QRadioButton* m_option3 = nullptr;
    QRadioButton* m_option4 = nullptr;
    QToolBar* m_bar = nullptr;
    QList<QAction*> m_buttons;
};

} // namespace qv::membership::fund
