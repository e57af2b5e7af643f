#pragma once
/** @file The health-plan card: the member's row and active family merged into the RTF template
 *  "Seguros/CartaoSaude.doc" (Windows-1252) and written, with a CR LF, to the output file. Member tokens
 *  "<nome>", "<nome_guerra>", "<emp>", "<no>" (three to five characters padded to six with zeros), "<nemp>" are
 *  replaced in one pass; a Null value is two blanks, any other is escaped with StringRTF and its "<" written
 *  \'3c, so no value is ever taken for a token. The table row around the first "<grau>" is repeated once per family member
 *  ("<grau>", "<familiar>"); without that row or without family the two tokens become one blank. */
#include "outcome.h"
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace qv::db {
class Connection;
}

namespace qv::membership::fund {

struct CardMember {
    QVariant nome, chave, emp, no, nemp;
};
struct CardFamily {
    QVariant grau, nome;
};

/** "<no>"'s text: three to five characters get zeros in front up to six; other lengths stay. */
QString PadMemberNumber(const QString& number);
/** The merge itself (no files); member nullopt leaves the member tokens in place. */
QString MergeHealthCard(const QString& templ, const std::optional<CardMember>& member, const QVector<CardFamily>& family);

/** Done; refused (title "Impressões", system-modal) while another program holds the output; failed with the
 *  template's, the database's or the file's error. */
struct CardResult : qv::Outcome {};
/** Reads the member and family, merges templatePath and writes outPath (replaced). Only an output another
 *  program holds is refused as an open print; one that cannot be written (no folder, no right, a folder at
 *  its path) fails. */
CardResult MakeHealthCard(qv::db::Connection& c, qint32 contactId, const QString& templatePath, const QString& outPath);

} // namespace qv::membership::fund
