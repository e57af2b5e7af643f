/*
 * Fills the placeholders of one letter from a contact's row, the licensed company's row and a few
 * lookups. Tables pair each placeholder with a column, and the group functions turn them into a
 * list of find and value pairs, which MergeLetter() applies to the text in a single pass at the
 * end. ReadOwner() comes first, and its result can serve many letters. A missing column is an
 * error where the field is required and a blank where it is optional. Values pass through
 * StringRTF before they enter the list, apart from fixed blanks and endings.
 */
#include "letterfields.h"
#include "currency.h"
#include "faultlog.h"
#include "moddata.h"
#include "rtfmerge.h"
#include "rtftemplate.h"
#include "stringrtf.h"
#include "vbruntime.h"

#include <QDateTime>

namespace letters {

namespace {

using qv::db::Recordset;
using qv::rtf::StringRTF;
using Fields = QList<qv::rtf::MergeField>;

const QString kModule = QStringLiteral("frmMaillings");

// Builds the form a placeholder has in plain text: "nome" becomes <<nome>>.
QString token(const char* name)
{
    return QStringLiteral("<<") + QLatin1String(name) + QStringLiteral(">>");
}

// The same placeholder with its angle brackets as HTML entities. Only the relation fields are
// looked for in this form too.
QString htmlToken(const char* name)
{
    return QStringLiteral("&lt;&lt;") + QLatin1String(name) + QStringLiteral("&gt;&gt;");
}

// A letter's fields are gathered, then replaced in one pass: a value holding a token prints as it is.
void replace(Fields& fields, const QString& find, const QString& value)
{
    fields.append({find, value});
}

void apply(QString& body, const Fields& fields)
{
    body = qv::rtf::ReplaceFields(body, fields);
}

/** A date value as a QDateTime, whatever form the backend gave it (SQLite keeps text). */
QDateTime asDateTime(const QVariant& v)
{
    // Real date types are taken first, since they need no parsing. A plain date becomes the start
    // of its day.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    QString text = v.toString().trimmed();
    // Text is tried as it stands, then with T in place of the blank, then by its first ten
    // characters alone. So "2030-03-10 xyz" still gives 10 March 2030 at midnight, while text
    // without a date ends as an invalid value, which dateText() tests for.
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text.replace(u' ', u'T'), Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDate::fromString(text.left(10), Qt::ISODate).startOfDay();
    return dt;
}

/** Day-first date text; a value that is no date keeps its own text. */
QString dateText(const QVariant& v, const QString& pattern)
{
    const QDateTime dt = asDateTime(v);
    return dt.isValid() ? dt.toString(pattern) : modData::ValueText(v);
}

/** The runtime's default text (CStr): numbers with a decimal comma, dates day first with the time
 *  unless it is midnight. */
QString defaultText(const QVariant& v)
{
    return modData::ValueText(v);
}

/** ADO's answer to a column a record set lacks. */
QString missingColumn(const QString& name)
{
    return QStringLiteral("Não foi possível encontrar o item na colecção correspondente ao nome pedido (%1).").arg(name);
}

// Date prints day first and BirthDate year first, both without a time. Text leaves the form to
// defaultText(), even when the value is a date.
enum class Kind { Text, Date, BirthDate };

QString valueFor(const QVariant& v, Kind kind)
{
    // Nulls leave here, so the conversions below only see real values.
    if (v.isNull() || !v.isValid())
        return BlankValue;
    switch (kind) {
    case Kind::Date:
        return StringRTF(dateText(v, QStringLiteral("dd-MM-yyyy")));
    case Kind::BirthDate:
        return StringRTF(dateText(v, QStringLiteral("yyyy-MM-dd")));
    case Kind::Text:
        break;
    }
    return StringRTF(defaultText(v));
}

// Ties a placeholder to its column. The two names can differ: no_cliente is read from cod_agente.
// The defaults let a table row give just the two names for an optional text field.
struct ColumnField {
    const char* field;
    const char* column;
    Kind kind = Kind::Text;
    bool required = false;
};

/** One column field: a required column must be there; an optional one is tested first. */
bool fillColumn(Fields& body, const Recordset& row, const ColumnField& f, QString* error)
{
    const QString column = QLatin1String(f.column);
    // The two tests differ in kind: a required column is looked up by index, an optional one by
    // CheckField(), which ignores case and also reports a closed record set.
    if (f.required ? row.FieldIndex(column) < 0 : !CheckField(&row, column)) {
        if (f.required) {
            if (error)
                *error = missingColumn(column);
            return false;
        }
        // A missing optional column still adds a pair, otherwise the raw placeholder would stay in
        // the printed letter.
        replace(body, token(f.field), BlankValue);
        return true;
    }
    replace(body, token(f.field), valueFor(row.Value(column), f.kind));
    return true;
}

// None is marked required here, because that depends on the view: memberFields() makes them all
// required for a member view and blanks them all for any other.
const ColumnField kMemberFields[] = {
    {"socio_no", "no_socio"},
    {"socio_no_empresa", "no_empresa"},
    {"socio_no_diverso1", "no_diverso1"},
    {"socio_no_diverso2", "no_diverso2"},
    {"socio_data", "data_socio", Kind::Date},
    {"socio_data_demissao", "data_rescisao", Kind::Date},
    {"socio_data_empresa", "data_empresa", Kind::Date},
    {"socio_data_categoria", "data_categoria", Kind::Date},
    {"socio_data_situacao_laboral", "data_situacao_laboral", Kind::Date},
    {"socio_nib", "nib"},
    {"socio_diverso1", "diverso1"},
    {"socio_diverso2", "diverso2"},
    {"socio_empresa", "empresa"},
    {"socio_base", "base"},
    {"socio_equipamento", "equipamento"},
    {"socio_categoria", "categoria"},
    {"socio_situacao_laboral", "situacao_laboral"},
    {"socio_modo_pagamento", "modo_pagamento"},
};

// The rows marked true must exist in whatever view feeds the letters; without one of them the
// merge stops. created_date and modified_date are Text, so they keep the default form and not the
// day-only one.
const ColumnField kContactFields[] = {
    {"no_contribuinte", "no_contribuinte", Kind::Text, true},
    {"nome_union", "nome_union", Kind::Text, true},
    {"chave", "chave", Kind::Text, true},
    {"genero_descrit", "genero_descrit", Kind::Text, true},
    {"no_cliente", "cod_agente"},
    {"tipo_cliente", "tipo_cliente"},
    {"descrit", "descrit"},
    {"morada", "morada", Kind::Text, true},
    {"cod_postal", "cod_postal", Kind::Text, true},
    {"localidade", "localidade", Kind::Text, true},
    {"pais", "pais"},
    {"telefone", "telefone", Kind::Text, true},
    {"email", "email", Kind::Text, true},
    {"comercial", "comercial"},
    {"executivo", "executivo"},
    {"created_by", "created_by", Kind::Text, true},
    {"modified_by", "modified_by", Kind::Text, true},
    {"data_inicio_min", "data_inicio_min"},
    {"created_date", "created_date", Kind::Text, true},
    {"modified_date", "modified_date", Kind::Text, true},
    {"titulo", "titulo"},
    {"titulo_mailling", "titulo_mailling"},
    {"nome", "nome"},
    {"apelido", "apelido"},
    {"no_bi", "no_bi"},
    {"dnascimento", "dnascimento", Kind::BirthDate},
    {"dnascimento_dia", "dnascimento_dia"},
    {"dnascimento_mes", "dnascimento_mes"},
    {"dnascimento_mes_descrit", "dnascimento_mes_descrit"},
};

/** The person and company fields; "<<mailing_sexo>>" stands fourth (empty column: its own rule). */
const ColumnField kPersonFields[] = {
    {"carta_conducao", "carta_conducao"},
    {"data_carta_conducao", "data_carta_conducao", Kind::Date},
    {"sexo", "sexo"},
    {"mailing_sexo", nullptr},
    {"idade", "idade"},
    {"tipo_sociedade", "tipo_sociedade"},
    {"area_negocio", "area_negocio"},
    {"cae", "cae"},
    {"no_empregados", "no_empregados"},
    {"capital", "capital"},
    {"volume_negocios", "volume_negocios"},
    {"empresa_cargo", "empresa_cargo"},
    {"empresa", "empresa"},
    {"empresa_dep", "empresa_dep"},
    {"empresa_no", "empresa_no"},
};

// Matched by position with kOwnerColumns, so an entry added to one list needs its partner at the
// same place in the other. Positions 0, 1 and 10 also have a fixed meaning in ReadOwner() and
// OwnerFields().
const char* const kOwnerFields[] = {"owner_contribuinte", "owner_nome", "owner_morada", "owner_codigo_postal",
                                    "owner_localidade", "owner_pais", "owner_telefone", "owner_email",
                                    "owner_fax", "owner_tipo_sociedade", "owner_capital"};
const char* const kOwnerColumns[] = {"no_contribuinte", "nome_union", "morada", "cod_postal", "localidade", "pais",
                                     "telefone", "email", "fax", "tipo_sociedade", "capital"};

// relationFields() addresses these by index, 0 and 1 from the link itself and 2 to 4 from the
// related contact, so their order matters.
const char* const kRelationFields[] = {"relacao_tipo", "relacao_obs", "relacao_nome", "relacao_titulo",
                                       "relacao_titulo_mailing"};

// Adds the value under both spellings, so a template may hold either one or both.
void fillRelation(Fields& body, const char* field, const QString& value)
{
    replace(body, htmlToken(field), value);
    replace(body, token(field), value);
}

QString relationValue(const QVariant& v)
{
    return v.isNull() || !v.isValid() ? BlankValue : StringRTF(defaultText(v));
}

} // namespace

// Looks for a column by name without regard to case. A null or closed record set is reported as an
// error and answered with false, the same answer as for a column that is absent.
bool CheckField(const Recordset* rs, const QString& name)
{
    if (!rs || !rs->IsOpen()) {
        qv::ReportErrorText(kModule, QStringLiteral("CheckField"),
                            QStringLiteral("A operação não é permitida quando o objecto está fechado."));
        return false;
    }
    const QString wanted = name.toUpper();
    for (int i = 0; i < rs->FieldCount(); ++i)
        if (rs->FieldName(i).toUpper() == wanted)
            return true;
    return false;
}

// Reads one row of the company view and classifies it. The values are stored in the order of
// kOwnerColumns, which OwnerFields() relies on.
OwnerRow ReadOwner(qv::db::Connection& c)
{
    OwnerRow o;
    // SQL dialects limit the number of rows at different places in a statement, so the dialect
    // supplies text for the front and for the end.
    const qv::db::Dialect& d = c.dialect();
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT ") + d.TopPrefix(1) + QStringLiteral("* FROM vwEmpresas_Completo")
                                    + d.TopSuffix(1));
    if (!rs) {
        o.state = OwnerRow::Failed;
        o.error = c.LastErrorText();
        return o;
    }
    // Without a company row the result keeps the state it was constructed with, and no values.
    if (rs->EOF_())
        return o;
    for (const char* column : kOwnerColumns) {
        // A missing column ends the reading at once, so the values gathered so far are incomplete
        // and only the state and the error count.
        if (rs->FieldIndex(QLatin1String(column)) < 0) {
            o.state = OwnerRow::Failed;
            o.error = missingColumn(QLatin1String(column));
            return o;
        }
        o.values << rs->Value(QLatin1String(column));
    }
    // Position 0 is the tax number and 1 the name. When both are null, the tax number is the one
    // reported.
    o.state = o.values.at(0).isNull() ? OwnerRow::NoTaxNumber : o.values.at(1).isNull() ? OwnerRow::NoName : OwnerRow::Ready;
    return o;
}

QString OwnerRefusalMessage(OwnerRow::State state)
{
    // Any state other than NoTaxNumber gets the wording about the name, so the message only fits
    // the two states of a missing value.
    const QString what = state == OwnerRow::NoTaxNumber ? QStringLiteral("o 'Nº de Contribuinte'") : QStringLiteral("a 'Designação Social'");
    return QStringLiteral("Não é possivel imprimir este documento porque não está definido ") + what
        + QStringLiteral(" da empresa licenciada para o uso deste software.") + QStringLiteral("\n\r\n\r")
        + QStringLiteral("Por favor, defina esta informação nas Ferramentas Administrativas, no separador Sistema/Empresa.");
}

// Turns the company's values into pairs. In any state but Ready the list is empty, and the owner
// placeholders then stay in the letter as they are.
Fields OwnerFields(const OwnerRow& owner)
{
    Fields body;
    if (owner.state != OwnerRow::Ready)
        return body;
    for (int i = 0; i < owner.values.size(); ++i) {
        const QVariant& v = owner.values.at(i);
        QString value = QStringLiteral(" ");
        if (!v.isNull() && v.isValid()) {
            // Position 10 is the capital, shown as an amount with grouped thousands and two
            // decimals. A value that does not convert to an amount keeps its ordinary text.
            if (i == 10) {
                const auto amount = qv::ToCurrency(v);
                value = StringRTF(amount ? qv::Format(QVariant::fromValue(*amount), QStringLiteral("#,##0.00;-#,##0.00"))
                                         : modData::ValueText(v));
            } else {
                value = StringRTF(defaultText(v));
            }
        }
        replace(body, token(kOwnerFields[i]), value);
    }
    return body;
}

bool IsMemberView(const QString& view)
{
    // A search inside the text, so a whole SELECT statement naming the view matches as well as the
    // bare name. The case must agree exactly.
    return view.contains(QLatin1String("vwAssociados_Completos"), Qt::CaseSensitive);
}

static bool memberFields(Fields& body, const Recordset& row, bool memberView, QString* error)
{
    for (const ColumnField& f : kMemberFields) {
        if (!memberView) {
            replace(body, token(f.field), BlankValue);
            continue;
        }
        // The table is constant, so a copy is marked as required. In a member view the first
        // absent column makes the whole merge fail.
        ColumnField required = f;
        required.required = true;
        if (!fillColumn(body, row, required, error))
            return false;
    }
    return true;
}

static bool contactFields(Fields& body, const Recordset& row, QString* error)
{
    // Stops at the first required column that is missing, and error then names that one.
    for (const ColumnField& f : kContactFields)
        if (!fillColumn(body, row, f, error))
            return false;
    return true;
}

static void personFields(Fields& body, const Recordset& row)
{
    for (const ColumnField& f : kPersonFields) {
        // The single entry without a column is mailing_sexo, whose value is worked out below. It
        // must not reach fillColumn(), which needs a column name.
        if (f.column) {
            fillColumn(body, row, f, nullptr); // optional columns never fail
            continue;
        }
        // The ending stays "o/a" while the sex is unknown, whether the column is absent or null.
        // An id of 1 gives "o" and any other number gives "a".
        QString ending = QStringLiteral("o/a");
        if (CheckField(&row, QStringLiteral("sexo_id"))) {
            const QVariant v = row.Value(QStringLiteral("sexo_id"));
            if (!v.isNull() && v.isValid())
                ending = v.toInt() == 1 ? QStringLiteral("o") : QStringLiteral("a");
        }
        replace(body, token(f.field), ending);
    }
}

static void dateFields(Fields& body, qv::db::Connection& c)
{
    // The time is asked for over the connection, not taken from this machine's clock. The first
    // field shows it to the minute, the second only the day.
    const QVariant now = modCode::GetServerDate(c);
    replace(body, token("now"), StringRTF(dateText(now, QStringLiteral("dd-MM-yyyy HH:mm"))));
    const QVariant today = modCode::GetServerDate(c);
    replace(body, token("data_actual"), StringRTF(dateText(today, QStringLiteral("dd-MM-yyyy"))));
}

// Follows the contact's default link in up to four queries: the link, the related contact's name,
// that contact's title and the title's mailing form. Each way out with true has filled all five
// fields; a failed query returns false with the connection's error text.
static bool relationFields(Fields& body, qv::db::Connection& c, qint64 contactId, QString* error)
{
    auto open = [&](const QString& sql, const QVariant& key) {
        auto rs = c.OpenRecordset(sql, {key});
        if (!rs && error)
            *error = c.LastErrorText();
        return rs;
    };
    qint64 relatedId = 0;
    QString title;
    // Only the first row is read, so a contact with several default links gets whichever the
    // database returns first.
    auto rs = open(QStringLiteral("SELECT tbContactos_Links.*, tbContactos_Links_Tipos.descrit AS relacao_tipo FROM tbContactos_Links "
                                  "LEFT JOIN tbContactos_Links_Tipos ON tbContactos_Links.tipo_id = tbContactos_Links_Tipos.tipo_id "
                                  "WHERE tbContactos_Links.predef <> 0 AND tbContactos_Links.contacto_id = ?"),
                   contactId);
    if (!rs)
        return false;
    if (rs->EOF_()) {
        fillRelation(body, kRelationFields[0], QStringLiteral(" "));
        fillRelation(body, kRelationFields[1], QStringLiteral(" "));
    } else {
        fillRelation(body, kRelationFields[0], relationValue(rs->Value(QStringLiteral("relacao_tipo"))));
        fillRelation(body, kRelationFields[1], relationValue(rs->Value(QStringLiteral("tipo_descrit"))));
        // A null id converts to 0, which the next test treats like having no link. The type and
        // the note already filled above are kept.
        relatedId = rs->Value(QStringLiteral("Contacto_Link_ID")).toLongLong();
    }
    if (relatedId == 0) {
        // Without a related contact the name, the title and its mailing form become a space, and
        // the remaining queries are skipped.
        for (int i = 2; i < 5; ++i)
            fillRelation(body, kRelationFields[i], QStringLiteral(" "));
        return true;
    }
    if (!(rs = open(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), relatedId)))
        return false;
    fillRelation(body, kRelationFields[2], rs->EOF_() ? QStringLiteral(" ") : relationValue(rs->Value(QStringLiteral("nome_union"))));
    if (!(rs = open(QStringLiteral("SELECT titulo FROM tbContactos_Singulares WHERE contacto_id = ?"), relatedId)))
        return false;
    if (rs->EOF_()) {
        fillRelation(body, kRelationFields[3], QStringLiteral(" "));
    } else {
        const QVariant t = rs->Value(QStringLiteral("titulo"));
        fillRelation(body, kRelationFields[3], relationValue(t));
        // The raw text is kept for the lookup below, since the form that went through StringRTF
        // might no longer equal the stored title.
        if (!t.isNull())
            title = t.toString();
    }
    // The title goes in as a trimmed text parameter; blank is no title at all.
    title = title.trimmed();
    if (title.isEmpty()) {
        fillRelation(body, kRelationFields[4], QStringLiteral(" "));
        return true;
    }
    if (!(rs = open(QStringLiteral("SELECT mailling FROM tbTitulos WHERE descrit = ?"), title)))
        return false;
    // A title unknown to the table is no error; the field simply prints as a space.
    fillRelation(body, kRelationFields[4], rs->EOF_() ? QStringLiteral(" ") : relationValue(rs->Value(QStringLiteral("mailling"))));
    return true;
}

// Lists the names without brackets, group by group, from the same tables that fill them. Only
// "now" and "data_actual" are written out by hand, so a change to dateFields() has to be repeated
// here.
QStringList FieldNames()
{
    QStringList names;
    for (const char* f : kOwnerFields)
        names << QLatin1String(f);
    for (const ColumnField& f : kMemberFields)
        names << QLatin1String(f.field);
    for (const ColumnField& f : kContactFields)
        names << QLatin1String(f.field);
    for (const ColumnField& f : kPersonFields)
        names << QLatin1String(f.field);
    names << QStringLiteral("now") << QStringLiteral("data_actual");
    for (const char* f : kRelationFields)
        names << QLatin1String(f);
    return names;
}

// Fills one letter. On a failure body is left untouched, because the text is only changed once
// every group has succeeded.
bool MergeLetter(QString& body, qv::db::Connection& c, const Recordset& row, const OwnerRow& owner, bool memberView,
                 QString* error)
{
    // Every group gathered first, then one pass over the letter.
    Fields fields = OwnerFields(owner);
    // The member fields come first and a failure there skips the contact fields, so error
    // describes the first problem met.
    if (!memberFields(fields, row, memberView, error) || !contactFields(fields, row, error))
        return false;
    personFields(fields, row);
    dateFields(fields, c);
    // The relation lookup needs the contact's id, so a row without this column cannot be merged,
    // even when the template uses no relation field.
    const int idColumn = row.FieldIndex(QStringLiteral("contacto_id"));
    if (idColumn < 0) {
        if (error)
            *error = missingColumn(QStringLiteral("contacto_id"));
        return false;
    }
    if (!relationFields(fields, c, row.Value(idColumn).toLongLong(), error))
        return false;
    apply(body, fields);
    return true;
}

} // namespace letters
