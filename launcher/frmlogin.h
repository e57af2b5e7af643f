#pragma once
/** @file frmLogin: the launcher's login form. It hosts the login (Command9_Click), the version check
 *  and the link to the access settings; after a successful login it stays loaded but hidden. */
#include <QPointer>
#include <QString>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;

namespace launcher {

class LoginFlow;

class FrmLogin : public QWidget {
    Q_OBJECT
public:
    /** credentialOnly: the MakeLogin form (NotLoading), which proves credentials and starts nothing. */
    explicit FrmLogin(bool credentialOnly = false, QWidget* parent = nullptr);
    ~FrmLogin() override;

    /** The session's login form when loaded, else nullptr. */
    static FrmLogin* Loaded();
    /** Loads the session's login form (runs its load steps) when it is not loaded yet. */
    static FrmLogin* Load();

    bool NotLoading = false;
    QString tmpUsername;
    QString tmpPassword;

    Q_INVOKABLE void FillServidores();
    /** Ends the session and this launcher process (the desktop calls it on exit). */
    Q_INVOKABLE void Terminar();
    Q_INVOKABLE void Terminate();
    /** Changing the display mode is not available on this platform: says so and changes nothing. */
    Q_INVOKABLE void ModificarResolucao(int width, int height, int bits);
    /** The login (OK). */
    Q_INVOKABLE void Command9_Click();

    /** The version check's answer on Label5; both check timers stop. */
    void ShowVersionAnswer(const QString& text);
    /** The desktop object the session was handed to. */
    QObject* Desktop() const { return m_desktop; }

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void buildUi();
    void formLoad();
    void formUnload();
    void setInputsEnabled(bool on);
    void refuse(const QString& text, bool clearPassword);
    void handOver(const LoginFlow& flow);
    void timer1Timer();
    void timer2Timer();
    void timer3Timer();
    void timer4Timer();
    void command1Click();
    void label4Click();

    bool m_loggingIn = false;
    bool m_unloaded = false;
    int m_versionRuns = 0;
    QObject* m_checker = nullptr;
    QPointer<QObject> m_desktop;

public:
    QLabel* Image7 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLabel* Label6 = nullptr;
    QComboBox* FXServidor = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Command9 = nullptr;
    QPushButton* Command1 = nullptr;
    QListWidget* File1 = nullptr;
    QLabel* FXData = nullptr;
    QLabel* Label7 = nullptr;
    QFrame* Frame1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
};

/** Arms a form timer: a positive interval (re)starts it, 0 stops it. */
void SetTimerInterval(QTimer* t, int ms);

} // namespace launcher
