/*
 * Turns one RTF template and a set of recipients into a single document of letters. The template
 * is read and split into prolog and body, the recipients are opened, and each row is merged into a
 * fresh copy of the body and handed to the writer. The helpers that stop a run show or report the
 * reason themselves and return a filled LetterResult, so the run only passes it on. The first
 * letter is merged before the writer opens the document, because opening is the point after which
 * an earlier document is no longer kept. View names come from a fixed list, since an identifier
 * cannot be bound like a value.
 */
#include "letterrun.h"
#include "safefile.h"
#include "documentwriter.h"
#include "faultlog.h"
#include "letterfields.h"
#include "modfiles.h"
#include "progressrun.h"
#include "prompter.h"
#include "rtftemplate.h"
#include "userselect.h"

#include <QDir>

namespace letters {

namespace {

using qv::rtf::FileError;

const QString kModule = QStringLiteral("frmMaillings");
const QString kProcedure = QStringLiteral("Abrir_Personalizado");

void report(const QString& description)
{
    qv::ReportErrorText(kModule, kProcedure, description);
}

/** The run's answer to a failed file step. */
LetterResult fileFailure(const FileError& e)
{
    const QString title = QStringLiteral("Maillings");
    if (e.number == qv::rtf::ErrFileNotFound)
        qv::MsgBox(QStringLiteral("Não é possivel abrir o documento pretendido porque não foi possível encontrar o ficheiro de "
                                  "template especificado."),
                   qv::Mb::Information, title);
    else if (e.number == qv::rtf::ErrPermissionDenied)
        qv::MsgBox(QStringLiteral("Não é possivel abrir o documento de cartas pretendido porque este já se encontra aberto."),
                   qv::Mb::Information, title);
    else
        report(e.description);
    LetterResult r;
    // Names the same two errors as the branches above: a number that got a message box is Refused,
    // one that was reported is Failed. A new message case has to be added in both places.
    r.kind = e.number == qv::rtf::ErrFileNotFound || e.number == qv::rtf::ErrPermissionDenied ? qv::Outcome::Kind::Refused
                                                                                              : qv::Outcome::Kind::Failed;
    r.message = e.description;
    return r;
}

// Reports and builds the result in one step, so a caller returns it without reporting again.
LetterResult failed(const QString& description)
{
    report(description);
    LetterResult r;
    r.kind = qv::Outcome::Kind::Failed;
    r.message = description;
    return r;
}

LetterResult refused(const QString& text, const QString& title)
{
    qv::MsgBox(text, qv::Mb::Information, title);
    LetterResult r;
    r.kind = qv::Outcome::Kind::Refused;
    r.message = text;
    r.title = title;
    return r;
}

// Adds the quotes without doubling any inside the name, so the name must come from canonicalView.
// On PostgreSQL vwClientes_Completos becomes "vwclientes_completos", because a quoted name is
// matched there exactly as written.
QString quotedView(const qv::db::Connection& c, const QString& view)
{
    // PostgreSQL keeps unquoted names in lower case; SQLite compares them without case.
    const QString name = c.backend() == qv::db::Backend::PostgreSQL ? view.toLower() : view;
    return u'"' + name + u'"';
}

/** The allowed view's own spelling; "" when view is not allowed. */
QString canonicalView(const QString& view)
{
    if (view.isEmpty())
        return DefaultView();
    // The list's spelling is returned, not the caller's: "VWCLIENTES_COMPLETOS" gives
    // vwClientes_Completos. No caller text therefore reaches the SQL as an identifier.
    for (const QString& v : AllowedViews())
        if (v.compare(view, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

// Tries the sources in order: statement, then strWhere, then view and contact. A null return comes
// with *stop filled, so the caller can return it as it is.
qv::db::RecordsetPtr openRecipients(qv::db::Connection& c, const LetterRequest& r, LetterResult* stop)
{
    qv::db::RecordsetPtr rs;
    if (!r.statement.isEmpty()) {
        rs = c.OpenRecordset(r.statement, r.params);
    } else if (!r.strWhere.trimmed().isEmpty()) {
        // Despite its name, strWhere is the whole statement, not a condition to append. Text of
        // blanks only counts as none and falls through to the view.
        rs = qv::db::RunReadOnlySelect(c, r.strWhere);
        // A null here is answered with a message showing the user's own SQL; the other two sources
        // go to the error report below.
        if (!rs) {
            *stop = refused(QStringLiteral("Erro a executar o comando SQL. Verifique sintaxe.") + QStringLiteral("\n\r\n\r")
                                + r.strWhere.trimmed(),
                            r.caption);
            return nullptr;
        }
    } else {
        QString sql;
        QVariantList params;
        if (!RecipientStatement(c, r.view, r.contactId, &sql, &params)) {
            *stop = refused(QStringLiteral("Não é possível construir as cartas a partir da vista indicada: ") + r.view, r.caption);
            return nullptr;
        }
        rs = c.OpenRecordset(sql, params);
    }
    if (!rs)
        *stop = failed(c.LastErrorText());
    return rs;
}

/** Owner row and merged letter of the current recipient. False with *stop when the run must end. */
bool mergeCurrent(qv::db::Connection& c, const LetterRequest& r, const qv::rtf::TemplateParts& parts,
                  const qv::db::Recordset& row, QString* letter, LetterResult* stop)
{
    // The owner is read again for each letter, so a change during the run shows in the letters
    // that follow, or stops the run there. NoRow is let through, as MergeLetter accepts a missing
    // owner.
    const OwnerRow owner = ReadOwner(c);
    if (owner.state == OwnerRow::Failed) {
        *stop = failed(owner.error);
        return false;
    }
    if (owner.state == OwnerRow::NoTaxNumber || owner.state == OwnerRow::NoName) {
        *stop = refused(OwnerRefusalMessage(owner.state), QString());
        return false;
    }
    *letter = parts.body;
    QString error;
    // The member test looks at r.view even when the rows came from statement or strWhere, so a
    // caller using those must still set the view that matches its columns.
    if (!MergeLetter(*letter, c, row, owner, IsMemberView(r.view), &error)) {
        *stop = failed(error);
        return false;
    }
    return true;
}

} // namespace

QStringList AllowedViews()
{
    return {QStringLiteral("vwContactos_Empresariais_Completos"), QStringLiteral("vwAssociados_Completos_Activos"),
            QStringLiteral("vwAssociados_Completos"), QStringLiteral("vwClientes_Completos"),
            QStringLiteral("vwFornecedores_Completos")};
}

QString DefaultView()
{
    return QStringLiteral("vwContactos_Empresariais_Completos");
}

bool RecipientStatement(const qv::db::Connection& c, const QString& view, qint32 contactId, QString* sql, QVariantList* params)
{
    sql->clear();
    params->clear();
    const QString name = canonicalView(view);
    if (name.isEmpty())
        return false;
    *sql = QStringLiteral("SELECT * FROM ") + quotedView(c, name);
    // Zero means no particular contact: 42 gives one bound condition and no ordering, 0 gives the
    // whole view sorted by nome_union.
    if (contactId != 0) {
        *sql += QStringLiteral(" WHERE contacto_id = ?");
        *params << contactId;
    } else {
        *sql += QStringLiteral(" ORDER BY nome_union");
    }
    return true;
}

// The category is tested with IN rather than a join, so a contact with two active rows for the
// same evento_id still appears only as often as the view lists it.
bool CategoryStatement(const qv::db::Connection& c, const QString& view, const QVariant& eventoId, QString* sql, QVariantList* params)
{
    sql->clear();
    params->clear();
    const QString name = canonicalView(view);
    if (name.isEmpty())
        return false;
    *sql = QStringLiteral("SELECT * FROM ") + quotedView(c, name)
        + QStringLiteral(" WHERE contacto_id IN (SELECT contacto_id FROM tbContactos_Eventos WHERE evento_id = ? AND activado <> 0)"
                         " ORDER BY nome_union");
    *params << eventoId;
    return true;
}

// The name is joined to both the template folder and the reports folder, so this one test keeps
// both paths directly inside them. "a..b.doc" passes; "../a.doc" fails on its separator.
bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') && name != QLatin1String(".")
        && name != QLatin1String("..");
}

QString ReportsFolder()
{
    return modDirectorios::GetSpecialFolder(modDirectorios::CSIDL_DESKTOP) + QStringLiteral("/Reports");
}

LetterResult Abrir_Personalizado(qv::db::Connection& c, const LetterRequest& r)
{
    const QString reports = ReportsFolder();
    qv::MakeFolder(reports, qv::PrivateDirMode); // a failure shows when the document is opened
    if (!IsPlainFileName(r.strFile))
        return fileFailure({qv::rtf::ErrFileNotFound, QString()});
    QString text;
    if (const FileError e = qv::rtf::ReadTemplate(r.strPath + u'/' + r.strFile, &text))
        return fileFailure(e);
    qv::rtf::TemplateParts parts;
    // The template is split before any query runs, so one that cannot be split costs no database
    // work.
    if (!qv::rtf::SplitTemplate(text, &parts))
        return failed(QStringLiteral("Argumento ou chamada de procedimento inválida."));

    LetterResult stop;
    const qv::db::RecordsetPtr rs = openRecipients(c, r, &stop);
    if (!rs)
        return stop;
    const int count = rs->RecordCount();

    // The first letter is merged before the document is opened: the owner's refusal, a failed read or a
    // missing column leave an earlier document as it was.
    QString letter;
    if (count > 0) {
        rs->MoveFirst();
        if (!mergeCurrent(c, r, parts, *rs, &letter, &stop))
            return stop;
    }
    const QString document = reports + u'/' + r.strFile;
    qv::rtf::DocumentWriter writer(qv::rtf::DocumentWriter::Layout::Letters());
    if (const FileError e = writer.open(document))
        return fileFailure(e);
    writer.writeProlog(parts.prolog);
    qv::ProgressRun progress;
    // An empty set does not end the run: after the message the document is finished with only its
    // prolog, and is opened if asked.
    if (count < 1) {
        qv::MsgBox(QStringLiteral("Não foram encontrados registos."), qv::Mb::Information, r.caption);
    } else {
        if (progress.error())
            return failed(progress.error().description);
        progress.Start(count, QStringLiteral("Publicando os documentos ..."), QStringLiteral("Construção de Documentos"), 0);
        // The first pass uses the letter merged above. With three recipients, one merge happens
        // before the document is opened and two in the loop, for three letters written.
        for (bool first = true; !rs->EOF_(); first = false) {
            if (!first && !mergeCurrent(c, r, parts, *rs, &letter, &stop))
                return stop; // the document keeps the letters written so far
            // The letter already holds its text, so the row may move on before it is written. The
            // next merge reads the current row and must come after this move.
            rs->MoveNext();
            progress.Advance(1);
            if (!writer.writeLetter(letter))
                return failed(writer.error().description);
        }
    }
    // The document has to be finished before it is opened for the user or its path is returned.
    if (!writer.finish())
        return failed(writer.error().description);
    progress.Close();
    if (r.openOnFinish)
        qv::OpenDocument(document, r.caption);
    LetterResult done;
    done.document = document;
    done.letters = writer.letters();
    return done;
}

} // namespace letters
