#pragma once
/** @file frmSQLServer: the retry dialog shown while the database server does not answer.
 *  Any way the user closes the visible dialog only hides it; Unload() on a hidden dialog destroys it
 *  (deleteLater). TryAgain is true after "&Ligar ao servidor SQL", false after loading and "&Sair".
 *  Controls (objectName): Image1, Label1, Label2 (two labels, dynamic property "Index" 0 and 1),
 *  Command1, Command2 (hidden). */
#include <QDialog>

class QLabel;
class QPushButton;

class frmSQLServer : public QDialog {
    Q_OBJECT
public:
    explicit frmSQLServer(QWidget* parent = nullptr);
    ~frmSQLServer() override;

    bool TryAgain = false;

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2[2] = {nullptr, nullptr};
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;

    /** Hides the dialog when visible; destroys it (deleteLater) when hidden. */
    void Unload();
    /** Runs a local event loop until the dialog is hidden (or destroyed). */
    void WaitHidden();

Q_SIGNALS:
    void hiddenByUser();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool event(QEvent* e) override;

private:
    void Command1_Click();
    void Command2_Click();
};
