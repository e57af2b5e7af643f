/*
 * Builds the printable member card as a report: MemberCardLayout sets the fixed design, and
 * MemberCard adds the member's row as data. The two meet through column names alone, so each field
 * named in the layout must be a column of the query in MemberCard.
 */
#include "membercard.h"
#include "connection.h"

namespace qv::membership::fund {

namespace {

using qv::report::Control;

Control text(const char* name, const QRect& place, const char* field, int size, bool bold = false)
{
    Control c;
    c.kind = Control::Kind::TextBox;
    c.name = QLatin1String(name);
    c.place = place;
    c.field = QLatin1String(field);
    c.fontSize = size;
    c.bold = bold;
    return c;
}

} // namespace

qv::report::Report MemberCardLayout(bool secondCopy)
{
    qv::report::Report r;
    r.name = QStringLiteral("Print_Cartao");
    r.title = QStringLiteral("Cartão de Associado");
    r.margins = QMargins(1440, 1440, 1440, 1440);
    r.reportHeader.name = QStringLiteral("Section4");
    r.pageHeader.name = QStringLiteral("Section2");
    r.pageFooter.name = QStringLiteral("Section3");
    r.reportFooter.name = QStringLiteral("Section5");
    r.detail.name = QStringLiteral("Section1");
    // Measures are in twips, 1440 to the inch: 5614 / 1440 * 25.4 gives the 99 mm of the section.
    r.detail.height = 5614;
    Control second;
    second.name = QStringLiteral("Label1");
    second.caption = QStringLiteral("(Segunda Via)");
    second.place = QRect(3742, 1136, 1920, 285);
    second.fontSize = 160;
    second.italic = true;
    // The label is part of both designs and is merely hidden on a first copy, so the set of
    // controls stays the same.
    second.visible = secondCopy;
    Control name = text("Text2", QRect(2154, 1531, 2385, 735), "nome_union", 200, true);
    // The name's box is 735 high against 285 for the others, which leaves room for a long name to
    // run on to a second line.
    name.wrap = true;
    Control admitted = text("Text10", QRect(3232, 2723, 1710, 285), "data_socio", 200);
    admitted.format = QStringLiteral("dd-mm-yyyy");
    r.detail.controls = {second, name, text("Text1", QRect(3062, 2270, 1710, 285), "no_socio", 200), admitted,
                         text("Text5", QRect(2892, 3120, 1710, 285), "empresa_code", 200)};
    return r;
}

bool MemberCard(qv::db::Connection& c, qint32 contactId, bool secondCopy, qv::report::Report* card, QString* error)
{
    *card = MemberCardLayout(secondCopy);
    // The alias is needed because the view has a chave column of its own, the member's; the left
    // join keeps a member without a company.
    const qv::db::RecordsetPtr rs = c.OpenRecordset(QStringLiteral("SELECT v.*, e.chave AS empresa_code FROM vwAssociados_Completos v "
                                                                   "LEFT JOIN tbAssociados_Empresas e ON e.empresa_id = v.empresa_id "
                                                                   "WHERE v.contacto_id = ?"),
                                                    {contactId});
    if (!rs || !rs->IsOpen()) {
        *error = c.LastErrorText();
        return false;
    }
    // Names and values are appended by the same index, so a row's i-th value belongs to the i-th
    // field.
    for (int i = 0; i < rs->FieldCount(); ++i)
        card->data.fields.append(rs->FieldName(i));
    for (; !rs->EOF_(); rs->MoveNext()) {
        QVector<QVariant> row;
        for (int i = 0; i < rs->FieldCount(); ++i)
            row.append(rs->Value(i));
        card->data.rows.append(row);
    }
    return true;
}

} // namespace qv::membership::fund
