#pragma once
/** @file The contact and law-practice catalogues without widgets: the console lists of lawyers, expense
 *  types, relation types, titles and postal codes, and every read, save and removal their editors and
 *  pop-up entries make. Each write is one transaction and answers an Outcome (catalogoutcome.h); a new
 *  row is inserted and its key read in one statement (RETURNING). Values always enter as parameters. */
#include "catalogoutcome.h"
#include "connection.h"
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv::console {
struct FillContext;
}

namespace qv::contactcat {

using qv::Outcome;

// ------------------------------------------------------------------ lists

/** "Fill_Advogados": vwAdvogados by advogado_descrit, rows without a name left out. */
void FillAdvogados(qv::console::FillContext& ctx, qint32 arg);
/** "Fill_Titulos": every title by descrit, Null shown as two blanks. */
void FillTitulos(qv::console::FillContext& ctx, qint32 arg);
/** "Fill_Advogados_Precos": expense types not used by the time counter (counter 0 or Null); the row
 *  whose preco_id is id is selected and shown. */
void FillAdvogadosPrecos(qv::console::FillContext& ctx, qint32 id);
/** "Fill_Relacoes": 0 the whole list by tipo_id; an id rewrites that item's texts in place and selects it
 *  (also when the row is gone; an id not listed is reported). */
void FillRelacoes(qv::console::FillContext& ctx, qint32 id);
/** "Fill_CPostais": asks first ("Códigos Postais"); No leaves the list without headers. Yes reads every
 *  postal code by codigo in one forward pass. */
void FillCPostais(qv::console::FillContext& ctx, qint32 arg);

/** The question Fill_CPostais asks. */
QString PostalCodesQuestion();
/** The mark of a relation flag: "(Sim)", "..." for 0, " " for Null. */
QString RelationMark(const QVariant& flag);

// ------------------------------------------------------------------ lawyers

struct Lawyer {
    QVariant contactId;  ///< Null when the row has none
    QString name;        ///< advogado_descrit ("" for Null)
    QVariant price;      ///< qv::Currency or Null
    bool active = false;
};
/** The lawyer of vwAdvogados; nullopt when there is none (also on failure, with *ok false). */
std::optional<Lawyer> LoadLawyer(qv::db::Connection& c, qint32 id, bool* ok = nullptr);
/** nome_union of a contact; nullopt when there is no such contact (also on failure, with *ok false). */
std::optional<QString> ContactName(qv::db::Connection& c, qint64 contactId, bool* ok = nullptr);
/** id 0 inserts. contactId Null or empty is refused; price Null or a qv::Currency. */
Outcome SaveLawyer(qv::db::Connection& c, qint32 id, const QVariant& contactId, bool active, const QVariant& price);
/** Refused while time entries name the lawyer's contact (0 when the row is gone). */
Outcome RemoveLawyer(qv::db::Connection& c, qint32 id);

// ------------------------------------------------------------------ expense types

struct ExpenseType {
    QString descrit;
    QVariant price;  ///< qv::Currency or Null
    QVariant baseId; ///< Null when none
};
std::optional<ExpenseType> LoadExpenseType(qv::db::Connection& c, qint32 id, bool* ok = nullptr);
/** The query of the base combo box (text descrit, data base_id). */
QString BasesSql();
/** Checks the base (field "FXBase_ID") before the description ("FXDescrit"); id 0 inserts. */
Outcome SaveExpenseType(qv::db::Connection& c, qint32 id, const QString& descrit, const QVariant& price, const QVariant& baseId);
Outcome RemoveExpenseType(qv::db::Connection& c, qint32 id);

// ------------------------------------------------------------------ relation types

struct RelationType {
    QString descrit;
    bool singulares = false, institucionais = false, mistas = false;
};
std::optional<RelationType> LoadRelationType(qv::db::Connection& c, qint32 id, bool* ok = nullptr);
/** At least one flag (refusal at "FXCheck1"); the description trimmed, blank stored as Null. */
Outcome SaveRelationType(qv::db::Connection& c, qint32 id, const RelationType& t);
/** Refused with the fixed text while tbContactos_Links uses the type. */
Outcome RemoveRelationType(qv::db::Connection& c, qint32 id);

// ------------------------------------------------------------------ work types

struct WorkType {
    QString descrit;
    QStringList definitions; ///< in their order, Null ones left out
};
std::optional<WorkType> LoadWorkType(qv::db::Connection& c, qint32 id, bool* ok = nullptr);
/** The type and its whole list of definitions (rewritten in list order, each trimmed, blank as Null) in
 *  one transaction: a failure changes nothing. id 0 inserts. */
Outcome SaveWorkType(qv::db::Connection& c, qint32 id, const QString& descrit, const QStringList& definitions);
/** Refused while works use the type; otherwise definitions and type go together. */
Outcome RemoveWorkType(qv::db::Connection& c, qint32 id);

// ------------------------------------------------------------------ titles

struct Title {
    QString descrit;
    QString mailling;
};
std::optional<Title> LoadTitle(qv::db::Connection& c, qint32 id, bool* ok = nullptr);
/** A new title: refused when a title of the same trimmed text exists (under the table lock). */
Outcome NewTitle(qv::db::Connection& c, const QString& descrit, const QString& mailling);
/** Both texts trimmed, blank as Null; no duplicate check. */
Outcome UpdateTitle(qv::db::Connection& c, qint32 id, const QString& descrit, const QString& mailling);
Outcome RemoveTitle(qv::db::Connection& c, qint32 id);

} // namespace qv::contactcat
