#pragma once
/** @file frmInstallDemo: the first-run wizard that builds the demonstration database from the four
 *  schema scripts (a new SQLite file by default, a PostgreSQL database when a server is named). */
#include "wizardframe.h"
#include "connection.h"

class QLabel;
class QLineEdit;
class QProgressBar;

namespace launcher {

class FrmInstallDemo : public WizardFrame {
    Q_OBJECT
public:
    explicit FrmInstallDemo(QWidget* parent = nullptr);

    /** The demonstration database's name. */
    static QString DemoCatalog() { return QStringLiteral("Contabilidade_qv_Demo"); }
    /** The demonstration contact whose documents the wizard files in the archive. */
    static qint64 DemoArchiveContact() { return 3; } // the first demonstration member

    /** Builds (or finds) the demonstration database; true when it is ready. */
    bool DoInstallDB();

    QLineEdit* FXServidor = nullptr;
    QLineEdit* FXUtilizador = nullptr;
    QLineEdit* FXPassword = nullptr;
    QLabel* Pic[4] = {};
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void command1Click();
    void command2Click();
    void command3Click();
    qv::db::ConnectionValues target() const;
    qv::db::ConnectionValues admin() const;
    bool isSqlite() const;
    bool finishDatabase(qv::db::Connection& c);

    bool m_building = false;
    bool m_finished = false;
};

} // namespace launcher
