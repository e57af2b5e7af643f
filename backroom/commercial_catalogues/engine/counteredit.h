#pragma once
/** @file The console's two counter lists: the registration counters ("no_registo", "no_registo_custos",
 *  Fill_Contadores) and the guarded change of a document series' counter.
 *
 *  A client type's counter row numbers the type's series in warehouse 1 (the other warehouses keep theirs
 *  in tbContadores_Series, see backroom/fiscal). A document counter may be set to n only when n is not
 *  below the stored value less one and above the highest number that series holds (documento_no of
 *  warehouse 1's documents whose type names the counter, any state, read as a 64-bit number), so a
 *  signed series never hands out a number twice. The check and the write are one transaction that first
 *  locks the counter row, as every take does. */
#include "catalogoutcome.h"
#include "connection.h"
#include <optional>

namespace qv::console {
struct FillContext;
}

namespace qv::catalogs {

/** Fill_Contadores: "Contador" / "Valor", one row per registration counter, in the table's order. */
void FillContadores(qv::console::FillContext& ctx, qint32 arg);

/** A typed counter value: a number in the Portuguese form, rounded half to even, within 32 bits. */
std::optional<qint32> ParseCounterValue(const QString& typed);

/** "&Propriedade": an empty answer does nothing (nullopt); letters or a value beyond 32 bits are refused. */
std::optional<Outcome> SetRegistrationCounter(qv::db::Connection& c, const QString& name, const QString& typed);

/** The highest whole documento_no of the series a counter numbers (nullopt: none): the client documents
 *  of the types naming it, or another pair of documents and types tables (names from the program); in
 *  one warehouse when one is given, else in all. */
std::optional<qint64> HighestDocumentNumber(qv::db::Connection& c, const QString& counter, bool* ok,
                                            const QString& documents = QStringLiteral("tbDocumentos"),
                                            const QString& types = QStringLiteral("tbDocumentos_Tipos"),
                                            std::optional<int> armazem = std::nullopt);

/** The document counter's "&Abrir": an answer that is no number does nothing (nullopt). */
std::optional<Outcome> SetDocumentCounter(qv::db::Connection& c, const QString& name, const QString& typed);

} // namespace qv::catalogs
