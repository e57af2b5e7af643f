/*
 * Merges the values of an account statement or a transfer into an RTF template and writes the
 * result. Each builder describes its run in a Job and hands buildOneRecord a merge function. That
 * settles the templates folder and the output path, reads the template, merges and writes, in this
 * order, and gives "" at the first step that fails. The merges only turn text into text; messages
 * and reports come from the detail functions. The output path travels back to the caller through
 * the outFile reference.
 */
#include "documents.h"
#include "documentjob.h"
#include "documentwriter.h"
#include "faultlog.h"
#include "ledgerlibrary.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "rtfmerge.h"
#include "rtftemplate.h"
#include "shell.h"
#include "stringrtf.h"
#include "values.h"
#include "vbruntime.h"
#include <QFile>

namespace qv::ledger {

namespace {

constexpr int kSystemModal = 4096;
const QString kPrints = QStringLiteral("Impressões");

QString dateText(const QDateTime& dt, const char* pattern)
{
    return dt.isValid() ? dt.toString(QLatin1String(pattern)) : QString();
}

/** "dd mmmm yyyy" with the month's Portuguese name. */
QString longDay(const QDateTime& dt)
{
    return qv::Format(dt, QStringLiteral("dd mmmm")) + QLatin1Char(' ') + qv::Format(dt, QStringLiteral("yyyy"));
}

} // namespace

QString PrintStringRTF(const QString& text)
{
    // Trimming is only the test: a text with content keeps its outer spaces.
    return qv::rtf::StringRTF(qv::VbTrim(text).isEmpty() ? QStringLiteral("   ") : text);
}

QString TemplatesSetting()
{
    // Read anew on each call, so a changed setting holds from the next document on.
    const QVariant v = modRegistry::ObterValorString(LedgerLibrary::instance().settingsKey(),
                                                     QStringLiteral("Templates"), qv::Null());
    return qv::TextOrEmpty(v);
}

QString InstalledTemplates()
{
    return qv::ProgramDir() + QStringLiteral("/Templates");
}

QString JoinPath(const QString& folder, const QString& name)
{
    QString f = folder;
    // Removes all trailing separators, not just one. An empty folder would give "/name", a path at
    // the root, so callers rule that out first.
    while (f.endsWith(QLatin1Char('\\')) || f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f + QLatin1Char('/') + name;
}

QString MergeStatement(const QString& templ, const StatementDocument& d)
{
    // A statement without rows prints two spaces here, even when an account is chosen.
    const QString account = d.rows.isEmpty() ? QStringLiteral("  ") : qv::rtf::StringRTF(d.account);
    // One merge: the rows never look into a header value.
    qv::rtf::PlacedValues held;
    // An account text that contains "<saldo>", say, must not be taken for a row token. So header
    // and row values both go through held, and Release comes last, after the rows are merged.
    QString text = qv::rtf::ReplaceFields(templ, held.HoldFields({
        {QStringLiteral("<<conta_descrit>>"), account},
        {QStringLiteral("<<data>>"), PrintStringRTF(longDay(d.today))},
        {QStringLiteral("<<data_inicio>>"), PrintStringRTF(d.start.toString(QStringLiteral("dd-MM-yyyy")))},
        {QStringLiteral("<<data_fim>>"), PrintStringRTF(d.end.toString(QStringLiteral("dd-MM-yyyy")))},
    }));
    qv::rtf::RowSet rows;
    rows.markers = {QStringLiteral("<data>"), QStringLiteral("<origem>"), QStringLiteral("<tipo>")};
    // The order here is the order of the values in each record below; change both together.
    rows.tokens = {QStringLiteral("<data>"), QStringLiteral("<origem>"), QStringLiteral("<entidade>"), QStringLiteral("<ref>"),
                   QStringLiteral("<doc_no>"), QStringLiteral("<debito>"), QStringLiteral("<credito>"), QStringLiteral("<saldo>")};
    rows.blankTokens = rows.tokens;
    // <tipo> is in the blank list only: in a filled row the type is printed as part of <doc_no>,
    // so it has no value of its own.
    rows.blankTokens.insert(4, QStringLiteral("<tipo>"));
    for (const QStringList& cells : d.rows) {
        // A row with fewer than nine texts reads as "" at the end, which then prints as three
        // spaces.
        auto cell = [&cells](int i) { return i < cells.size() ? cells.at(i) : QString(); };
        const QString tipo = cell(4), numero = cell(5);
        // Type "Factura" and number "12" give "Factura [12]"; with only one of them, that one
        // stands alone without brackets; with neither, three spaces.
        QString docNo;
        if (qv::VbTrim(tipo).isEmpty() && qv::VbTrim(numero).isEmpty())
            docNo = QStringLiteral("   ");
        else if (!qv::VbTrim(tipo).isEmpty() && !qv::VbTrim(numero).isEmpty())
            docNo = PrintStringRTF(tipo + QStringLiteral(" [") + numero + QStringLiteral("]"));
        else
            docNo = PrintStringRTF(qv::VbTrim(tipo).isEmpty() ? numero : tipo);
        // The sign goes before the blank test in PrintStringRTF, so a cell holding nothing but the
        // sign prints as three spaces. "10,00 €" keeps its space.
        auto noEuro = [](QString s) { return s.remove(QChar(0x20AC)); };
        // Nine cells become eight values, since cells 4 and 5 are joined in docNo.
        rows.records.append({PrintStringRTF(cell(0)), PrintStringRTF(cell(1)), PrintStringRTF(cell(2)),
                             PrintStringRTF(cell(3)), docNo, PrintStringRTF(noEuro(cell(6))),
                             PrintStringRTF(noEuro(cell(7))), PrintStringRTF(noEuro(cell(8)))});
    }
    qv::rtf::MergeRows(text, held.HoldRows(rows));
    return held.Release(text);
}

QString MergeTransfer(const QString& templ, const TransferDocument& d)
{
    QList<qv::rtf::MergeField> fields;
    if (!qv::IsEmpty(d.userName))
        fields.append({QStringLiteral("<user>"), qv::IsNull(d.userName) ? QStringLiteral("  ") : qv::rtf::StringRTF(d.userName.toString())});
    fields.append({QStringLiteral("<today>"), qv::rtf::StringRTF(longDay(d.today))});
    // Text that is no amount prints as zero, without a message.
    const std::optional<Currency> amount = qv::ToCurrency(d.amountRaw);
    const QString valor = qv::Format(QVariant::fromValue(amount.value_or(Currency())), QStringLiteral("#,##0.00; - #,##0.00"));
    auto esc = [](const QString& s) { return qv::rtf::StringRTF(s); };
    // Only a truly empty text becomes one space. The dates go through esc alone, so an invalid
    // date leaves its place empty.
    auto orBlank = [&esc](const QString& s) { return s.isEmpty() ? QStringLiteral(" ") : esc(s); };
    // Every field in one pass.
    return qv::rtf::ReplaceFields(templ, fields + QList<qv::rtf::MergeField>{
        {QStringLiteral("<origem_data>"), esc(dateText(d.data, "dd-MM-yyyy")), Qt::CaseSensitive},
        {QStringLiteral("<origem_data_debito>"), esc(dateText(d.dataDebito, "dd-MM-yyyy")), Qt::CaseSensitive},
        {QStringLiteral("<origem>"), orBlank(d.origem), Qt::CaseSensitive},
        {QStringLiteral("<destino_data>"), esc(dateText(d.dataDestino, "dd-MM-yyyy")), Qt::CaseSensitive},
        {QStringLiteral("<destino_data_debito>"), esc(dateText(d.dataDebitoDestino, "dd-MM-yyyy")), Qt::CaseSensitive},
        {QStringLiteral("<destino>"), orBlank(d.destino), Qt::CaseSensitive},
        {QStringLiteral("<valor>"), esc(valor), Qt::CaseSensitive},
        {QStringLiteral("<obs>"), orBlank(d.obs), Qt::CaseSensitive},
    });
}

namespace detail {

void ReportFailure(const Job& job, const QString& description)
{
    qv::ReportErrorText(job.module, job.procedure, description);
}

bool ReadJobTemplate(const Job& job, const QString& folder, QString* text)
{
    const QString path = JoinPath(folder, job.templateName);
    // A FileError tests true when something went wrong.
    if (const qv::rtf::FileError e = qv::rtf::ReadTemplate(path, text)) {
        qv::MsgBox(QStringLiteral("Não foi possível ler o modelo '") + path + QStringLiteral("'."), qv::Mb::Information,
                   kPrints);
        ReportFailure(job, e.description + QStringLiteral(": ") + path); // after its box: no second telling
        return false;
    }
    return true;
}

QString TemplatesFolder(const Job& job)
{
    // The setting wins over the fallback and is not checked for existence; a wrong folder shows up
    // only when the template is read.
    const QString folder = TemplatesSetting();
    if (!folder.isEmpty())
        return folder;
    if (job.folderFallback)
        return InstalledTemplates();
    qv::MsgBox(QStringLiteral("Erro nas definições do Registry, não está definida a string de Templates."),
               qv::Mb::Information);
    return QString();
}

bool SettleOutFile(const Job& job, QString& outFile)
{
    // A path given by the caller is used as it is.
    if (!outFile.isEmpty())
        return true;
    QString error;
    const QString folder = qv::PrivateTempFolder(&error);
    if (folder.isEmpty()) {
        ReportFailure(job, error);
        return false;
    }
    // Joined without a separator, so this relies on the folder's text ending with one.
    outFile = folder + job.templateName;
    return true;
}

void OutputFailed(const Job& job, const qv::rtf::FileError& e, const QString& path)
{
    if (e.number == qv::rtf::ErrPermissionDenied)
        qv::MsgBox(job.heldMessage, int(qv::Mb::Information) | kSystemModal, kPrints);
    else
        ReportFailure(job, e.description + QStringLiteral(": ") + path);
}

QString WriteMerged(const Job& job, const QString& outFile, const QString& text)
{
    if (const qv::rtf::FileError e = qv::rtf::WriteDocument(outFile, text)) {
        OutputFailed(job, e, outFile);
        return QString();
    }
    return outFile;
}

} // namespace detail

namespace {

QString buildOneRecord(const detail::Job& job, QString& outFile, const std::function<QString(const QString&)>& merge)
{
    // The folder comes first, so a missing setting leaves outFile as it was. After a failed
    // template read, outFile may already hold the temporary path though nothing was written: only
    // the result tells. Since the template is read before anything is written, a missing one
    // leaves an existing output file alone.
    const QString folder = detail::TemplatesFolder(job);
    if (folder.isEmpty() || !detail::SettleOutFile(job, outFile))
        return QString();
    QString templ;
    if (!detail::ReadJobTemplate(job, folder, &templ))
        return QString();
    return detail::WriteMerged(job, outFile, merge(templ));
}

} // namespace

QString BuildStatement(QString& outFile, const StatementDocument& d)
{
    // folderFallback stays false, so a missing Templates setting ends the run with the message.
    const detail::Job job{QStringLiteral("frmImpressoes"), QStringLiteral("DoReport"), QStringLiteral("Extrato_Conta.doc")};
    return buildOneRecord(job, outFile, [&d](const QString& t) { return MergeStatement(t, d); });
}

QString BuildTransfer(QString& outFile, const QString& inFile, const TransferDocument& d)
{
    // inFile is a name inside the templates folder, not a full path; it also names the output when
    // outFile is empty.
    const detail::Job job{QStringLiteral("frmTransferencia"), QStringLiteral("DoReport"), inFile};
    return buildOneRecord(job, outFile, [&d](const QString& t) { return MergeTransfer(t, d); });
}

} // namespace qv::ledger
