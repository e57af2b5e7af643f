#pragma once
/** @file What a catalogue write answers: done, a refusal to show (its text, icon and title), or a failure
 *  to report by the error convention. Every write of the commercial catalogues returns one. */
#include "prompter.h"
#include <QString>

namespace qv::catalogs {

struct Outcome {
    bool ok = false;     ///< written (and committed)
    qint64 id = 0;       ///< the row's key where one was made or found
    QString message;     ///< refusal for the user; nothing was written
    int style = qv::Mb::Information;
    QString title;       ///< the message box's title ("" for the caller's)
    QString error;       ///< failure for the error convention; nothing was written
    QString field;       ///< the control a refusal sends the focus to ("" for none)
    bool nothing() const { return !ok && message.isEmpty() && error.isEmpty(); }
};

inline Outcome Refused(const QString& message, int style = qv::Mb::Information, const QString& title = QString())
{
    Outcome o;
    o.message = message;
    o.style = style;
    o.title = title;
    return o;
}

/** A refusal that sends the focus to a field. */
inline Outcome RefusedAt(const QString& field, const QString& message)
{
    Outcome o = Refused(message);
    o.field = field;
    return o;
}

inline Outcome Failed(const QString& error)
{
    Outcome o;
    o.error = error.isEmpty() ? QStringLiteral("Erro desconhecido na base de dados.") : error;
    return o;
}

inline Outcome Done(qint64 id = 0)
{
    Outcome o;
    o.ok = true;
    o.id = id;
    return o;
}

/** The save of a row that another user removed meanwhile. */
inline const QString& RemovedMeanwhile()
{
    static const QString m = QStringLiteral("Não foi possível gravar: este registo foi removido por outro utilizador.");
    return m;
}

} // namespace qv::catalogs
