#pragma once
/** @file SQL text read into tokens as one backend's parser reads it: its quotes, comments and parameters.
 *
 *  PostgreSQL: 'text' (quotes doubled), E'text' (backslash escapes), $tag$text$tag$, "name" and U&"name"
 *  (with UESCAPE) as the name they stand for, $1 parameters, nested block comments; brackets are symbols
 *  (array subscripts). SQLite: 'text', "name", [name] and `name`, parameters ?, ?1, :a, @a, $a; E'x' is
 *  the name E and a text, $a$ one parameter, block comments do not nest. Both: -- comments to the end of
 *  the line. Comments and blanks make no token. */
#include "dialect.h"
#include <QList>
#include <QString>
#include <optional>

namespace qv::db {

struct SqlToken {
    enum class Kind {
        Word,       ///< a name or key word outside quotes, as written
        QuotedName, ///< a quoted name: text is the name it stands for
        String,     ///< a text (or bit, blob) literal: text is the literal as written
        Number,
        Parameter,
        Symbol,     ///< one character of punctuation or of an operator
        Comment     ///< only in MaskedSql's reading
    };
    Kind kind = Kind::Symbol;
    QString text;
    qsizetype begin = 0; ///< where the token starts in the text
    qsizetype end = 0;   ///< one past its last character

    /** A word (outside quotes) equal to word without regard to case. */
    bool isWord(QLatin1String word) const { return kind == Kind::Word && text.compare(word, Qt::CaseInsensitive) == 0; }
    bool isSymbol(QChar c) const { return kind == Kind::Symbol && text.size() == 1 && text.at(0) == c; }
    /** A word or a quoted name: something that may name a table, a column or a function. */
    bool isName() const { return kind == Kind::Word || kind == Kind::QuotedName; }
};

/** The tokens of sql as backend b reads it (Backend::TSql reads as SQLite); nullopt when a quote or a
 *  comment is left open, or a UESCAPE is not one character between quotes. */
std::optional<QList<SqlToken>> SqlTokens(const QString& sql, Backend b);

/** What MaskedSql fills quoted parts and comments with. */
inline constexpr char16_t kMaskedChar = u'\x01';
/** sql of the same length with each quoted part (texts and quoted names, with their quotes and prefixes) and
 *  each comment filled with kMaskedChar, as b reads them (a line comment keeps its line break); the rest as it
 *  stands. nullopt when a quote or comment is left open. */
std::optional<QString> MaskedSql(const QString& sql, Backend b);

/** Only blanks, comments and ";" in sql as b reads it (an open comment counts as something). */
bool NothingButSeparators(const QString& sql, Backend b);

} // namespace qv::db
