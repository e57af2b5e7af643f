/*
 * Supplies a campaign with its recipients and with each recipient's merge values. FillRecipients
 * runs one query, chosen by the kind of source, and turns its rows into model rows keyed by '#'
 * and a number. ReadMergeValues later takes a single contact_id, reads that contact again and
 * lists token and value pairs in the order in which they will be replaced. Both look columns up by
 * name, because views and user statements differ in what they return.
 */
#include "campaignrecipients.h"
#include "campaignrules.h"
#include "dialect.h"
#include "vbruntime.h"


namespace emails {

namespace {

// Two spaces fill in for a null value or an absent optional column; one space is used when there
// is no contact row, no relation or no name.
const QString kTwo = QStringLiteral("  ");
const QString kOne = QStringLiteral(" ");

// Paired by position with kMemberColumns, so both lists must keep the same length and order:
// "socio_data_demissao", the sixth, is read from "data_rescisao".
const QStringList kMemberTokens{
    QStringLiteral("socio_no"), QStringLiteral("socio_no_empresa"), QStringLiteral("socio_no_diverso1"),
    QStringLiteral("socio_no_diverso2"), QStringLiteral("socio_data"), QStringLiteral("socio_data_demissao"),
    QStringLiteral("socio_data_empresa"), QStringLiteral("socio_data_categoria"), QStringLiteral("socio_data_situacao_laboral"),
    QStringLiteral("socio_nib"), QStringLiteral("socio_diverso1"), QStringLiteral("socio_diverso2"), QStringLiteral("socio_empresa"),
    QStringLiteral("socio_base"), QStringLiteral("socio_categoria"), QStringLiteral("socio_situacao_laboral"),
    QStringLiteral("socio_modo_pagamento")};
const QStringList kMemberColumns{
    QStringLiteral("no_socio"), QStringLiteral("no_empresa"), QStringLiteral("no_diverso1"), QStringLiteral("no_diverso2"),
    QStringLiteral("data_socio"), QStringLiteral("data_rescisao"), QStringLiteral("data_empresa"), QStringLiteral("data_categoria"),
    QStringLiteral("data_situacao_laboral"), QStringLiteral("nib"), QStringLiteral("diverso1"), QStringLiteral("diverso2"),
    QStringLiteral("empresa"), QStringLiteral("base"), QStringLiteral("categoria"), QStringLiteral("situacao_laboral"),
    QStringLiteral("modo_pagamento")};
// Each name is both token and column, and the column must exist. The exception is "tipo", which is
// looked up under two other names.
const QStringList kContactTokens{
    QStringLiteral("no_contribuinte"), QStringLiteral("nome_union"), QStringLiteral("chave"), QStringLiteral("genero_descrit"),
    QStringLiteral("tipo"), QStringLiteral("descrit"), QStringLiteral("morada"), QStringLiteral("cod_postal"),
    QStringLiteral("localidade"), QStringLiteral("telefone"), QStringLiteral("email"), QStringLiteral("created_by"),
    QStringLiteral("modified_by"), QStringLiteral("created_date"), QStringLiteral("modified_date")};
// Columns that only some views have; an absent one gives a filler instead of failing the
// recipient.
const QStringList kConditionalTokens{
    QStringLiteral("titulo"), QStringLiteral("titulo_mailling"), QStringLiteral("nome"), QStringLiteral("apelido"),
    QStringLiteral("no_bi"), QStringLiteral("dnascimento"), QStringLiteral("carta_conducao"), QStringLiteral("data_carta_conducao"),
    QStringLiteral("sexo"), QStringLiteral("dnascimento_mes"), QStringLiteral("dnascimento_dia"), QStringLiteral("idade"),
    QStringLiteral("tipo_sociedade"), QStringLiteral("area_negocio"), QStringLiteral("cae"), QStringLiteral("no_empregados"),
    QStringLiteral("capital"), QStringLiteral("volume_negocios"), QStringLiteral("empresa_cargo"), QStringLiteral("empresa"),
    QStringLiteral("empresa_dep"), QStringLiteral("empresa_no")};
const QStringList kLastTokens{QStringLiteral("no_cliente"), QStringLiteral("comercial"), QStringLiteral("executivo"),
                              QStringLiteral("data_inicio_min")};

/** The value's text as the workstation writes it; dayOnly gives "dd-mm-yyyy". Null gives two spaces. */
QString valueText(const QVariant& v, bool dayOnly = false)
{
    if (v.isNull() || !v.isValid())
        return kTwo;
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate) {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a plain date and written without its hours, even
        // when dayOnly is false.
        if (dayOnly || dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("dd-MM-yyyy"));
        return dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    if (v.typeId() == QMetaType::QString) {
        // A backend may hand dates over as text; with dayOnly they are parsed and rewritten, while
        // other text stays as it is.
        if (dayOnly && qv::IsDate(v))
            return qv::ToDate(v).toString(QStringLiteral("dd-MM-yyyy"));
        return v.toString();
    }
    return qv::Format(v);
}

// A failed lookup counts as an absent table, so the caller carries on without relations.
bool hasTable(qv::db::Connection& c, const QString& name)
{
    bool ok = false;
    const QVariant v = c.Scalar(c.dialect().TableExistsSql(), {name}, &ok);
    return ok && v.isValid() && !v.isNull();
}

} // namespace

QString DefaultView()
{
    return QStringLiteral("vwContactos_Empresariais_Completos");
}

// A table name cannot be bound as a parameter, so each view name passes through here before it is
// joined into a statement.
QString QuoteIdentifier(const QString& name)
{
    // A plain name, written unquoted so that letter case does not count on any backend; anything
    // else becomes a name no table has.
    return qv::db::IsPlainName(name) ? name : QStringLiteral("\"?\"");
}

MergeValues ReadMergeValues(qv::db::Connection& c, const QString& view, qint64 contactId, QString* error)
{
    MergeValues out;
    // Values gathered so far stay in the list, but the failed flag outweighs them: mergeLine
    // empties every line that holds a token.
    auto fail = [&](const QString& why) {
        out.failed = true;
        if (error)
            *error = why;
        return out;
    };
    auto add = [&out](const QString& name, const QString& value) { out.tokens.append({name, value}); };
    const QString name = view.isEmpty() ? DefaultView() : view;
    const auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(name) + QStringLiteral(" WHERE contacto_id = ?"),
                                    {contactId});
    if (!rs)
        return fail(c.LastErrorText());
    // A contact the view does not hold is no failure; its tokens become single spaces and the
    // message can still be built.
    if (rs->EOF_()) {
        for (const QStringList* list : {&kContactTokens, &kConditionalTokens, &kLastTokens})
            for (const QString& t : *list)
                add(t, kOne);
    } else {
        // Reports through *ok whether the column exists, since the returned text alone cannot tell
        // an absent column from an empty one.
        auto column = [&](const QString& col, bool dayOnly, bool* ok) {
            *ok = rs->FieldIndex(col) >= 0;
            return *ok ? valueText(rs->Value(col), dayOnly) : QString();
        };
        bool ok = true;
        const bool members = view == QLatin1String("vwAssociados_Completos");
        for (int i = 0; i < kMemberTokens.size(); ++i) {
            // For other views the member tokens still get a filler, so that they do not stay
            // visible in the message.
            if (!members) {
                add(kMemberTokens.at(i), kTwo);
                continue;
            }
            // The prefix picks the date columns, which are written without a time: "data_socio"
            // qualifies, "no_socio" does not.
            const bool day = kMemberColumns.at(i).startsWith(QLatin1String("data_"));
            add(kMemberTokens.at(i), column(kMemberColumns.at(i), day, &ok));
            if (!ok)
                return fail(QStringLiteral("A vista não tem a coluna ") + kMemberColumns.at(i));
        }
        for (const QString& t : kContactTokens) {
            if (t == QLatin1String("tipo")) {
                // "tipo_descrit" is preferred, then "tipo_cliente"; with neither, one space goes
                // in.
                const QString col = rs->FieldIndex(QStringLiteral("tipo_descrit")) >= 0 ? QStringLiteral("tipo_descrit")
                    : rs->FieldIndex(QStringLiteral("tipo_cliente")) >= 0              ? QStringLiteral("tipo_cliente")
                                                                                       : QString();
                add(t, col.isEmpty() ? kOne : valueText(rs->Value(col)));
                continue;
            }
            add(t, column(t, false, &ok));
            if (!ok)
                return fail(QStringLiteral("A vista não tem a coluna ") + t);
        }
        for (const QString& t : kConditionalTokens) {
            const bool day = t == QLatin1String("dnascimento") || t == QLatin1String("data_carta_conducao");
            add(t, rs->FieldIndex(t) >= 0 ? valueText(rs->Value(t), day) : kTwo);
        }
    }

    // The default relation and the related contact's name (no relation table yet: no relation).
    qint64 linkId = 0;
    bool relation = false;
    if (hasTable(c, QStringLiteral("tbContactos_Links"))) {
        // The left join keeps a relation whose type row is missing; its type then reads as null
        // and becomes two spaces. Only the first row found is used.
        const auto rel = c.OpenRecordset(QStringLiteral("SELECT L.*, T.descrit AS relacao_tipo FROM tbContactos_Links L "
                                                        "LEFT JOIN tbContactos_Links_Tipos T ON T.tipo_id = L.tipo_id "
                                                        "WHERE L.predef <> 0 AND L.contacto_id = ?"),
                                         {contactId});
        if (!rel)
            return fail(c.LastErrorText());
        if (!rel->EOF_()) {
            relation = true;
            add(QStringLiteral("relacao_tipo"), valueText(rel->Value(QStringLiteral("relacao_tipo"))));
            add(QStringLiteral("relacao_obs"), valueText(rel->Value(QStringLiteral("tipo_descrit"))));
            const QVariant id = rel->Value(QStringLiteral("contacto_link_id"));
            // A null link makes the whole read fail, whereas a link of 0 only leaves the related
            // name as one space.
            if (id.isNull())
                return fail(QStringLiteral("Relação sem contacto."));
            linkId = id.toLongLong();
        }
    }
    if (!relation) {
        add(QStringLiteral("relacao_tipo"), kOne);
        add(QStringLiteral("relacao_obs"), kOne);
    }
    QString relName = kOne;
    if (relation && linkId != 0) {
        const auto other = c.OpenRecordset(QStringLiteral("SELECT nome_union FROM tbContactos WHERE contacto_id = ?"), {linkId});
        if (!other)
            return fail(c.LastErrorText());
        if (!other->EOF_())
            relName = valueText(other->Value(0));
    }
    add(QStringLiteral("relacao_nome"), relName);
    return out;
}

// Gives false when the query cannot be used, with the reason in *message for user statements and
// in *error for database failures. message must not be null; error may be. s.view may be filled
// with the default view, which the caller then sees.
bool FillRecipients(qv::db::Connection& c, RecipientSource& s, RecipientModel& model, QString* message, QString* error)
{
    qv::db::RecordsetPtr rs;
    bool counter = false;
    // A single contact takes precedence over whatever kind says.
    if (s.contactId != 0) {
        if (s.view.isEmpty())
            s.view = DefaultView();
        rs = c.OpenRecordset(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(s.view)
                                 + QStringLiteral(" WHERE email IS NOT NULL AND contacto_id = ?"),
                             {s.contactId});
    } else if (s.kind == RecipientSource::Sql) {
        rs = RunUserSelect(c, s.sql);
        if (!rs) {
            *message = SqlSyntaxMessage(s.sql);
            return false;
        }
        // Checked before the model is touched, so a statement that lacks a column leaves the
        // present list in place.
        for (const QString& col : {QStringLiteral("nome_union"), QStringLiteral("email"), QStringLiteral("newsletter")}) {
            if (rs->FieldIndex(col) < 0) {
                *message = QStringLiteral("O comando de SQL não tem nenhuma coluna com o seguinte nome: ") + col;
                return false;
            }
        }
        // A user statement need not return contacto_id; its rows are then keyed by their position
        // in the result.
        counter = rs->FieldIndex(QStringLiteral("contacto_id")) < 0;
    } else if (s.kind == RecipientSource::Search) {
        QString why;
        rs = RunUserSelect(c, s.searchSql, &why);
        if (!rs) {
            // the search's statement refused or failed: said, never an empty list
            *message = why;
            return false;
        }
    } else if (s.kind == RecipientSource::All) {
        // A named view is read without the filter on email; the loop below leaves out its rows
        // with a null address.
        rs = s.view.isEmpty()
            ? c.OpenRecordset(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(DefaultView())
                              + QStringLiteral(" WHERE email IS NOT NULL ORDER BY nome_union"))
            : c.OpenRecordset(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(s.view) + QStringLiteral(" ORDER BY nome_union"));
    } else {
        if (s.view.isEmpty())
            s.view = DefaultView();
        // Picks contacts for which the chosen event is switched on. Without a category a typed
        // null is bound, and since nothing equals null in SQL, the list comes out empty rather
        // than failing.
        rs = c.OpenRecordset(QStringLiteral("SELECT V.* FROM ") + QuoteIdentifier(s.view)
                                 + QStringLiteral(" V JOIN tbContactos_Eventos E ON E.contacto_id = V.contacto_id "
                                                  "WHERE V.email IS NOT NULL AND E.evento_id = ? AND E.activado <> 0 "
                                                  "ORDER BY V.nome_union"),
                             {s.categoryId.isValid() ? s.categoryId : QVariant(QMetaType(QMetaType::LongLong))});
    }
    if (!rs) {
        if (error)
            *error = c.LastErrorText();
        return false;
    }
    // Cleared only once the query has succeeded, so a failure keeps the previous list.
    model.clear();
    qint64 n = 1;
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QVariant email = rs->Value(QStringLiteral("email"));
        if (!email.isNull()) {
            const QVariant nl = rs->Value(QStringLiteral("newsletter"));
            bool numeric = false;
            const double flag = nl.toDouble(&numeric);
            // An invalid value accepts, a null refuses, a number accepts unless it is 0, and text
            // that is not a number accepts: "0" refuses, "1" and "Sim" accept.
            const bool accepts = !nl.isValid() || (!nl.isNull() && (!numeric || flag != 0));
            const QVariant name = rs->Value(QStringLiteral("nome_union"));
            RecipientRow r;
            r.key = u'#' + (counter ? QString::number(n) : rs->Value(QStringLiteral("contacto_id")).toString());
            r.name = name.isNull() || !name.isValid() ? kOne : name.toString();
            r.email = email.toString();
            r.icon = accepts ? 1 : 2;
            // Contacts who refuse are still listed, with their own icon and status, instead of
            // disappearing from the list.
            r.status = accepts ? Status::Waiting() : Status::Refuses();
            model.addRow(r);
        }
        // Counts skipped rows too, so a counter key gives the row's place in the result: with a
        // null address in row 2, the keys are "#1" and "#3".
        ++n;
    }
    return true;
}

QString EventTypesSql()
{
    return QStringLiteral("SELECT * FROM tbContactos_Eventos_Tipos ORDER BY descrit");
}

} // namespace emails
