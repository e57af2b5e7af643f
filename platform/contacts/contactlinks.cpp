/*
 * Reads and changes what hangs on a contact: relations to other contacts, its group in a contact
 * file, its file links, communications and picture. Loaders empty their output first and fill it
 * only when the query succeeds, so a failed load leaves an empty list. Writers check their input
 * before they open a transaction, and return false through fail() with the database's text or
 * refuse() with a text of their own. Table names that arrive as arguments pass IsTableName before
 * they are put into SQL. Methods that need a saved contact turn down ids of 0 or less.
 */
#include "contactlinks.h"
#include "contactdata.h"
#include "parentlocks.h"
#include "values.h"
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>

namespace qv::contacts {

using qv::db::Transaction;

namespace {

// Returns false so that a caller can report and leave in one statement, also in the form
// t.commit() || fail(c, error).
bool fail(Connection& c, QString* error)
{
    if (error)
        *error = c.LastErrorText();
    return false;
}

// For refusals decided here, when the connection has no error that would explain them.
bool refuse(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

// ---- relations -------------------------------------------------------------------------------------

bool RelationType::fits(int generoA, int generoB) const
{
    // Whatever is not GeneroInstitution counts as a person, including the 0 that ReadGenero gives
    // for a Null genero_id. The order of the two does not matter: (1, 2) and (2, 1) both end at
    // mistas.
    const bool a = generoA == GeneroInstitution, b = generoB == GeneroInstitution;
    if (!a && !b)
        return singulares;
    if (a && b)
        return institucionais;
    return mistas;
}

// A relation is stored once, in the row of the contact that made it, but is listed for both sides.
// For contact 7 and a row with contacto_id 3 and Contacto_Link_ID 7, the CASE joins contact 3 for
// the name, owned is false and otherId is 3. The LEFT JOINs keep a relation whose type or other
// contact is not found, with empty texts.
bool LoadRelations(Connection& c, qint32 contactId, QVector<Relation>* out, QString* error)
{
    out->clear();
    auto rs = c.OpenRecordset(QStringLiteral(
        "SELECT l.link_id, l.contacto_id, l.Contacto_Link_ID, l.tipo_id, l.predef, l.tipo_descrit, t.descrit AS tipo, "
        "o.nome_union FROM tbContactos_Links l LEFT JOIN tbContactos_Links_Tipos t ON t.tipo_id = l.tipo_id "
        "LEFT JOIN tbContactos o ON o.contacto_id = CASE WHEN l.contacto_id = ? THEN l.Contacto_Link_ID ELSE l.contacto_id END "
        "WHERE l.contacto_id = ? OR l.Contacto_Link_ID = ? ORDER BY l.link_id"),
                              {contactId, contactId, contactId});
    if (!rs)
        return fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext()) {
        Relation r;
        r.linkId = rs->Value(QStringLiteral("link_id")).toLongLong();
        r.owned = rs->Value(QStringLiteral("contacto_id")).toLongLong() == contactId;
        r.otherId = qint32((r.owned ? rs->Value(QStringLiteral("Contacto_Link_ID")) : rs->Value(QStringLiteral("contacto_id"))).toLongLong());
        r.otherName = qv::TextOrEmpty(rs->Value(QStringLiteral("nome_union")));
        r.tipoId = rs->Value(QStringLiteral("tipo_id"));
        r.tipo = qv::TextOrEmpty(rs->Value(QStringLiteral("tipo")));
        r.note = qv::TextOrEmpty(rs->Value(QStringLiteral("tipo_descrit")));
        r.predef = qv::IsNonZero(rs->Value(QStringLiteral("predef")));
        out->append(r);
    }
    return true;
}

// Values are read by position, so the order of the columns in the SELECT has to follow the order
// of the members of RelationType.
bool LoadRelationTypes(Connection& c, QVector<RelationType>* out, QString* error)
{
    out->clear();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT tipo_id, descrit, relate_singulares, relate_institucionais, "
                                             "relate_singulares_institucionais FROM tbContactos_Links_Tipos ORDER BY descrit"));
    if (!rs)
        return fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({rs->Value(0).toLongLong(), qv::TextOrEmpty(rs->Value(1)), qv::IsNonZero(rs->Value(2)), qv::IsNonZero(rs->Value(3)), qv::IsNonZero(rs->Value(4))});
    return true;
}

// The checks run from cheap to costly: same contact, both exist, type known and fitting, not yet
// related. Only then does the transaction start, which keeps the type's row, clears the old
// default and inserts the relation.
bool AddRelation(Connection& c, qint32 contactId, qint32 otherId, qint64 tipoId, const QString& note, bool predef,
                 QString* error)
{
    if (otherId == contactId)
        return refuse(error, QStringLiteral("Um contacto não pode ser relacionado consigo próprio."));
    // One text serves both reads. When it is still empty after a missing result, no read failed
    // and a contact simply does not exist.
    QString why;
    const auto mine = ReadGenero(c, contactId, &why);
    const auto other = ReadGenero(c, otherId, &why);
    if (!mine || !other)
        return refuse(error, why.isEmpty() ? QStringLiteral("O contacto escolhido não existe.") : why);
    QVector<RelationType> types;
    if (!LoadRelationTypes(c, &types, error))
        return false;
    // Points into types, so that list must stay unchanged as long as type is used.
    const RelationType* type = nullptr;
    for (const RelationType& t : types)
        if (t.id == tipoId)
            type = &t;
    if (!type)
        return refuse(error, QStringLiteral("Tem de indicar o tipo de relação."));
    if (!type->fits(*mine, *other))
        return refuse(error, QStringLiteral("O tipo de relação \"%1\" não se aplica a estes contactos.").arg(type->descrit));
    bool ok = false;
    // Looks for the pair in both directions: if 3 is already related to 7 with this type, adding 7
    // to 3 is refused as well. The same pair with another type is allowed.
    const QVariant n = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Links WHERE tipo_id = ? AND "
                                               "((contacto_id = ? AND Contacto_Link_ID = ?) OR (contacto_id = ? AND Contacto_Link_ID = ?))"),
                                {tipoId, contactId, otherId, otherId, contactId}, &ok);
    if (!ok)
        return fail(c, error);
    if (n.toLongLong() > 0)
        return refuse(error, QStringLiteral("Estes contactos já têm esta relação."));
    Transaction t(c);
    if (!qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbContactos_Links_Tipos"), QStringLiteral("tipo_id"), tipoId}}))
        return fail(c, error);
    // Runs before the insert, otherwise it would clear the flag of the new row too. It touches
    // just the relations stored under contactId, so a default set by the other contact stays.
    // Matching no row is normal here, hence the test for a negative count.
    if (predef && c.Execute(QStringLiteral("UPDATE tbContactos_Links SET predef = 0 WHERE contacto_id = ? AND predef <> 0"),
                            {contactId}) < 0)
        return fail(c, error);
    if (c.Execute(QStringLiteral("INSERT INTO tbContactos_Links (contacto_id, Contacto_Link_ID, tipo_id, predef, tipo_descrit) "
                                 "VALUES (?, ?, ?, ?, ?)"),
                  {contactId, otherId, tipoId, predef ? 1 : 0, TextValue(note)}) != 1)
        return fail(c, error);
    return t.commit() || fail(c, error);
}

// Either side may remove the relation, as LoadRelations shows it to both. A link that is already
// gone, or belongs to other contacts, deletes nothing and still returns true.
bool RemoveRelation(Connection& c, qint32 contactId, qint64 linkId, QString* error)
{
    if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Links WHERE link_id = ? AND (contacto_id = ? OR Contacto_Link_ID = ?)"),
                  {linkId, contactId, contactId}) < 0)
        return fail(c, error);
    return true;
}

// ---- kind ---------------------------------------------------------------------------------------

bool IsTableName(Connection& c, const QString& name)
{
    // A table name cannot be bound as a parameter, so callers put it into the SQL text. The
    // pattern therefore admits only "tb" followed by letters, digits and underscores:
    // "tbContactos" passes, "Contactos" and "tbA B" do not. The lookup that follows then asks the
    // database whether the table exists.
    static const QRegularExpression ident(QStringLiteral("^tb[A-Za-z0-9_]{1,100}$"));
    if (!ident.match(name).hasMatch())
        return false;
    bool ok = false;
    const QVariant v = c.Scalar(c.dialect().TableExistsSql(), {name}, &ok);
    return ok && v.isValid();
}

// typesTable goes into the SQL text, so the IsTableName test must stay ahead of the query.
bool LoadGroups(Connection& c, const QString& typesTable, QVector<Group>* out, QString* error)
{
    out->clear();
    if (!IsTableName(c, typesTable))
        return refuse(error, QStringLiteral("A tabela de grupos \"%1\" não existe.").arg(typesTable));
    auto rs = c.OpenRecordset(QStringLiteral("SELECT tipo_id, descrit FROM %1 ORDER BY descrit").arg(typesTable));
    if (!rs)
        return fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({rs->Value(0).toLongLong(), qv::TextOrEmpty(rs->Value(1))});
    return true;
}

// There are three answers. *ok false means that the table name was not accepted or the read
// failed; *ok true with nullopt means that the contact has no row in this file; a Null variant
// means that it has a row but no group.
std::optional<QVariant> ReadOwnerGroup(Connection& c, const QString& ownerTable, qint32 contactId, bool* ok)
{
    if (ok)
        *ok = false;
    if (!IsTableName(c, ownerTable))
        return std::nullopt;
    auto rs = c.OpenRecordset(QStringLiteral("SELECT tipo_id FROM %1 WHERE contacto_id = ?").arg(ownerTable), {contactId});
    if (!rs)
        return std::nullopt;
    // Set before the EOF test, because a contact without a row is a successful read.
    if (ok)
        *ok = true;
    if (rs->EOF_())
        return std::nullopt;
    return rs->Value(0);
}

bool WriteOwnerGroup(Connection& c, const QString& ownerTable, qint32 contactId, const QVariant& tipoId, QString* error)
{
    if (!IsTableName(c, ownerTable))
        return refuse(error, QStringLiteral("A tabela \"%1\" não existe.").arg(ownerTable));
    if (contactId <= 0)
        return refuse(error, QStringLiteral("O contacto ainda não foi gravado."));
    // A null variant of whatever type becomes a plain empty one, so having no group is written as
    // Null.
    const QVariant group = tipoId.isNull() ? QVariant() : tipoId;
    Transaction t(c);
    // The group row (in the file's "_Tipos" table) is kept until the change commits.
    const QString types = ownerTable + QStringLiteral("_Tipos");
    // A file without such a table is accepted; its groups then have no row to keep and the step is
    // skipped.
    if (IsTableName(c, types) && !qv::db::ParentLocks::Keep(c, {{types, QStringLiteral("tipo_id"), tipoId}}))
        return fail(c, error);
    const qint64 n = c.Execute(QStringLiteral("UPDATE %1 SET tipo_id = ? WHERE contacto_id = ?").arg(ownerTable), {group, contactId});
    if (n < 0)
        return fail(c, error);
    // An update that matched nothing decides that the contact is new to this file. Both inserts
    // share the transaction, so the file's row and its link appear together.
    if (n == 0) {
        // not in the file yet: its row, and its link to the file as the contact files list it
        if (c.Execute(QStringLiteral("INSERT INTO %1 (contacto_id, tipo_id) VALUES (?, ?)").arg(ownerTable), {contactId, group}) != 1)
            return fail(c, error);
        // The file is found by its table name in related. NOT EXISTS prevents a second link when
        // the contact already has one; the statement then inserts 0 rows, which is fine, so only a
        // negative count is a failure.
        if (c.Execute(QStringLiteral("INSERT INTO tbContactos_Tipos_Links (contacto_id, contacto_tipo_id) SELECT ?, t.contacto_tipo_id "
                                     "FROM tbContactos_Tipos t WHERE t.related = ? AND NOT EXISTS (SELECT 1 FROM "
                                     "tbContactos_Tipos_Links l WHERE l.contacto_id = ? AND l.contacto_tipo_id = t.contacto_tipo_id)"),
                      {contactId, ownerTable, contactId})
            < 0)
            return fail(c, error);
    }
    return t.commit() || fail(c, error);
}

// ---- contact files ------------------------------------------------------------------------------

bool LoadFiles(Connection& c, qint32 contactId, QVector<ContactFile>* out, QString* error)
{
    // The LEFT JOIN keeps a link whose file is not found in tbContactos_Tipos; it is listed with
    // its id and empty texts.
    out->clear();
    auto rs = c.OpenRecordset(QStringLiteral("SELECT l.contacto_tipo_id, t.descrit, t.related FROM tbContactos_Tipos_Links l "
                                             "LEFT JOIN tbContactos_Tipos t ON t.contacto_tipo_id = l.contacto_tipo_id "
                                             "WHERE l.contacto_id = ? ORDER BY t.descrit"),
                              {contactId});
    if (!rs)
        return fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({rs->Value(0).toLongLong(), qv::TextOrEmpty(rs->Value(1)), qv::TextOrEmpty(rs->Value(2))});
    return true;
}

// The file can be given by its table or by its description: a name that starts with "tb" (in this
// case exactly) is looked up in related, others in descrit.
bool RemoveFileLink(Connection& c, qint32 contactId, const QString& file, QString* error)
{
    const QString name = file.trimmed();
    const bool byTable = name.startsWith(QLatin1String("tb"));
    auto rs = c.OpenRecordset(byTable ? QStringLiteral("SELECT contacto_tipo_id FROM tbContactos_Tipos WHERE related = ?")
                                      : QStringLiteral("SELECT contacto_tipo_id FROM tbContactos_Tipos WHERE descrit = ?"),
                              {name});
    if (!rs)
        return fail(c, error);
    if (rs->EOF_())
        return refuse(error, QStringLiteral("O ficheiro \"%1\" não existe.").arg(name));
    // More than one file may carry the name, so the ids are gathered first and the links to each
    // of them are deleted.
    QVariantList ids;
    for (; !rs->EOF_(); rs->MoveNext())
        ids << rs->Value(0);
    for (const QVariant& id : ids)
        if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Tipos_Links WHERE contacto_id = ? AND contacto_tipo_id = ?"),
                      {contactId, id}) < 0)
            return fail(c, error);
    // Reads back what the deletes left, since a delete that matched nothing is no error by itself.
    // A contact that was never in the file passes, because the count is 0 then too.
    for (const QVariant& id : ids) {
        bool ok = false;
        const QVariant left = c.Scalar(QStringLiteral("SELECT COUNT(*) FROM tbContactos_Tipos_Links WHERE contacto_id = ? "
                                                      "AND contacto_tipo_id = ?"),
                                       {contactId, id}, &ok);
        if (!ok)
            return fail(c, error);
        if (left.toLongLong() != 0)
            return refuse(error, QStringLiteral("A ligação ao ficheiro não foi removida."));
    }
    return true;
}

// ---- communications ------------------------------------------------------------------------------

bool LoadCommunications(Connection& c, qint32 contactId, int stateFilter, int daysBack, QVector<Communication>* out,
                        QString* error)
{
    // Filter 1 keeps states below 10 and filter 2 those from 10 up; another value adds no
    // condition. A communication with a Null state meets neither comparison, so it is listed only
    // without a filter.
    out->clear();
    QString sql = QStringLiteral("SELECT comunicacao_id, datahora, assunto, obs, estado_id FROM tbContactos_Comunicacoes "
                                 "WHERE contacto_id = ?");
    if (stateFilter == 1)
        sql += QStringLiteral(" AND estado_id < 10");
    else if (stateFilter == 2)
        sql += QStringLiteral(" AND estado_id >= 10");
    QVariantList params{contactId};
    // Counts whole days back from this computer's date, starting at midnight: with 7 on the 20th,
    // the list begins on the 13th at 00:00. Zero or a negative number sets no limit. The date is
    // appended after the contact's id because its mark comes second in the text.
    if (daysBack > 0) {
        sql += QStringLiteral(" AND datahora >= ?");
        params << QDateTime(QDate::currentDate().addDays(-daysBack), QTime(0, 0));
    }
    // The id as second key gives communications with the same time a fixed order, newest id first.
    sql += QStringLiteral(" ORDER BY datahora DESC, comunicacao_id DESC");
    auto rs = c.OpenRecordset(sql, params);
    if (!rs)
        return fail(c, error);
    for (; !rs->EOF_(); rs->MoveNext())
        out->append({rs->Value(0).toLongLong(), rs->Value(1).toDateTime(), qv::TextOrEmpty(rs->Value(2)), qv::TextOrEmpty(rs->Value(3)), rs->Value(4)});
    return true;
}

bool AddCommunication(Connection& c, qint32 contactId, const QString& subject, const QString& body, bool pending,
                      const QString& user, QString* error)
{
    if (contactId <= 0)
        return refuse(error, QStringLiteral("Tem de gravar primeiro o contacto."));
    if (subject.trimmed().isEmpty())
        return refuse(error, QStringLiteral("Tem de indicar o assunto da comunicação."));
    // The default-group condition stands in the join and not in the WHERE, so a user without a
    // default group is still found, with a Null group code. Only the first row is used, and ORDER
    // BY makes it the lowest user_id.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT u.code, g.code AS group_code FROM tbUsers u "
                                             "LEFT JOIN tbGroups_Users_Links l ON l.user_id = u.user_id AND l.predef <> 0 "
                                             "LEFT JOIN tbGroups g ON g.group_id = l.group_id WHERE u.descrit = ? ORDER BY u.user_id"),
                              {user});
    if (!rs)
        return fail(c, error);
    // Both entries stay empty when the user is unknown or has no code, and the communication is
    // inserted all the same. The suffix is added only to a code that exists: "AB" becomes
    // "AB1111".
    QString userEntry, groupEntry;
    if (!rs->EOF_()) {
        if (!rs->Value(0).isNull() && !rs->Value(0).toString().isEmpty())
            userEntry = rs->Value(0).toString() + QStringLiteral("1111");
        if (!rs->Value(1).isNull() && !rs->Value(1).toString().isEmpty())
            groupEntry = rs->Value(1).toString() + QStringLiteral("1111");
    }
    if (c.Execute(QStringLiteral("INSERT INTO tbContactos_Comunicacoes (contacto_id, estado_id, datahora, assunto, obs, "
                                 "user_code, group_code) VALUES (?, ?, %1, ?, ?, ?, ?)").arg(c.dialect().Now()),
                  {contactId, pending ? CommPending : CommClosed, subject.trimmed(), TextValue(body), userEntry, groupEntry})
        != 1)
        return fail(c, error);
    return true;
}

// ---- picture ------------------------------------------------------------------------------------

QByteArray PreparePicture(const QByteArray& data, QString* format)
{
    // Turns image data that Qt can read into a JPEG of at most 480 by 480 pixels and
    // MaxPictureBytes. An empty result means that the data could not be read as an image or did
    // not fit even at the lowest quality; *format is then left as it was.
    QBuffer in;
    in.setData(data);
    QImageReader reader(&in);
    // Has to be set before read(), which applies the orientation stored in the file. The JPEG
    // written below is encoded from the turned pixels.
    reader.setAutoTransform(true);
    QImage img = reader.read();
    if (img.isNull())
        return QByteArray();
    // Only shrinks, keeping the proportions: 1920 x 1080 becomes 480 x 270, while 300 x 200 stays
    // as it is.
    if (img.width() > 480 || img.height() > 480)
        img = img.scaled(480, 480, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Tries qualities 90, 80 and so on down to 20, and takes the first result that fits, which is
    // the best quality within the limit. Each try encodes img afresh into a new buffer, so losses
    // do not add up.
    for (int quality = 90; quality >= 20; quality -= 10) {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        // JPEG has no transparency, so the image is brought to a format without an alpha channel
        // first.
        img.convertToFormat(QImage::Format_RGB32).save(&buf, "JPG", quality);
        if (!out.isEmpty() && out.size() <= MaxPictureBytes) {
            if (format)
                *format = QStringLiteral("jpg");
            return out;
        }
    }
    return QByteArray();
}

// An empty array means that the contact has no picture, either without a row or with a Null foto;
// nullopt is kept for a failed read.
std::optional<QByteArray> LoadPicture(Connection& c, qint32 contactId, QString* error)
{
    auto rs = c.OpenRecordset(QStringLiteral("SELECT foto FROM tbContactos_Fotos WHERE contacto_id = ?"), {contactId});
    if (!rs) {
        fail(c, error);
        return std::nullopt;
    }
    if (rs->EOF_() || rs->Value(0).isNull())
        return QByteArray();
    return rs->Value(0).toByteArray();
}

// Replaces the picture by deleting the row and inserting a new one in one transaction, so a failed
// insert does not cost the contact its old picture. Empty data only deletes, which is how a
// picture is removed. The bytes are stored as given, so shrinking them with PreparePicture is up
// to the caller.
bool WritePicture(Connection& c, qint32 contactId, const QByteArray& data, const QString& format, const QString& user,
                  QString* error)
{
    if (contactId <= 0)
        return refuse(error, QStringLiteral("O contacto ainda não foi gravado."));
    if (data.size() > MaxPictureBytes)
        return refuse(error, QStringLiteral("A imagem é demasiado grande."));
    Transaction t(c);
    if (c.Execute(QStringLiteral("DELETE FROM tbContactos_Fotos WHERE contacto_id = ?"), {contactId}) < 0)
        return fail(c, error);
    if (!data.isEmpty()
        && c.Execute(QStringLiteral("INSERT INTO tbContactos_Fotos (contacto_id, foto, formato, modified_by, modified_date) "
                                    "VALUES (?, ?, ?, ?, %1)").arg(c.dialect().Now()),
                     {contactId, data, format, user}) != 1)
        return fail(c, error);
    return t.commit() || fail(c, error);
}

} // namespace qv::contacts
