#pragma once
/** @file What the archive control holds once per process (every instance and its forms share it), and its
 *  error report. */
#include <QString>

namespace qv::db {
class Connection;
}

namespace qv::archive {

/** The connection set through DataServer; until then (or after it went away) a connection that was
 *  never opened. */
qv::db::Connection& ControlConnection();
/** nullptr restores the stand-in. */
void SetControlConnection(qv::db::Connection* c);
QString& ControlUsername();
bool& ControlFicheiroInactivo();

/** The control's error report: every number but 0, the description alone, under "Arquivo Documental",
 *  "QvFileCabinet", "ucQvFileCabinet" and the procedure. */
void ReportControlError(const QString& procedure, int number, const QString& description);

/** Message box line break of the control: a line feed, then a carriage return. */
inline QString Br() { return QStringLiteral("\n\r"); }

} // namespace qv::archive
