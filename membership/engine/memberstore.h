#pragma once
/** @file The member's rows as the member record reads and writes them: the checks before a save, the member
 *  row of tbAssociados with its labour history, the member number drawn from the company's counter, the
 *  site password, the modalities, the permission entry, the active switch, the header and status texts and
 *  the pending subjects. Every value goes to the server as a parameter; table names come from this file.
 *  Writers run in the caller's transaction (one of their own when there is none) and answer false with a
 *  Portuguese *error on a failure; they never show anything. */
#include "contactdata.h"
#include "currency.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership {


// ---- value kinds of the save ------------------------------------------------------------------------

/** A date as stored: Null for the empty date 01-01-1900, a blank, "- - -" or anything that is not a date. */
QVariant DateValue(const QVariant& v);
/** A number as stored: Null when blank or not numeric (Portuguese text "1.234,50" reads as 1234.5). */
QVariant NumberValue(const QVariant& v);
/** A list's item data: Null for none (an invalid or Null variant). */
QVariant ListValue(const QVariant& itemData);

// ---- the checks of a save (rights, company, member number) -----------------------------------------

struct SaveCheck {
    bool isNew = false;
    qint32 contactId = 0;
    QString user;
    bool companyChosen = false;
    QString memberNumber; ///< the text of FXNo_Socio
    QString caption;      ///< the window's caption (the title of M3)
};
/** M1 (create refused) or M2 (change refused), M3 (no company), M4 (a member number another member has), in
 *  that order; nullopt when the save may go on. A failing query is a failure (its text), for the error path. */
std::optional<qv::Outcome> CheckMemberSave(qv::db::Connection& c, const SaveCheck& s);

// ---- the member row ---------------------------------------------------------------------------------

/** The columns the save writes, as stored (see the value kinds). */
struct MemberFields {
    QVariant noSocio, noEmpresa, noDiverso1, noDiverso2, dataSocio, dataEmpresa, dataObito, dataEmpresaRescisao,
        equipamentoId, empresaId, baseId, categoriaId, siteUsername, sitePassword, dataCategoria, situacaoLaboralId,
        dataSituacaoLaboral, modoPagamentoId, nib, diverso1, dataRescisao;
    bool writeNoDiverso1 = true; ///< false in mutual-fund mode "2"
};
/** One update of the member's row; a member without a row is a failure. */
bool WriteMemberRow(qv::db::Connection& c, qint32 contactId, const MemberFields& f, QString* error);

/** The labour situation: when the member's row exists, a situation is chosen and a date shown, and the stored
 *  situation is Null or counts as replaced (stored date or situation Null, or both situation and date
 *  changed), the stored one goes to tbAssociados_Situacoes_Laborais_Historico and the four columns become
 *  Null. *archived tells whether it did. */
bool ArchiveLabourSituation(qv::db::Connection& c, qint32 contactId, const QVariant& chosen, const QVariant& shownDate,
                            QString* error, bool* archived = nullptr);

/** The company's member-number counter (tbAssociados_Empresas.contador): a missing counter row is created
 *  (its first number is 1) without a race, then the number is taken in one atomic statement; a number some
 *  member already holds as no_socio is skipped and the next one taken, in the caller's transaction. nullopt with
 *  *noCounter when the company has no counter name (no number, no error); nullopt with *error when the
 *  counter holds Null or a statement fails. */
std::optional<qint64> DrawMemberNumber(qv::db::Connection& c, const QVariant& empresaId, bool* noCounter, QString* error);

/** A new web-site password: five lower-case hexadecimal digits from OpenSSL's random generator (the save and
 *  the site dialog's "Gerar"); "" when the generator fails. Never logged. */
QString NewSitePassword();

// ---- modalities -----------------------------------------------------------------------------------------

/** One row of the modalities list as the window shows it. */
struct Modality {
    qint32 eventoId = 0;
    QString descrit;
    bool subscribed = false; ///< the member has a row
    bool ticked = false;
    QString sub[7];          ///< sub-items 1..6 (0 unused)
};
/** Every modality with a label, ordered by descrit, with the member's subscriptions applied. */
std::optional<QVector<Modality>> ReadModalities(qv::db::Connection& c, qint32 contactId, QString* error);
/** Deletes the member's rows and inserts one per list row: evento_id, sub-items 1 and 2 as dates, activado
 *  1/0 by the tick, sub-item 6 as the amount. */
bool RewriteModalities(qv::db::Connection& c, qint32 contactId, const QVector<Modality>& rows, QString* error);

// ---- permissions ----------------------------------------------------------------------------------------

inline QString PermissionsTable(bool inactive)
{
    return inactive ? QStringLiteral("tbAssociados_Permitions_Inactivos") : QStringLiteral("tbAssociados_Permitions");
}
struct PermissionEntry {
    bool found = false;
    QString userCode;
    QVariant groupCode; ///< Null stays Null
    bool defaulted = false; ///< an empty group_code was rewritten to "$00011111"
};
/** The member's row of the table (an empty group_code is rewritten to "$00011111" at once). */
std::optional<PermissionEntry> ReadPermissions(qv::db::Connection& c, qint32 contactId, bool inactive, QString* error);
/** Updates the row in the table the entry was read from; no row updated is a failure. */
bool WritePermissions(qv::db::Connection& c, qint32 contactId, bool inactive, const QString& groupCodes,
                      const QString& userCodes, QString* error);

// ---- the active switch --------------------------------------------------------------------------------

bool WriteActive(qv::db::Connection& c, qint32 contactId, bool active, QString* error);
/** data_rescisao: Null (clear) or the server's clock (now). */
bool WriteRescisao(qv::db::Connection& c, qint32 contactId, bool now, QString* error);

// ---- header, status, subjects --------------------------------------------------------------------------

/** The person's header line: titulo, then " " + apelido and, with a surname, ", " + nome. */
QString PersonHeader(const QString& nome, const QString& apelido, const QString& titulo);
struct HeaderTexts {
    QString descrit1, descrit2;
    bool memberFound = false;
    QVariant activo;
};
std::optional<HeaderTexts> ReadHeader(qv::db::Connection& c, qint32 contactId, QString* error);
/** "Modificado por <by> em <dd/mm/yyyy h:nn:ss>, Criado por <by> em <date>", cut where a value is Null. */
QString StatusLine(const QVariant& modifiedBy, const QVariant& modifiedDate, const QVariant& createdBy,
                   const QVariant& createdDate);
std::optional<QString> ReadStatusLine(qv::db::Connection& c, qint32 contactId, QString* error);
/** Subjects of the contact still open (estado_id below 10). */
std::optional<int> CountPendingSubjects(qv::db::Connection& c, qint32 contactId, QString* error);
/** The popup's title and text for n pending subjects (n > 0). */
QPair<QString, QString> PendingNotice(int n);

// ---- removal -----------------------------------------------------------------------------------------

/** The descriptions of the contact's file links, in the order read (Null for a link without a file row). */
std::optional<QVector<QVariant>> ReadFileLinks(qv::db::Connection& c, qint32 contactId, QString* error);
/** The question of the removal for the links given (LF CR line ends, as the window shows it). */
QString RemovalQuestion(const QVector<QVariant>& links, const QString& caption);

} // namespace qv::membership
