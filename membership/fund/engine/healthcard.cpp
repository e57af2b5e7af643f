/*
 * Fills an RTF template with one member's data and writes the finished card to disk.
 * MakeHealthCard reads the template, then the member's row and the family rows, and hands all
 * three to MergeHealthCard, which works on text alone and touches neither database nor file. The
 * merge does the member tokens first and the family row second, since the row's position is taken
 * from the text the first pass leaves. The output is examined and opened last, so a failed read
 * leaves an existing card as it was.
 */
#include "healthcard.h"
#include "connection.h"
#include "qvvariant.h"
#include "rtftemplate.h"
#include "stringrtf.h"
#include "safefile.h"
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

namespace qv::membership::fund {

namespace {

// Every token replaced in one walk of the text: an inserted value is never searched again.
QString replaceAll(const QString& text, const QList<QPair<QString, QString>>& tokens)
{
    QString out;
    out.reserve(text.size());
    // Each token needs at least one character: an empty one would match without moving i, and the
    // loop would not end. Where two tokens match, the earlier in the list wins; "<nome>" and
    // "<nome_guerra>" do not compete, because the closing bracket is part of the token.
    for (qsizetype i = 0; i < text.size();) {
        bool hit = false;
        for (const auto& [token, value] : tokens)
            if (QStringView(text).mid(i).startsWith(token)) {
                out += value;
                i += token.size();
                hit = true;
                break;
            }
        if (!hit)
            out += text.at(i++);
    }
    return out;
}

// A value's RTF with "<" written as its code, so no later step can take a value for a token.
QString rtfValue(const QString& v)
{
    return qv::rtf::StringRTF(v).replace(QLatin1Char('<'), QStringLiteral("\\'3c"));
}

QString escaped(const QVariant& v)
{
    return qv::IsEmptyOrNull(v) ? QStringLiteral("  ") : rtfValue(v.toString());
}

const QString kGrau = QStringLiteral("<grau>");
const QString kFamiliar = QStringLiteral("<familiar>");

} // namespace

QString PadMemberNumber(const QString& number)
{
    // "123" gets 6 - 3 = 3 zeros and becomes "000123"; "12" and "1234567" are outside the range
    // and come back unchanged.
    return number.size() >= 3 && number.size() <= 5 ? QString(6 - number.size(), QLatin1Char('0')) + number : number;
}

QString MergeHealthCard(const QString& templ, const std::optional<CardMember>& member, const QVector<CardFamily>& family)
{
    QString text = templ;
    if (member) {
        // Padding comes before escaping, because the length to test is that of the number itself
        // and not of its RTF form.
        const QString no = qv::IsEmptyOrNull(member->no) ? QStringLiteral("  ") : rtfValue(PadMemberNumber(member->no.toString()));
        text = replaceAll(text, {{QStringLiteral("<nome>"), escaped(member->nome)},
                                 {QStringLiteral("<nome_guerra>"), escaped(member->chave)},
                                 {QStringLiteral("<emp>"), escaped(member->emp)},
                                 {QStringLiteral("<no>"), no},
                                 {QStringLiteral("<nemp>"), escaped(member->nemp)}});
    }
    // The span counts characters of the text as the member pass left it, so it is searched after
    // that pass and used before the text changes again. A member named "<grau>" cannot be taken
    // for the row, as rtfValue has already turned its "<" into a code.
    const qv::rtf::RowSpan span = qv::rtf::FindRepeatingRow(text, kGrau);
    if (!span.found() || family.isEmpty())
        return replaceAll(text, {{kGrau, QStringLiteral(" ")}, {kFamiliar, QStringLiteral(" ")}});
    // The row is kept with its tokens and each copy starts from it, so three family members put
    // three rows, in list order, in the place of one.
    const QString row = text.mid(span.start, span.length);
    QString copies;
    for (const CardFamily& f : family)
        copies += replaceAll(row, {{kGrau, escaped(f.grau)}, {kFamiliar, escaped(f.nome)}});
    text.replace(span.start, span.length, copies);
    return text;
}

namespace {

QString busy()
{
    return QStringLiteral("Tem uma impressão aberta. Feche esse ficheiro antes de iniciar uma nova impressão.");
}

constexpr int kSystemModal = 4096;

CardResult cardBusy()
{
    CardResult r;
    // Refuse yields a plain Outcome, so it is assigned to the base part of the CardResult.
    static_cast<qv::Outcome&>(r) = qv::Outcome::Refuse(busy(), QString(), int(qv::Mb::OkOnly | qv::Mb::Information) | kSystemModal,
                                                       QStringLiteral("Impressões"));
    return r;
}

CardResult cardFailed(const QString& error)
{
    CardResult r;
    r.kind = qv::Outcome::Kind::Failed;
    r.message = error; // as it stands: a blank one is passed over by the report
    return r;
}

} // namespace

CardResult MakeHealthCard(qv::db::Connection& c, qint32 contactId, const QString& templatePath, const QString& outPath)
{
    QString templ;
    if (qv::rtf::ReadTemplate(templatePath, &templ))
        return cardFailed(QStringLiteral("Não foi possível ler o modelo '%1'.").arg(templatePath));
    auto rs = c.OpenRecordset(QStringLiteral("SELECT v.nome_union, v.chave, e.chave AS empresa_code, v.no_socio, v.no_empresa "
                                             "FROM vwAssociados_Completos v LEFT JOIN tbAssociados_Empresas e "
                                             "ON e.empresa_id = v.empresa_id WHERE v.contacto_id = ?"),
                              {contactId});
    if (!rs)
        return cardFailed(c.LastErrorText());
    std::optional<CardMember> member;
    // An unknown contact leaves member empty; the merge then keeps the member tokens and the card
    // is still written.
    if (!rs->EOF_())
        member = CardMember{rs->Value(0), rs->Value(1), rs->Value(2), rs->Value(3), rs->Value(4)};
    auto fam = c.OpenRecordset(QStringLiteral("SELECT grau, nome FROM vwPlano_Saude_Familias_Software WHERE socio_id = ? "
                                              "ORDER BY codABC_id, socio_familia_id"),
                               {contactId});
    if (!fam)
        return cardFailed(c.LastErrorText());
    QVector<CardFamily> family;
    for (; !fam->EOF_(); fam->MoveNext())
        family.append({fam->Value(0), fam->Value(1)});
    const QString merged = MergeHealthCard(templ, member, family) + QStringLiteral("\r\n");
    // Only a card another program still holds is an open print; a missing folder or right is a failure.
    if (qv::HeldByAnotherProgram(outPath))
        return cardBusy();
    if (QFileInfo(outPath).isDir())
        return cardFailed(qv::FileErrorText(outPath, QString(), QStringLiteral("gravar")));
    qv::SafeFile out(outPath);
    if (!out.open())
        return cardFailed(out.errorText());
    QStringEncoder enc("windows-1252");
    const QByteArray bytes = enc.encode(merged);
    // A failed write (a full disk) keeps the earlier card whole.
    if (out.write(bytes) != bytes.size() || !out.commit())
        return cardFailed(out.errorText());
    return CardResult();
}

} // namespace qv::membership::fund
