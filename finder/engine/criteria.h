#pragma once
/** @file The criterion builders: one criterion becomes a WHERE fragment and a readable line.
 *  Pure: the caller resolves the field (its expression, caption, type, format) and reads the editors;
 *  the builders only compose text. Exact T-SQL texts with Backend::TSql; on SQLite/PostgreSQL quoting and
 *  date literals are rendered by the dialect (LIKE patterns keep their % _ [ ] meaning). */
#include "dialect.h"
#include <QDate>
#include <QString>
#include <QVariant>

namespace qv::finder {

/** The options every criterion reads. Texts compare exactly, case-sensitive. */
struct CriterionOptions {
    QString logica = QStringLiteral("Igual");           ///< Combo2: only "Igual" is the equal form
    QString grupo = QStringLiteral("e");                ///< Combo3: only "e" joins with AND
    QString campo = QStringLiteral("Qualquer Parte");   ///< Combo4 match mode
    bool ignorar = true;                                ///< mnIgnorar: blanks become % in LIKE patterns
};

/** A composed criterion: the text after the connector (ending with the ")" that closes the group) and the
 *  line after the caption. ok=false: nothing to add (strWhere and List2 stay as they were). */
struct Criterion {
    bool ok = false;
    QString fragment;  ///< e.g. "nome Like ('%ana%'))"
    QString lineTail;  ///< e.g. "  =  *ana*"
};

/** The connector for the next criterion: " (" when strWhere is empty, else " AND (" / " OR (". */
QString CriterionConnector(const QString& strWhere, const QString& grupo);
/** The line prefix: "" for the first criterion, else "(" + grupo + ") ". */
QString CriterionLinePrefix(const QString& strWhere, const QString& grupo);
/** Appends a composed criterion: strWhere += connector + fragment; returns the full List2 line
 *  (prefix + caption + lineTail). Does nothing and returns "" when !c.ok. */
QString ApplyCriterion(QString& strWhere, const Criterion& c, const QString& caption, const QString& grupo);

/** Text criterion: expression as GetCalcField gives it, text as typed (a blank-only text is no value). */
Criterion Sel_Text(const QString& expression, const QString& typed, const CriterionOptions& o,
                   const qv::db::Dialect& d);
/** Text-list criterion (ListText): the text of DataCombo1 unchanged (blanks are a value). */
Criterion Sel_ListText(const QString& expression, const QString& text, const CriterionOptions& o,
                       const qv::db::Dialect& d);
/** Number-list criterion (ListNumber): item data (0 = compare the item's text, quoted). */
Criterion Sel_ListNumber(const QString& expression, const QString& itemText, qint64 itemData,
                         const CriterionOptions& o, const qv::db::Dialect& d);
/** Date range on the field's column name, picked days (time dropped); display "dd/mm/yyyy". */
Criterion Sel_Date(const QString& name, const QString& caption, const QDate& start, const QDate& end, const CriterionOptions& o,
                   const qv::db::Dialect& d);
/** Time range on the field's column name from two typed texts; ok=false (and *error) when one is not a
 *  time (an empty box included). A text with a date keeps only its time of day. */
Criterion Sel_Hora(const QString& name, const QString& caption, const QString& startText, const QString& endText,
                   const CriterionOptions& o, const qv::db::Dialect& d, QString* error = nullptr);
/** Number range: expression from GetCalcField, tags with a decimal comma, displayed texts formatted again
 *  with the field's format; tags that are not numbers give ok=false. Callers show "Tem de indicar um número de inicio e de fim." themselves when a
 *  displayed text is empty. */
Criterion Sel_Number(const QString& expression, const QString& caption, const QString& tagIni, const QString& tagFim,
                     const QString& shownIni, const QString& shownFim, const QString& format,
                     const CriterionOptions& o);
/** Yes/no on the column name; combo1 "Sim" or other. Empty combo1: ok=false. */
Criterion Sel_Boolean(const QString& name, const QString& combo1, const CriterionOptions& o);

} // namespace qv::finder
