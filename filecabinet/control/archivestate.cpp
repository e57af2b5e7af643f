/*
 * Keeps the connection, user name and inactive flag in one static object, made on first use. The
 * accessors for the name and the flag hand out references, so an assignment through them changes
 * what every other caller reads next.
 */
#include "archivestate.h"

#include "connection.h"
#include "moderrors.h"

#include <QPointer>
#include <memory>

namespace qv::archive {

namespace {

struct State {
    // Not owned. The pointer turns null when the connection is destroyed, and ControlConnection
    // then falls back to standIn.
    QPointer<qv::db::Connection> connection;
    std::unique_ptr<qv::db::Connection> standIn;
    QString username;
    bool inactive = false;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

qv::db::Connection& ControlConnection()
{
    State& s = state();
    if (s.connection)
        return *s.connection;
    if (!s.standIn)
        s.standIn = std::make_unique<qv::db::Connection>();
    return *s.standIn;
}

void SetControlConnection(qv::db::Connection* c)
{
    state().connection = c;
}

QString& ControlUsername()
{
    return state().username;
}

bool& ControlFicheiroInactivo()
{
    return state().inactive;
}

void ReportControlError(const QString& procedure, int number, const QString& description)
{
    if (number == 0)
        return;
    modErrors::Report(QStringLiteral("Arquivo Documental"), QStringLiteral("QvFileCabinet"),
                      QStringLiteral("ucQvFileCabinet"), procedure, description);
}

} // namespace qv::archive
