/*
 * Turns one logged import run into an RTF document and lists all runs for the viewer.
 * OpenImportReport settles the folders, hands the work to WriteImportReport and then opens the
 * result or shows why there is none. The writer fills the header fields of a template, then copies
 * its detail row once per log line while reading the lines in pages. The header query, the
 * template and the line count all come before the output is opened, so a failure there leaves the
 * previous report alone. ImportRunsModel formats its dates with the same dateText.
 */
#include "importreport.h"
#include "settingskey.h"
#include "safefile.h"
#include "documentwriter.h"
#include "modfiles.h"
#include "modregistry.h"
#include "progressrun.h"
#include "prompter.h"
#include "qvvariant.h"
#include "rtfmerge.h"
#include "rtftemplate.h"
#include "stringrtf.h"
#include "values.h"
#include <QDir>
#include <QFileInfo>

namespace qv::imports {

namespace {

// Gives a null date as no text, and keeps a value that does not convert to a date as its own text.
// MM is the month and mm the minutes: 5 March 2024 at 14:07:09 prints as 05-03-2024 14:07:09.
QString dateText(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    const QDateTime dt = v.toDateTime();
    return dt.isValid() ? dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss")) : v.toString();
}

// A value for a token: escaped, Null as two blanks.
QString field(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QStringLiteral("  ");
    return qv::rtf::StringRTF(v.toString());
}

QString fieldDate(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : qv::rtf::StringRTF(dateText(v));
}

} // namespace

ReportResult WriteImportReport(qv::db::Connection& c, qint64 importId, const QString& templateFile, const QString& outputFile)
{
    ReportResult r;
    const auto refused = [&r](const QString& text) {
        r.kind = qv::Outcome::Kind::Refused;
        r.message = text;
        r.title = ReportText::Title;
        return r;
    };
    qv::db::RecordsetPtr head = c.OpenRecordset(
        QStringLiteral("SELECT d.import_id, t.descrit AS tipo, d.data_inicio, d.data_fim FROM tbImportacao_Dados d "
                       "LEFT JOIN tbImportacao_Dados_Tipos t ON t.tipo_id = d.tipo_id WHERE d.import_id = ?"),
        {importId});
    // A null record set means the query failed; an empty one, tested next, means the run has no
    // header.
    if (!head) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = c.LastErrorText();
        return r;
    }
    // The result is still as it was built, with an empty path, and that is how OpenImportReport
    // knows there is nothing to open.
    if (head->EOF_())
        return r;
    QString text;
    if (const qv::rtf::FileError e = qv::rtf::ReadTemplate(templateFile, &text)) {
        if (e.number == qv::rtf::ErrFileNotFound)
            return refused(ReportText::TemplateMissing);
        r.kind = qv::Outcome::Kind::Failed;
        r.message = e.description;
        return r;
    }
    qv::rtf::TemplateParts parts;
    if (!qv::rtf::SplitTemplate(text, &parts)) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = QStringLiteral("O modelo do relatório não tem parágrafos (\\par).");
        return r;
    }
    text.clear();
    const QString& prolog = parts.prolog;
    QString& body = parts.body;
    // One merge: each step places marks, so neither the row search nor a later field looks into a value.
    qv::rtf::PlacedValues held;
    // A type label that itself held <<count>> would be filled in by the second ReplaceFields below
    // if the real value already stood in the body; the mark hides it until Release.
    body = qv::rtf::ReplaceFields(body, held.HoldFields({
        {QStringLiteral("<<import_id>>"), field(head->Value(QStringLiteral("import_id")))},
        {QStringLiteral("<<tipo>>"), field(head->Value(QStringLiteral("tipo")))},
        {QStringLiteral("<<data_inicio>>"), fieldDate(head->Value(QStringLiteral("data_inicio")))},
        {QStringLiteral("<<data_fim>>"), fieldDate(head->Value(QStringLiteral("data_fim")))},
    }));
    bool ok = false;
    const qint64 lines = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbImportacao_Dados_Details WHERE import_id = ?"), {importId}, &ok).toLongLong();
    // The number alone cannot tell a failed count from a run without lines, so the flag decides.
    if (!ok) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = c.LastErrorText();
        return r;
    }
    body = qv::rtf::ReplaceFields(body, held.HoldFields({{QStringLiteral("<<count>>"), QString::number(lines)}}));
    // The span counts positions in body as it now stands, so body must not change between here and
    // the cuts below. With no lines the span stays not found and the body goes out in one piece.
    const qv::rtf::RowSpan row = lines > 0 ? qv::rtf::FindRepeatingRow(body, u"<<related_id>>") : qv::rtf::RowSpan();
    // The order must follow the page query: token k is filled from column k + 1, since column 0 is
    // detail_id.
    const QStringList rowTokens{QStringLiteral("<<related_id>>"), QStringLiteral("<<descrit>>"), QStringLiteral("<<operacao>>"),
                                QStringLiteral("<<obs>>")};
    // Without lines the detail row stays in the report once, each of its tokens a single blank.
    if (lines == 0) {
        QList<qv::rtf::MergeField> blanks;
        for (const QString& token : rowTokens)
            blanks.append({token, QStringLiteral(" ")});
        body = qv::rtf::ReplaceFields(body, held.HoldFields(blanks));
    }

    qv::rtf::DocumentWriter writer(qv::rtf::DocumentWriter::Layout::Letters());
    if (const qv::rtf::FileError e = writer.open(outputFile)) {
        // A denied write is taken as the report being open already, so the user gets a message and
        // not an error.
        if (e.number == qv::rtf::ErrPermissionDenied)
            return refused(ReportText::Held);
        r.kind = qv::Outcome::Kind::Failed;
        r.message = e.description;
        return r;
    }
    writer.writeProlog(prolog);
    qv::ProgressRun progress;
    if (lines > 0) {
        if (progress.error()) {
            writer.close();
            r.kind = qv::Outcome::Kind::Failed;
            r.message = progress.error().description;
            return r;
        }
        progress.Start(int(lines), QStringLiteral("Publicando o relatório de dados ..."), QStringLiteral("Relatório de Importação"), 0);
    }
    // Reached with no lines, or with a template whose <<related_id>> has no table row around it;
    // in the second case the row tokens print as they stand and the progress does not advance.
    if (!row.found()) {
        writer.appendToLetter(held.Release(body));
    } else {
        const QString rowTemplate = body.mid(row.start, row.length);
        // The pieces must be appended in document order: the text before the row, the copies, then
        // the text from row.end().
        writer.appendToLetter(held.Release(QStringView(body).left(row.start)));
        // the lines are read in pages by detail_id, so a long run is never held whole
        qint64 after = -1;
        // Each page starts after the last key read, and only an empty page ends the loop: 2500
        // lines take pages of 1000, 1000 and 500, then one that finds nothing.
        while (true) {
            qv::db::RecordsetPtr page = c.OpenRecordset(
                QStringLiteral("SELECT d.detail_id, d.related_id, d.descrit, o.descrit AS operacao, d.obs FROM tbImportacao_Dados_Details d "
                               "LEFT JOIN tbImportacao_Dados_Operacoes o ON o.operacao_id = d.operacao_id "
                               "WHERE d.import_id = ? AND d.detail_id > ? ORDER BY d.detail_id LIMIT 1000"),
                {importId, after});
            if (!page) {
                writer.close();
                r.kind = qv::Outcome::Kind::Failed;
                r.message = c.LastErrorText();
                return r;
            }
            if (page->EOF_())
                break;
            for (; !page->EOF_(); page->MoveNext()) {
                after = page->Value(0).toLongLong();
                // The row template may carry marks of header fields, so each line starts from a
                // copy of held; held itself does not grow with the lines.
                qv::rtf::PlacedValues line = held; // the header's values, and this line's
                QList<qv::rtf::MergeField> fields;
                for (int k = 0; k < rowTokens.size(); ++k)
                    fields.append({rowTokens.at(k), field(page->Value(k + 1))});
                const QString copy = line.Release(qv::rtf::ReplaceFields(rowTemplate, line.HoldFields(fields)));
                // Checked on each copy, so a write error ends a long run at once.
                if (!writer.appendToLetter(copy)) {
                    r.kind = qv::Outcome::Kind::Failed;
                    r.message = writer.error().description;
                    return r;
                }
                progress.Advance(1);
            }
        }
        writer.appendToLetter(held.Release(QStringView(body).mid(row.end())));
    }
    if (!writer.finish()) {
        r.kind = qv::Outcome::Kind::Failed;
        r.message = writer.error().description;
        return r;
    }
    progress.Close();
    // Set only after finish succeeded, since a path tells the caller there is a document to open.
    r.path = outputFile;
    return r;
}

// Returns false only for a failure. A run without a header, an empty templates setting and a
// refusal return true, the last two after a message.
bool OpenImportReport(qv::db::Connection& c, qint64 importId, QString* error)
{
    const QVariant run = c.Scalar(QStringLiteral("SELECT import_id FROM tbImportacao_Dados WHERE import_id = ?"), {importId});
    if (qv::IsEmptyOrNull(run))
        return true;
    const QVariant setting = modRegistry::ObterValorString(qv::SettingsKey({qv::MainSettingsSection}),
                                                          QStringLiteral("Templates"));
    // Trimmed, so a setting of blanks counts as none.
    const QString templates = qv::TextOrEmpty(setting).trimmed();
    if (templates.isEmpty()) {
        qv::MsgBox(ReportText::NoTemplatesSetting, qv::Mb::Information);
        // without a folder there is no template to look for (never the file system's root)
        qv::MsgBox(ReportText::TemplateMissing, qv::Mb::Information, ReportText::Title);
        return true;
    }
    const QString reports = modDirectorios::GetSpecialFolder(modDirectorios::CSIDL_DESKTOP) + QStringLiteral("/Reports");
    qv::MakeFolder(reports, qv::PrivateDirMode);
    const ReportResult r = WriteImportReport(c, importId, templates + u'/' + ReportFileName, reports + u'/' + ReportFileName);
    if (r.failed()) {
        *error = r.message;
        return false;
    }
    if (r.refused())
        qv::MsgBox(r.message, r.style, r.title);
    else if (!r.path.isEmpty())
        qv::OpenDocument(r.path, ReportText::Title);
    return true;
}

// The query runs before the reset begins, so when it fails the model keeps the rows it had.
bool ImportRunsModel::Load(qv::db::Connection& c, QString* error)
{
    qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral(
        "SELECT d.import_id, t.descrit, d.data_inicio, d.data_fim, d.created_by FROM tbImportacao_Dados d "
        "LEFT JOIN tbImportacao_Dados_Tipos t ON t.tipo_id = d.tipo_id ORDER BY d.import_id DESC"));
    if (!rs) {
        *error = c.LastErrorText();
        return false;
    }
    beginResetModel();
    m_rows.clear();
    m_ids.clear();
    const auto blank = [](const QString& s) { return s.isEmpty() ? QStringLiteral(" ") : s; };
    for (; !rs->EOF_(); rs->MoveNext()) {
        // m_ids and m_rows must grow together, because data() uses one row number for both.
        m_ids << rs->Value(0).toLongLong();
        // The strings follow the headings in headerData, so the kind from column 1 comes before
        // the run number from column 0.
        m_rows << QStringList{blank(qv::TextOrEmpty(rs->Value(1))), rs->Value(0).toString(),
                              blank(dateText(rs->Value(2))), blank(dateText(rs->Value(3))),
                              blank(qv::TextOrEmpty(rs->Value(4)))};
    }
    endResetModel();
    return true;
}

// A table has no child rows, so a valid parent gives 0, as Qt's model rules ask.
int ImportRunsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int ImportRunsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant ImportRunsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row()).at(index.column());
    if (role == Qt::UserRole)
        return QStringLiteral("#") + QString::number(m_ids.at(index.row()));
    return QVariant();
}

QVariant ImportRunsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList names{QStringLiteral("Tipo de Importação"), QStringLiteral("Nº Relatório"), QStringLiteral("Data Início"),
                                   QStringLiteral("Data Fim"), QStringLiteral("Utilizador")};
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < names.size())
        return names.at(section);
    return QVariant();
}

} // namespace qv::imports
