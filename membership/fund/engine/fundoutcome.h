#pragma once
/** @file The answer of a write of the member's fund, plan and personal dialogs: done, refused (a message to show
 *  with the information icon, the control to focus) or failed (a database error to report). */
#include <QString>

namespace qv::membership::fund {

struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString message; ///< the refusal to show or the error to report
    QString focus;   ///< objectName of the control a refusal names ("" for none)
    bool done() const { return kind == Kind::Done; }
    static Outcome Refuse(const QString& message, const QString& focus = QString())
    {
        return {Kind::Refused, message, focus};
    }
    static Outcome Fail(const QString& message) { return {Kind::Failed, message, QString()}; }
};

/** A save whose row another user removed meanwhile. */
inline QString RemovedMeanwhile()
{
    return QStringLiteral("Não foi possível gravar: este registo foi removido por outro utilizador.");
}

/** The refusal of operation 1 on a member. */
inline QString ChangeRefused()
{
    return QStringLiteral("Não tem permissões para alterar (ou gravar) este registo, contacte o administrador do sistema para "
                          "que este lhe estabeleça as permissões necessárias.");
}

} // namespace qv::membership::fund
