#pragma once
/** @file Loading a search definition: the definition row, the user's or the definition's search fields,
 *  the tables, the row pictures and the defaults row, read into values the window applies to its controls. */
#include "connection.h"
#include "outcome.h"
#include "listquery.h"
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <array>
#include <optional>

namespace qv::finder {

/** A search field as its definition gives it; the window's list Parametros shows its caption and keeps its key.
 *  Texts as ListField kind 3 gives them (Null = " "). */
struct SearchField {
    QString key;         ///< "#" + parameter row id
    QString caption;     ///< text
    QString name;        ///< sub-item 1: SQL name
    QString type;        ///< sub-item 2: "Number", "Boolean", "Text", "ListNumber", "ListText", "Date", "Time"
    QString boundField;  ///< sub-item 3
    QString listField;   ///< sub-item 4
    QString listSql;     ///< sub-item 5
    QString format;      ///< sub-item 6
    QString toolTip() const { return type + QStringLiteral(" (") + name + QStringLiteral(")"); }
};

/** The defaults row (user's, else definition's), Null columns already replaced by built-in values. */
struct DefaultsRow {
    int left = 60, top = 60, width = 15000, height = 11000; ///< twips
    QVariant logica, campo, tabela, paramet;                ///< Null/blank: first entry (paramet Null: first field)
    bool opcoes = true, ignorar = true, autoexpand = false, autoselection = true, autolimpar = false;
    bool fromUser = false;
};

/** One sum as defined (label Null = not shown). */
struct SumDefinition {
    bool shown = false;   ///< dsumN not Null
    QString label;        ///< dsumN
    QVariant field;       ///< dsumN_field (Null keeps the previous value)
    QVariant format;      ///< dsumN_format (Null keeps the previous value)
};

/** Done, or failed with the description of the step that failed (what was read before stays). */
struct LoadedDefinition : qv::Outcome {
    bool found = false;        ///< a tbPesquisas row matched the key
    int pesquisaId = 0;
    QVariant primaryKey, printCaption, helpFile; ///< Null: keep the previous value
    QString title = QStringLiteral("Pesquisar");
    std::array<SumDefinition, 3> sums;
    QVariant autoSize;         ///< Null or not 0: size to the screen
    QVector<SearchField> fields;
    QVector<SearchTable> tables;          ///< id order (Combo5: text name, item data id)
    QStringList imageFiles;               ///< absolute paths under <program>/Media, one per non-Null descrit
    std::optional<DefaultsRow> defaults;  ///< none: first entries, options shown, the four default ticks
};

/** Reads everything a definition load needs. currentId is the window's Pesquisa_ID (kept when no row
 *  matches the key). Pictures outside the program's Media folder are refused (error). */
LoadedDefinition LoadDefinition(qv::db::Connection& c, const QString& key, const QString& user,
                                int currentId, const PolicyCheck& holds);

/** The field of fields whose key is key; nullptr when none is. */
const SearchField* FindField(const QVector<SearchField>& fields, const QString& key);

/** The search's field row whose caption is caption (trimmed; the first by id when captions repeat), read
 *  afresh as the criterion builders resolve a field: name, type and format ("" for Null), caption as given.
 *  found=false when no row has it; ok=false (and *error) when the read fails. */
SearchField ReadFieldByCaption(qv::db::Connection& c, int pesquisaId, const QString& caption, bool* found,
                               bool* ok, QString* error = nullptr);

/** The rows of a list field's statement (its definition's sql_descrit), run as one read-only SELECT
 *  (qv::db::RunReadOnlySelect): a stored statement that writes, or holds a second one, is refused and writes
 *  nothing. nullptr with *why in Portuguese when it is refused or fails. */
qv::db::RecordsetPtr OpenFieldList(qv::db::Connection& c, const SearchField& field, QString* why);

/** A search's tbPesquisas row, whole, by its key (chave) or by its id; null when the read fails. */
qv::db::RecordsetPtr OpenSearchRow(qv::db::Connection& c, const QString& key);
qv::db::RecordsetPtr OpenSearchRow(qv::db::Connection& c, int pesquisaId);

/** The window placement rule: stored bounds, or sized to a screen of W x H twips; nullopt = leave as is. */
std::optional<QRect> ComputePlacement(const DefaultsRow& d, const QVariant& autoSize, bool definitionFound,
                                      int viewType, bool smallWindow, int screenW, int screenH);

} // namespace qv::finder
