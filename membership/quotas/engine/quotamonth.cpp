// One month of a group of members at once: what can refuse a member is read by member list and checked member
// by member, in the order of the requests; then the document ids, line ids and series numbers of exactly the
// members written are taken in one statement each, each document is signed in memory over the one before, and
// the headers, lines and quotas go in one statement per table. A group of one member is a month of its own call.
#include "quotaengineprivate.h"
#include "counters.h"
#include "incomemirror.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"

namespace qv::membership::modCode::detail {

namespace {

/** The member's fields of vwAssociados_Completos the header takes (its default address as the contacts' view
 *  picks it), without the rest of the view's joins; %1 is the members' list, named for both tables so each is
 *  read by its key, never whole. */
const QString kMemberData = QStringLiteral(
    "SELECT a.contacto_id, c.nome_union, m.morada, CASE WHEN m.cpostal_id IS NULL THEN m.cpostal ELSE cp.codigo END AS "
    "cod_postal, CASE WHEN m.cpostal_id IS NULL THEN m.localidade_descrit ELSE cp.localidade END AS localidade, "
    "c.no_contribuinte FROM tbAssociados a JOIN tbContactos c ON c.contacto_id = a.contacto_id LEFT JOIN tbContactos_Moradas m "
    "ON m.morada_id = (SELECT MIN(m2.morada_id) FROM tbContactos_Moradas m2 WHERE m2.contacto_id = c.contacto_id AND "
    "m2.morada_default <> 0) LEFT JOIN tbContactos_Moradas_Cpostais cp ON cp.cpostal_id = m.cpostal_id WHERE a.contacto_id IN (%1) AND c.contacto_id IN (%1)");

} // namespace

// Goes through the requests in order and gives back the ones to write, in that same order; the
// others are left Skipped on the caller's own items. The checks run duplicate, rule, value, and
// the first that refuses a request decides its result. The duplicate check must stay ahead of the
// rule, because writeMonth does not ask readRuleColumns for members that already have the quota.
QList<Item*> Engine::chooseWriters(int y, int m, const QList<Item*>& items, const QSet<qint32>& existing)
{
    QList<Item*> writers;
    QSet<qint32> taken; // a single type's members this group writes
    for (Item* it : items) {
        const QuotaRequest& r = *it->request;
        if (type.unica && (existing.contains(r.contactId) || taken.contains(r.contactId))) {
            it->state = Item::State::Skipped;
            // A silent item is skipped with its result left as it was.
            if (!it->out->silent)
                it->result = Msg::Existe(m, y);
            continue;
        }
        QString ruleMsg;
        // rulePasses is asked for forced requests too; forceCreation only overrides a refusal. A
        // refusal without a text leaves the result unchanged.
        if (!rulePasses(r.contactId, y, m, ruleMsg) && !r.forceCreation) {
            it->state = Item::State::Skipped;
            if (!ruleMsg.isEmpty())
                it->result = ruleMsg;
            continue;
        }
        const qv::Currency value = it->out->value;
        // A value of exactly -1 is refused even when allowZero is set. Zero and the other negative
        // values are refused only without allowZero: 0 passes with it and is refused without it.
        if (value == qv::Currency::fromUnits(-1) || (value <= qv::Currency() && !r.allowZero)) {
            it->state = Item::State::Skipped;
            it->result = Msg::Bloqueada();
            continue;
        }
        // Entered only once all the checks have passed, so a request refused by rule or value does
        // not block a later one for the same member. With two good requests for member 7 under a
        // single type, the first is written and the second is Skipped as existing, which the read
        // of existing quotas could not have shown.
        if (type.unica)
            taken.insert(r.contactId);
        writers << it;
    }
    return writers;
}

// Takes the group from the checks to the written rows. Nothing is returned: the outcome is read
// from each item's state, and a read that fails ends the method without setting a state for the
// items still undecided. The requests must share the year, the month and the type, and the list
// must not be empty for a single type, since the first request speaks for the group.
void Engine::writeMonth(int y, int m, const QList<Item*>& items)
{
    Laps lap;
    QList<qint32> who;
    for (const Item* it : items)
        who << it->request->contactId;
    const QVariantList ids = DistinctIds(who);
    bool withRule = false;
    QSet<qint32> existing;
    // The engine keeps ruleRows between calls, so the rows of an earlier month are dropped before
    // this one is judged.
    ruleRows.clear();
    // Only a single type is refused for a quota the member already has; for other types existing
    // stays empty. The members are locked before the duplicates are read, because in the other
    // order another writer could add the same quota between the read and the insert.
    if (type.unica) {
        if (!lockMembers(ids, true, &withRule))
            return;
        const auto found = existingQuotas(ids, items.first()->request->tipoId, y, m, 0);
        if (!found)
            return;
        existing = *found;
    }
    lap("lock and duplicate");
    // lockMembers reports through withRule when the rule's columns came along with the lock, and
    // then they are not read a second time.
    if ((rule == 1 || rule == 2) && !withRule) {
        QVariantList need;
        // Members who already have the quota are left out, as chooseWriters refuses them before it
        // looks at the rule. If nobody remains, the read is skipped, so no empty list of ids is
        // asked for.
        for (const QVariant& id : ids)
            if (!existing.contains(id.toInt()))
                need << id;
        if (!need.isEmpty() && !readRuleColumns(need))
            return;
    }
    QList<Item*> writers = chooseWriters(y, m, items, existing);
    lap("rule");
    if (writers.isEmpty())
        return;
    QString missing;
    // Checked before any number is taken: a missing counter stops all the writers with the same
    // text, while the skipped items keep their own result.
    if (!countersFound(missing)) {
        for (Item* it : writers) {
            it->state = Item::State::Stop;
            it->result = missing;
        }
        return;
    }
    lap("counters checked");
    QList<qint32> writing;
    for (const Item* it : writers)
        writing << it->request->contactId;
    // A type that is not single can have the same member twice among the writers, so ids are made
    // distinct for the read only. The number of documents still follows the writers.
    const QVariantList writingIds = DistinctIds(writing);
    // The ids are bound twice because kMemberData uses %1 in two IN lists: three members give two
    // lists of three marks and six values.
    auto rs = open(kMemberData.arg(Marks(writingIds.size())), writingIds + writingIds);
    if (!rs)
        return;
    QHash<qint32, QVariantList> members;
    // The order of these five values is relied on by writeDocuments: name, address, postal code,
    // locality and taxpayer number, read there as who.at(0) to who.at(4).
    for (; !rs->EOF_(); rs->MoveNext())
        members.insert(rs->Value(0).toInt(), {rs->Value(1), rs->Value(2), rs->Value(3), rs->Value(4), rs->Value(5)});
    QList<Item*> found;
    for (Item* it : writers) {
        if (members.contains(it->request->contactId))
            found << it;
        else
            it->state = Item::State::Stop; // no member data: the month is abandoned, its result as it was
    }
    lap("member data");
    // Written is set only after writeDocuments has returned true; when it fails, the found items
    // keep the state they had.
    if (!found.isEmpty() && writeDocuments(y, m, found, members))
        for (Item* it : found)
            it->state = Item::State::Written;
}

// Takes all ids, numbers and signatures first, then builds the rows in memory and inserts them.
// The position in writers ties everything together: entry i of the numbered documents and of the
// quota ids belongs to writer i, so none of these lists may be sorted or filtered on its own. No
// transaction is opened here, so after a false return it is for the caller to undo what was
// already taken or inserted.
bool Engine::writeDocuments(int y, int m, const QList<Item*>& writers, const QHash<qint32, QVariantList>& members)
{
    Laps lap;
    const std::optional<qint32> armazem = warehouse();
    if (!armazem)
        return failWith(QStringLiteral("O armazém desta instalação (Armazem) não está definido."));
    const QVariant condPag = paymentCondition();
    // The condition is a plain QVariant that cannot tell a failed read from an absent value, so
    // the engine's failure state is asked instead.
    if (failed())
        return false;
    lap("warehouse and condition");
    const qint64 n = writers.size();
    // exactly the keys the written members use: a refused member takes none
    const auto docId = qv::db::Counters::TakeBlock(c, QStringLiteral("documento_main_id"), n);
    if (!docId)
        return failSql(Msg::Contador(QStringLiteral("documento_main_id")));
    const auto itemId = qv::db::Counters::TakeBlock(c, QStringLiteral("documento_item_id"), n);
    if (!itemId)
        return failSql(Msg::Contador(QStringLiteral("documento_item_id")));
    lap("document and line ids");
    if (!keepParents(*armazem, condPag))
        return failSql();
    // The first moment of the month dates the document to be signed, its header and its quota. The
    // header must store the same day and value that were signed, or the hash would no longer match
    // the row.
    const QDateTime day = qv::MonthFirstMoment(y, m);
    QList<qv::fiscal::NewDocument> documents;
    for (const Item* it : writers)
        documents << qv::fiscal::NewDocument{day, it->out->value};
    QString error;
    const auto numbered = qv::fiscal::NumberNewDocuments(c, *armazem, fiscal, documents, &error);
    if (!numbered)
        return failSql(error);
    lap("number");
    const auto quotaIds = qv::db::Counters::TakeIdentities(c, QStringLiteral("tbAssociados_Quotas"), QStringLiteral("quota_id"), n);
    const QVariant now = serverTime();
    // One test covers both steps above: the ids are missing when their block failed, and failed()
    // shows an error in reading the server's time.
    if (!quotaIds || failed())
        return failSql();
    lap("quota ids and time");
    // Without a user name, created_by is stored as NULL rather than as an empty text.
    const QVariant createdBy = user.isEmpty() ? QVariant() : QVariant(user);
    QVector<QVariantList> headers, lines, quotas;
    for (qsizetype i = 0; i < writers.size(); ++i) {
        Item* it = writers.at(i);
        const QuotaRequest& r = *it->request;
        // Each writer has an entry here because writeMonth passes on only members whose data was
        // found; an absent one would give an empty list and who.at(0) would be out of range.
        const QVariantList& who = members.value(r.contactId);
        // docId is the first id of the block: with 100 and three writers, the documents are 100,
        // 101 and 102. The line ids count up in the same way.
        const qint64 doc = *docId + i;
        const QVariant value = Money(it->out->value);
        // Values go by position and must follow the column list of the insert below. With tax and
        // discounts at 0, the same amount fills both valor and total.
        headers.append({*armazem, doc, type.tipoDoc, QString::number(numbered->at(i).numero), r.contactId, day, 1, 0, 0, QVariant(),
                        condPag, now, now, createdBy, who.at(0), 1, who.at(1), who.at(2), who.at(3), who.at(4), value, 0, 0, 0,
                        value, centro, numbered->at(i).hash, numbered->at(i).hashIn});
        // The month is padded to two digits, so March 2024 ends the text with "Ano 2024, Mês 03".
        // Each document gets one line, with quantity 1 and the whole value as its price.
        lines.append({*armazem, doc, *itemId + i, QVariant(), QVariant(),
                      QStringLiteral("Quotização: %1, Ano %2, Mês %3").arg(type.descrit).arg(y).arg(m, 2, 10, QLatin1Char('0')), value,
                      0, 0, 0, 1, 2, centro});
        quotas.append({quotaIds->at(i), r.contactId, day, y, m, r.tipoId, Money(it->out->rend1), Money(it->out->rend2), Money(r.taxa),
                       value, doc, *armazem, r.importing ? 1 : 0});
        // Set before the rows are inserted, so the id means something only if the method goes on
        // to return true.
        it->out->quotaId = qint32(quotaIds->at(i));
    }
    // written final: the number and the signature come with the row
    if (c.InsertRows(QStringLiteral("tbDocumentos"),
                     {QStringLiteral("armazem_id"), QStringLiteral("documento_main_id"), QStringLiteral("tipo_doc_id"),
                      QStringLiteral("documento_no"), QStringLiteral("contacto_id"), QStringLiteral("data"), QStringLiteral("finalizado"),
                      QStringLiteral("imprimido"), QStringLiteral("anulado"), QStringLiteral("utilizador_id"), QStringLiteral("cond_pag_id"),
                      QStringLiteral("data_created"), QStringLiteral("data_modified"), QStringLiteral("created_by"), QStringLiteral("nome"),
                      QStringLiteral("genero_id"), QStringLiteral("morada"), QStringLiteral("cod_postal"), QStringLiteral("localidade"),
                      QStringLiteral("contribuinte"), QStringLiteral("valor"), QStringLiteral("iva"), QStringLiteral("desconto"),
                      QStringLiteral("desconto_perc"), QStringLiteral("total"), QStringLiteral("centro_id"), QStringLiteral("hash"),
                      QStringLiteral("hash_in")},
                     headers)
        < 0)
        return failSql();
    lap("header");
    if (c.InsertRows(QStringLiteral("tbDocumentos_Details"),
                     {QStringLiteral("armazem_id"), QStringLiteral("documento_main_id"), QStringLiteral("documento_item_id"),
                      QStringLiteral("produto_id"), QStringLiteral("codigo"), QStringLiteral("nome"), QStringLiteral("preco"),
                      QStringLiteral("taxa_iva"), QStringLiteral("iva_id"), QStringLiteral("desconto"), QStringLiteral("quantidade"),
                      QStringLiteral("tipo_detail_id"), QStringLiteral("centro_id")},
                     lines)
        < 0)
        return failSql();
    lap("line");
    if (c.InsertRows(QStringLiteral("tbAssociados_Quotas"),
                     {QStringLiteral("quota_id"), QStringLiteral("contacto_id"), QStringLiteral("data"), QStringLiteral("ano"),
                      QStringLiteral("mes"), QStringLiteral("tipo_id"), QStringLiteral("rend1"), QStringLiteral("rend2"), QStringLiteral("taxa"),
                      QStringLiteral("valor"), QStringLiteral("documento_main_id"), QStringLiteral("armazem_id"), QStringLiteral("inprogress")},
                     quotas)
        < 0)
        return failSql();
    QList<IncomeLine> incomes;
    QList<Item*> earning;
    for (Item* it : writers) {
        // Only a rend1 other than zero produces an income; a rend2 on its own is not recorded.
        // Both lists grow together, so incomes.at(i) belongs to earning.at(i) further down.
        if (it->out->rend1 != qv::Currency()) {
            incomes << IncomeLine{{it->request->contactId, y, m, it->out->rend1, it->out->rend2, 0, false}, {}};
            earning << it;
        }
    }
    lap("quota");
    if (incomes.isEmpty())
        return true;
    // a failed income write undoes only itself, as before: the month stays
    qv::db::StatementUndoScope undo(c);
    Statements st(c);
    const bool recorded = RecordIncomes(st, y, m, incomes);
    // The amounts are copied back even after a failure, since RecordIncomes fills in each result
    // before it writes anything. The fault is put on all the earning items, not just the one that
    // caused it, and the method still returns true, so the items end as Written.
    for (qsizetype i = 0; i < earning.size(); ++i) {
        earning.at(i)->out->rend1 = incomes.at(i).result.rend1;
        earning.at(i)->out->rend2 = incomes.at(i).result.rend2;
        if (!recorded)
            earning.at(i)->incomeFault = st.fault->description;
    }
    if (!recorded)
        Report(QStringLiteral("UpdateRendimentos"), *st.fault);
    lap("incomes");
    return true;
}

namespace {

/** The members' rows of the month, the earliest of each: rend_id, rend1, rend2 by member. */
std::optional<QHash<qint32, QVariantList>> monthRows(Statements& st, int ano, int mes, const QVariantList& ids)
{
    auto rs = st.open(QStringLiteral("SELECT contacto_id, rend_id, rend1, rend2 FROM tbAssociados_Rendimentos WHERE contacto_id IN "
                                     "(%1) AND data >= ? AND data <= ? ORDER BY contacto_id, data, rend_id")
                          .arg(Marks(ids.size())),
                      ids + QVariantList{qv::MonthFirstMoment(ano, mes), qv::MonthLastMoment(ano, mes)});
    // No value means that the read failed, while an empty hash means that none of the members has
    // a row this month.
    if (!rs)
        return std::nullopt;
    QHash<qint32, QVariantList> rows;
    // The rows come sorted by date and then rend_id, so the first one met is kept: of rows on the
    // 3rd and the 10th, the one on the 3rd is used.
    for (; !rs->EOF_(); rs->MoveNext())
        if (!rows.contains(rs->Value(0).toInt()))
            rows.insert(rs->Value(0).toInt(), {rs->Value(1), rs->Value(2), rs->Value(3)});
    return rows;
}

/** One round: each member at most once. */
bool recordRound(Statements& st, int ano, int mes, const QList<IncomeLine*>& round)
{
    QList<qint32> who;
    for (const IncomeLine* l : round)
        who << l->request.contactId;
    const QVariantList ids = DistinctIds(who);
    // Read once, before the round writes. That is why a member may not come twice: the second
    // request would be worked out from the old amounts, or insert a second row.
    const auto rows = monthRows(st, ano, mes, ids);
    if (!rows)
        return false;
    QVariantList plain, marked; // new rows, without and with the import's mark
    // plain and marked are flat lists with four values to a row, so rows are counted apart: three
    // new members make 12 values and a count of 3.
    qsizetype plainRows = 0, markedRows = 0;
    const QDateTime first = qv::MonthFirstMoment(ano, mes);
    for (IncomeLine* l : round) {
        const IncomeRequest& r = l->request;
        const auto row = rows->constFind(r.contactId);
        if (row == rows->cend()) {
            // Without a row to subtract from, flags -1 stores the negated amounts: 5 and 2 become
            // -5 and -2. The line's result keeps the amounts as requested.
            const qint64 s = r.flags == -1 ? -1 : 1;
            (r.importing ? marked : plain) << r.contactId << first << Money(r.rend1 * s) << Money(r.rend2 * s);
            ++(r.importing ? markedRows : plainRows);
            continue;
        }
        IncomeResult& out = l->result;
        // For an existing row the sign is dropped and flags alone gives the direction. The result
        // reports this amount, not the row's new total.
        if (out.rend1 < qv::Currency())
            out.rend1 = -out.rend1;
        if (out.rend2 < qv::Currency())
            out.rend2 = -out.rend2;
        const QVariant old1 = row->at(1), old2 = row->at(2);
        qv::Currency n1 = out.rend1, n2 = out.rend2;
        // With -1 the amounts are subtracted, with 1 added, and otherwise they replace the old
        // ones. A row holding 10 and a request of -5 with flags -1 gives 10 - 5 = 5. An old NULL
        // counts as zero in the sum.
        if (r.flags == -1) {
            n1 = qv::MoneyOrZero(old1) - out.rend1;
            n2 = qv::MoneyOrZero(old2) - out.rend2;
        } else if (r.flags == 1) {
            n1 = qv::MoneyOrZero(old1) + out.rend1;
            n2 = qv::MoneyOrZero(old2) + out.rend2;
        }
        // a row that already holds the values is left as it is
        const bool same = !qv::IsEmptyOrNull(old1) && !qv::IsEmptyOrNull(old2) && qv::MoneyOrZero(old1) == n1
                          && qv::MoneyOrZero(old2) == n2;
        // An import updates even an unchanged row, because inprogress has to be set. A NULL amount
        // is not taken as equal to zero, so such a row is rewritten with real numbers.
        if ((!same || r.importing)
            && !st.exec(QStringLiteral("UPDATE tbAssociados_Rendimentos SET rend1 = ?, rend2 = ?%1 WHERE rend_id = ?")
                            .arg(r.importing ? QStringLiteral(", inprogress = 1") : QString()),
                        {Money(n1), Money(n2), row->at(0)}))
            return false;
    }
    const QString insert = QStringLiteral("INSERT INTO tbAssociados_Rendimentos (contacto_id, data, rend1, rend2%1) VALUES ");
    // New rows need up to two statements, since only the marked ones name the inprogress column.
    // An empty list is skipped, as VALUES with nothing after it is not valid SQL.
    if (plainRows > 0 && !st.exec(insert.arg(QString()) + Rows(QStringLiteral("?, ?, ?, ?"), plainRows), plain))
        return false;
    if (markedRows > 0 && !st.exec(insert.arg(QStringLiteral(", inprogress")) + Rows(QStringLiteral("?, ?, ?, ?, 1"), markedRows), marked))
        return false;
    QList<qint32> members;
    for (const QVariant& id : ids)
        members << id.toInt();
    QString error;
    // Runs after the round's updates and inserts, so that it finds the new amounts, and covers all
    // members of the round, including those whose row did not change.
    return MirrorNewestIncomes(st.c, members, &error) || st.failWith(error);
}

} // namespace

// Splits the lines into rounds of at most kGroup different members and stops at the first that
// fails. Earlier rounds are not undone here, and the results are not turned into failures: they
// still say Done, so only the return value tells.
bool RecordIncomes(Statements& st, int ano, int mes, QList<IncomeLine>& lines)
{
    QList<IncomeLine*> pending;
    for (IncomeLine& l : lines) {
        l.result = {qv::Outcome::Done(), l.request.rend1, l.request.rend2};
        // A zero rend1 counts as done with nothing written. pending holds pointers into lines, so
        // lines must not grow or shrink until the loop below has ended.
        if (l.request.rend1 != qv::Currency())
            pending << &l;
    }
    // a member named again comes in a later round, after what the first wrote
    while (!pending.isEmpty()) {
        QList<IncomeLine*> round, later;
        QSet<qint32> seen;
        for (IncomeLine* l : pending) {
            // For requests 7, 8, 7 the first round takes 7 and 8, and the second 7 waits: adding 5
            // and then 3 to a member without a row inserts 5 and then updates it to 8. Once the
            // round is full all the rest wait, so a later request cannot overtake an earlier one
            // of the same member. The first pending line always enters, so the loop ends.
            if (seen.contains(l->request.contactId) || round.size() >= kGroup) {
                later << l;
                continue;
            }
            seen.insert(l->request.contactId);
            round << l;
        }
        if (!recordRound(st, ano, mes, round))
            return false;
        pending = later;
    }
    return true;
}

} // namespace qv::membership::modCode::detail
