#pragma once
/** @file What an engine call answers: done (with the new row's id where one was made), refused (a message for
 *  the user, its icon and title, the control to send the focus to), or failed (a database or file error for
 *  the error convention). Nothing is written on a refusal or a failure. A subsystem whose answer carries more
 *  holds one of these and adds its own fields. */
#include "prompter.h"
#include <QString>

namespace qv {

struct Outcome {
    enum class Kind { Done, Refused, Failed };
    Kind kind = Kind::Done;
    QString message;               ///< the refusal to show, or the error to report
    QString focus;                 ///< objectName of the control a refusal names ("" for none)
    int style = Mb::Information;   ///< the refusal's message box icon
    QString title;                 ///< the refusal's message box title ("" for the caller's caption)
    qint64 id = 0;                 ///< the row made or found, where the call makes one

    bool done() const { return kind == Kind::Done; }
    bool refused() const { return kind == Kind::Refused; }
    bool failed() const { return kind == Kind::Failed; }

    static Outcome Done(qint64 id = 0)
    {
        Outcome o;
        o.id = id;
        return o;
    }
    static Outcome Refuse(const QString& message, const QString& focus = QString(), int style = Mb::Information,
                          const QString& title = QString())
    {
        Outcome o;
        o.kind = Kind::Refused;
        o.message = message;
        o.focus = focus;
        o.style = style;
        o.title = title;
        return o;
    }
    /** A failure; an empty error text reads as the database's unknown error. */
    static Outcome Fail(const QString& error)
    {
        Outcome o;
        o.kind = Kind::Failed;
        o.message = error.isEmpty() ? QStringLiteral("Erro desconhecido na base de dados.") : error;
        return o;
    }
};

/** The refusal of a save whose row another user removed meanwhile. */
inline QString RemovedMeanwhile()
{
    return QStringLiteral("Não foi possível gravar: este registo foi removido por outro utilizador.");
}

} // namespace qv
