#pragma once
/** @file frmMain, "Programas de Suporte": the welcome, list and done pages, the install action and the
 *  start of the launcher. */
#include "installcheck.h"
#include <QTimer>
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace setupcheck {

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    /** Refreshes the list's states and the page. */
    Q_INVOKABLE void Fill();
    const QList<SupportProgram>& table() const { return m_table; }

    QFrame* Frame1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QTimer* Timer1 = nullptr;

    static QString WelcomeText();
    static QString ListText();
    static QString DoneText();
    static QString CancelQuestion();

private:
    void Command1_Click();
    void Command2_Click();
    void Timer1_Timer();
    void ListView1_Click();
    void installFirstMissing();
    /** Starts the launcher; false (reported) when it cannot. */
    bool startLauncher(const QString& procedure);
    void setListShown(bool shown);
    void unload();

    QList<SupportProgram> m_table;
};

} // namespace setupcheck
