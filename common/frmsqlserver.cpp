/*
 * A dialog that is dismissed by hiding: the close event is ignored and reject hides too, so the
 * object outlives both.
 */
#include "frmsqlserver.h"
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

frmSQLServer::frmSQLServer(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmSQLServer")); }
frmSQLServer::~frmSQLServer() = default;
// A visible dialog is only hidden; deletion is scheduled when it is hidden already.
void frmSQLServer::Unload() { if (isVisible()) hide(); else deleteLater(); }
void frmSQLServer::WaitHidden() {}
void frmSQLServer::closeEvent(QCloseEvent* e) { e->ignore(); hide(); }
void frmSQLServer::reject() { hide(); }
bool frmSQLServer::event(QEvent* e) { return QDialog::event(e); }
void frmSQLServer::Command1_Click() {}
void frmSQLServer::Command2_Click() {}
