/*
 * Describes four families of contact rows as RowShape constants, and loads and writes them through
 * one shared pair of functions. LoadRows runs a shape's select and keeps the values under
 * lower-case column names; the caller edits those Row objects, and WriteRows builds its SQL from
 * the same shape. ResolvePostalCode and RepeatKey work on the rows in memory between the two,
 * filling the postal columns and giving a text to compare for repeats. A row's id decides between
 * insert and update, and its dirty flag decides whether an existing row is rewritten.
 */
#include "contactrows.h"
#include "contactdata.h"
#include "parentlocks.h"
#include "values.h"

namespace qv::contacts {

using qv::db::Transaction;

// The select returns more than the columns list holds: codigo, localidade and pais come from the
// joins for display, and WriteRows leaves them out because it walks columns. The joins are LEFT so
// that an address without a catalogue code or country is still loaded.
const RowShape& AddressRows()
{
    static const RowShape s{QStringLiteral("tbContactos_Moradas"), QStringLiteral("morada_id"),
                           {QStringLiteral("descrit"), QStringLiteral("morada"), QStringLiteral("cpostal_id"),
                            QStringLiteral("cpostal"), QStringLiteral("localidade_descrit"), QStringLiteral("pais_id"),
                            QStringLiteral("morada_default")},
                           QStringLiteral("morada_default"),
                           QStringLiteral("SELECT m.morada_id, m.descrit, m.morada, m.cpostal_id, m.cpostal, "
                                          "m.localidade_descrit, m.pais_id, m.morada_default, cp.codigo, cp.localidade, "
                                          "p.descrit AS pais FROM tbContactos_Moradas m "
                                          "LEFT JOIN tbContactos_Moradas_Cpostais cp ON cp.cpostal_id = m.cpostal_id "
                                          "LEFT JOIN tbPaises p ON p.pais_id = m.pais_id "
                                          "WHERE m.contacto_id = ? ORDER BY m.morada_id")};
    return s;
}

const RowShape& PhoneRows()
{
    static const RowShape s{QStringLiteral("tbContactos_Telefones"), QStringLiteral("telefone_id"),
                           {QStringLiteral("telefone"), QStringLiteral("telefone_tipo_id"), QStringLiteral("telefone_default")},
                           QStringLiteral("telefone_default"),
                           QStringLiteral("SELECT telefone_id, telefone, telefone_tipo_id, telefone_default "
                                          "FROM tbContactos_Telefones WHERE contacto_id = ? ORDER BY telefone_id")};
    return s;
}

const RowShape& EmailRows()
{
    static const RowShape s{QStringLiteral("tbContactos_Emails"), QStringLiteral("email_id"),
                           {QStringLiteral("email"), QStringLiteral("email_default")}, QStringLiteral("email_default"),
                           QStringLiteral("SELECT email_id, email, email_default FROM tbContactos_Emails "
                                          "WHERE contacto_id = ? ORDER BY email_id")};
    return s;
}

const RowShape& NoteRows()
{
    // Notes have no flag column, so the default column is empty; isDefault then answers false and
    // WriteRows skips its flag statements.
    static const RowShape s{QStringLiteral("tbContactos_Obs"), QStringLiteral("obs_id"), {QStringLiteral("obs")}, QString(),
                           QStringLiteral("SELECT obs_id, obs FROM tbContactos_Obs WHERE contacto_id = ? ORDER BY obs_id")};
    return s;
}

// A missing or Null flag counts as not default, and a value other than 0 counts as default.
bool Row::isDefault(const RowShape& shape) const
{
    if (shape.defaultColumn.isEmpty())
        return false;
    const QVariant v = values.value(shape.defaultColumn);
    return !v.isNull() && v.toLongLong() != 0;
}

// The result is emptied before the query runs, so after a failure it holds no rows from an earlier
// load. Loaded rows keep dirty at false; whoever edits one has to set it, or WriteRows will not
// store the edit.
bool LoadRows(Connection& c, const RowShape& shape, qint32 contactId, QVector<Row>* out, QString* error)
{
    out->clear();
    auto rs = c.OpenRecordset(shape.select, {contactId});
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        Row r;
        for (int i = 0; i < rs->FieldCount(); ++i) {
            // QVariantMap keys are case-sensitive, and the rest of the code looks values up by the
            // lower-case names in the shape. Without this, a column reported as "Email" would not
            // be found under "email".
            const QString name = rs->FieldName(i).toLower();
            if (name == shape.key.toLower())
                r.id = rs->Value(i);
            else
                r.values.insert(name, rs->Value(i));
        }
        out->append(r);
    }
    return true;
}

// Works in a fixed order: deletions, clearing of the old default, then the rows one by one, with
// the commit reached only if no step failed. The contact needs a positive id first, because its id
// is bound into the statements.
bool WriteRows(Connection& c, const RowShape& shape, qint32 contactId, const QVector<Row>& rows,
               const QVector<QVariant>& removed, QString* error)
{
    auto fail = [&] {
        if (error)
            *error = c.LastErrorText();
        return false;
    };
    if (contactId <= 0) {
        if (error)
            *error = QStringLiteral("O contacto ainda não foi gravado.");
        return false;
    }
    Transaction t(c);
    // The contacto_id condition keeps an id that belongs to another contact from being deleted. An
    // id that matches nothing is not an error, since only a negative result fails.
    for (const QVariant& id : removed)
        if (c.Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND contacto_id = ?").arg(shape.table, shape.key),
                      {id, contactId}) < 0)
            return fail();
    // The old flag is cleared only if one of the given rows takes it over. With no default among
    // them this statement is skipped, and the flags of rows that are not dirty stay as they are in
    // the table.
    bool hasDefault = false;
    for (const Row& r : rows)
        hasDefault = hasDefault || r.isDefault(shape);
    if (hasDefault && c.Execute(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE contacto_id = ? AND %2 <> 0")
                                    .arg(shape.table, shape.defaultColumn),
                                {contactId}) < 0)
        return fail();
    // For e-mails this gives "UPDATE tbContactos_Emails SET email = ?, email_default = ? WHERE
    // email_id = ? AND contacto_id = ?" and "INSERT INTO tbContactos_Emails (contacto_id, email,
    // email_default) VALUES (?, ?, ?)".
    QStringList sets, marks;
    for (const QString& col : shape.columns) {
        sets << col + QStringLiteral(" = ?");
        marks << QStringLiteral("?");
    }
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND contacto_id = ?")
                               .arg(shape.table, sets.join(QStringLiteral(", ")), shape.key);
    const QString insert = QStringLiteral("INSERT INTO %1 (contacto_id, %2) VALUES (?, %3)")
                               .arg(shape.table, shape.columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (const Row& r : rows) {
        QVariantList values;
        // Values are gathered in the order of shape.columns, which is the order of the "?" marks.
        // A column absent from the row is written as Null, so a dirty row must carry its full set
        // of columns, not just the changed ones.
        for (const QString& col : shape.columns) {
            const QVariant v = r.values.value(col);
            values << (v.isNull() ? QVariant() : v);
        }
        const bool isNew = r.id.isNull() || !r.id.isValid();
        // Applies to the address family, the one whose columns include pais_id, and just to rows
        // about to be written. It comes before the insert or update that stores the country
        // reference; a false answer ends the write.
        if ((isNew || r.dirty) && shape.columns.contains(QStringLiteral("pais_id"))
            && !qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbPaises"), QStringLiteral("pais_id"), r.values.value(QStringLiteral("pais_id"))}}))
            return fail();
        if (isNew) {
            QVariantList params{contactId};
            params << values;
            if (c.Execute(insert, params) != 1)
                return fail();
        } else if (r.dirty) {
            // The id and the contact follow the column values because their marks stand last, in
            // the WHERE clause.
            values << r.id << contactId;
            if (c.Execute(update, values) < 0)
                return fail();
        } else if (r.isDefault(shape)) {
            // the flag was cleared above with the others
            if (c.Execute(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = ?").arg(shape.table, shape.defaultColumn, shape.key),
                          {r.id}) < 0)
                return fail();
        }
    }
    return t.commit() || fail();
}

// If a code occurs more than once in the catalogue, the lowest cpostal_id wins. Blank input
// returns without a query.
std::optional<PostalCode> FindPostalCode(Connection& c, const QString& code)
{
    const QString t = code.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT cpostal_id, codigo, localidade FROM tbContactos_Moradas_Cpostais "
                                             "WHERE codigo = ? ORDER BY cpostal_id"),
                              {t});
    if (!rs || rs->EOF_())
        return std::nullopt;
    return PostalCode{rs->Value(0).toLongLong(), rs->Value(1).toString(), qv::TextOrEmpty(rs->Value(2))};
}

// A failed lookup looks the same as an unknown code, so the typed text is then kept as the pair.
// Both branches set the same five values, so nothing from an earlier code lingers in the row. The
// dirty flag is not touched here; the caller sets it for an existing row.
void ResolvePostalCode(Connection& c, Row& address, const QString& code, const QString& locality)
{
    if (const auto pc = FindPostalCode(c, code)) {
        address.values.insert(QStringLiteral("cpostal_id"), pc->id);
        address.values.insert(QStringLiteral("cpostal"), QVariant());
        address.values.insert(QStringLiteral("localidade_descrit"), QVariant());
        address.values.insert(QStringLiteral("codigo"), pc->codigo);
        address.values.insert(QStringLiteral("localidade"), pc->localidade);
        return;
    }
    address.values.insert(QStringLiteral("cpostal_id"), QVariant());
    address.values.insert(QStringLiteral("cpostal"), TextValue(code));
    address.values.insert(QStringLiteral("localidade_descrit"), TextValue(locality));
    address.values.insert(QStringLiteral("codigo"), QVariant());
    address.values.insert(QStringLiteral("localidade"), QVariant());
}

// Leading spaces are ignored: " 912" gives PhoneKindMobile, while "212" and an empty text give
// PhoneKindPhone.
int GuessPhoneKind(const QString& number)
{
    return number.trimmed().startsWith(QLatin1Char('9')) ? PhoneKindMobile : PhoneKindPhone;
}

// Telephone numbers are compared without spaces, so "21 234" equals "21234"; e-mails and addresses
// are trimmed and case-folded. An empty result means there is nothing to compare, not that two
// rows are equal.
QString RepeatKey(const RowShape& shape, const Row& row)
{
    auto v = [&](const char* col) { return row.values.value(QLatin1String(col)).toString().trimmed().toCaseFolded(); };
    if (shape.table == PhoneRows().table) {
        QString n = row.values.value(QStringLiteral("telefone")).toString();
        n.remove(QLatin1Char(' '));
        return n;
    }
    if (shape.table == EmailRows().table)
        return v("email");
    if (shape.table == AddressRows().table) {
        // A catalogue address has its cpostal set to Null by ResolvePostalCode, so its code is
        // read from codigo. The line break below keeps street and code apart: "Rua A" with "1"
        // differs from "Rua A1" with no code.
        const QString code = row.values.value(QStringLiteral("cpostal_id")).isNull() ? v("cpostal") : v("codigo");
        return v("morada") + QLatin1Char('\n') + code;
    }
    return QString();
}

// The switch has no default label, so a compiler can warn when a new ContactPick value lacks a
// query. The empty text after it is for values outside the enum.
QString PickerSql(ContactPick pick)
{
    switch (pick) {
    case ContactPick::Countries:
        return QStringLiteral("SELECT descrit, pais_id FROM tbPaises ORDER BY descrit");
    case ContactPick::LinkTypes:
        return QStringLiteral("SELECT descrit, tipo_id FROM tbContactos_Links_Tipos ORDER BY descrit");
    case ContactPick::BusinessAreas:
        return QStringLiteral("SELECT descrit, area_negocio_id FROM tbContactos_Institucionais_Areas_Negocio ORDER BY descrit");
    case ContactPick::CompanyTypes:
        return QStringLiteral("SELECT descrit, tipo_sociedade_id FROM tbContactos_Institucionais_Tipos ORDER BY descrit");
    case ContactPick::Titles:
        return QStringLiteral("SELECT descrit, titulo_id FROM tbTitulos ORDER BY descrit");
    case ContactPick::Professions:
        return QStringLiteral("SELECT descrit, profissao_id FROM tbProfissoes ORDER BY descrit");
    case ContactPick::Nationalities:
        return QStringLiteral("SELECT descrit, nac_id FROM tbNacionalidades ORDER BY descrit");
    }
    return QString();
}

} // namespace qv::contacts
