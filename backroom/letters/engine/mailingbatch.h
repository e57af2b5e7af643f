#pragma once
/** @file Mailing batches: the mailing types and last batches the wizard lists, the summary's restriction,
 *  and the build of a new batch (one tbMailling row, one tbMailling_Details row per notice, letter
 *  numbers continuing the counter tbContadores.mailling_no). No widgets; messages go through the
 *  prompter, failures through the error convention (frmMaillings, "Command9_Click"). */
#include "outcome.h"
#include "connection.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace letters {

/** A row of tbMailling_Tipos (Null columns as ""). */
struct MailingType {
    QString key;       ///< "#" + tipo_id
    QString descrit;
    QString data, tabela, strwhere, workingView, doc, pRegistry, agruparId, rootField, relatedId, agrupar2Id;
    /** The ten sub-items of the type list, in their order. */
    QStringList subItems() const
    {
        return {data, tabela, strwhere, workingView, doc, pRegistry, agruparId, rootField, relatedId, agrupar2Id};
    }
};

/** The types with a descrit, by descrit. False with *error when the query fails. */
bool ReadMailingTypes(qv::db::Connection& c, QList<MailingType>* types, QString* error);

/** A row of the last-batches list, newest first. */
struct BatchListRow {
    qint64 loteId = 0;
    QDateTime created;
    QString tipo;
    QString createdBy;
};
bool ReadLastBatches(qv::db::Connection& c, QList<BatchListRow>* rows, QString* error);

/** The type number of a list key "#1" .. "#12"; nullopt for any other key. */
std::optional<int> BuildableType(const QString& key);

/** The summary listing's restriction for the older search server: the type's condition in brackets (left
 *  out when empty), then the date column between the two days, as SQL text of the connection's backend (the
 *  T-SQL form keeps the CONVERT(DATETIME, ' yyyy-mm-dd 0:00:00', 102) pair). */
QString SummaryRestriction(const qv::db::Dialect& d, const MailingType& type, QDate from, QDate to);

/** Letter numbers for detail rows read in (contacto_id, morada_id) order, after the last number given:
 *  grouped, a new number whenever the pair changes; separate, a new number per row. */
QList<qint64> NumberLetters(const QList<QPair<qint64, qint64>>& pairs, qint64 last, bool grouped);

/** What "&Finalizar" on the summary page builds from. */
struct BuildRequest {
    MailingType type;
    QDate from, to;
    bool grouped = true;
    QString user; ///< created_by
};

/** Done with the batch built; Refused when the range holds no rows; Failed with the description reported
 *  (empty when the build ended quietly). The message has already been shown or reported. */
struct BuildResult : qv::Outcome {
    qint64 loteId = 0;
    int details = 0;
    qint64 firstNumber = 0, lastNumber = 0;
};

/** Builds a batch in one transaction (joined when c has one open; this build then neither commits nor
 *  rolls back): counts the source rows in [from 0:00, to + 1 day), says so and writes nothing when there
 *  are none; inserts the batch and its detail rows with their recipients, numbers the letters under a
 *  lock of the counter rows (PostgreSQL FOR UPDATE; SQLite's write transaction), writes the last number
 *  to every counter row, commits, then says "Lote construído com sucesso.". A failure rolls back what
 *  this build began and is reported ("Command9_Click"). Type columns that name the source, date and key
 *  must be plain identifiers. */
BuildResult BuildBatch(qv::db::Connection& c, const BuildRequest& r);

/** The source's recipient of one notice: contact and address, 0 when none. */
struct Recipient {
    qint64 contactId = 0;
    qint64 moradaId = 0;
};
/** A contact's default address, else any of its addresses, else 0. */
qint64 AddressOf(qv::db::Connection& c, qint64 contactId, bool* ok);

/** The event types a mailing can be filed under (whole rows, by descrit), for the recipients page's picker. */
QString EventTypesSql();

} // namespace letters
