#pragma once
/** @file The personalised-letter run (Abrir_Personalizado): one user template and a set of recipients
 *  become one RTF document of letters in the desktop's "Reports" folder. Everything that can refuse the
 *  run (template, "\par", recipients' statement, owner, first letter) is checked before the document is
 *  opened, so a refusal leaves an earlier document as it was. Messages go through the prompter, the
 *  advance through the progress window, failures through the error convention (frmMaillings). */
#include "outcome.h"
#include "connection.h"
#include "recordset.h"
#include <QString>
#include <QStringList>

namespace letters {

/** The views a caller may name (besides empty, the contact view). */
QStringList AllowedViews();
/** The contact view used when strView is empty. */
QString DefaultView();

/** The recipients' statement for a view and a contact: the view must be one of AllowedViews (any case;
 *  empty means the contact view), written as a quoted identifier; the id bound. Empty *sql and false for
 *  any other view. */
bool RecipientStatement(const qv::db::Connection& c, const QString& view, qint32 contactId, QString* sql,
                        QVariantList* params);
/** The category's statement: the view's rows with an active row of the category, by name. */
bool CategoryStatement(const qv::db::Connection& c, const QString& view, const QVariant& eventoId, QString* sql,
                       QVariantList* params);

/** What "&Finalizar" hands the run. */
struct LetterRequest {
    QString strPath;        ///< the template's folder
    QString strFile;        ///< the template's file name, also the document's
    QString strWhere;       ///< the user's or the search's statement (one SELECT, run read-only); "" = view rows
    QString statement;      ///< a statement of our own (the category's), with params; wins over strWhere
    QVariantList params;
    qint32 contactId = 0;   ///< Contacto_ID
    QString view;           ///< strView
    bool openOnFinish = false;
    QString caption = QStringLiteral("Mailings (Cartas)"); ///< the window's caption (title of its messages)
};

/** Done with the document written; Refused and Failed carry the message or the error, which the run has
 *  already shown or reported. */
struct LetterResult : qv::Outcome {
    QString document; ///< the document's path when done
    int letters = 0;
};

/** A template name is one plain file name (no separator, not "." or ".."); anything else counts as missing. */
bool IsPlainFileName(const QString& name);

/** The desktop's "Reports" folder (GetSpecialFolder(0) + "/Reports"). */
QString ReportsFolder();

/** Runs the merge on c. Written: the document is complete (and opened when asked); the caller closes
 *  its window. Refused and Failed: the message or report has been given; the window stays. */
LetterResult Abrir_Personalizado(qv::db::Connection& c, const LetterRequest& request);

} // namespace letters
