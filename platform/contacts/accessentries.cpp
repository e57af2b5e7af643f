/*
 * Turns a stored permission text into editable entries and back, finds names and codes in tbUsers
 * and tbGroups, and reads or sets single permission digits. ParseEntries cuts the text into pieces
 * of nine and JoinEntries strings them together again, so unaltered entries, fragments included,
 * come back character for character. An entry's name is for display and is not part of the joined
 * text.
 */
#include "accessentries.h"
#include "values.h"
#include <QRegularExpression>

namespace qv::contacts {

namespace {
const QRegularExpression& wholeEntry()
{
    static const QRegularExpression re(QStringLiteral("^[&$][0-9]{4}[0-9]{4}$"));
    return re;
}
} // namespace

QVector<AccessEntry> ParseEntries(const QString& stored)
{
    QVector<AccessEntry> out;
    // Cutting goes by position and does not look for the next "&" or "$": "X&00011000" gives the
    // fragments "X&0001100" and "0".
    for (qsizetype i = 0; i < stored.size(); i += 9) {
        const QString piece = stored.mid(i, 9);
        if (wholeEntry().match(piece).hasMatch())
            out.append({piece.left(5), piece.mid(5), QString()});
        else
            out.append({piece, QString(), QString()});
    }
    return out;
}

QString JoinEntries(const QVector<AccessEntry>& entries)
{
    QString s;
    for (const AccessEntry& e : entries)
        s += e.text();
    return s;
}

bool NameEntries(qv::db::Connection& c, QVector<AccessEntry>& entries, QString* error)
{
    for (AccessEntry& e : entries) {
        if (!e.whole())
            continue;
        bool ok = false;
        const QVariant v = c.Scalar(e.isGroup() ? QStringLiteral("SELECT descrit FROM tbGroups WHERE code = ? ORDER BY group_id")
                                                : QStringLiteral("SELECT descrit FROM tbUsers WHERE code = ? ORDER BY user_id"),
                                    {e.code}, &ok);
        if (!ok) {
            if (error)
                *error = c.LastErrorText();
            // Entries before the failing one keep the names just read; the rest are untouched.
            return false;
        }
        e.name = qv::TextOrEmpty(v);
    }
    return true;
}

QString CodeByName(qv::db::Connection& c, bool group, const QString& name, QString* error)
{
    bool ok = false;
    const QVariant v = c.Scalar(group ? QStringLiteral("SELECT code FROM tbGroups WHERE descrit = ? ORDER BY group_id")
                                      : QStringLiteral("SELECT code FROM tbUsers WHERE descrit = ? ORDER BY user_id"),
                                {name.trimmed()}, &ok);
    if (!ok && error)
        *error = c.LastErrorText();
    // A failed query and an unknown name both give ""; error is written only for the failure.
    return ok && !v.isNull() ? v.toString() : QString();
}

void SetRight(AccessEntry& e, int operation, bool granted)
{
    if (!e.whole() || operation < 0 || operation > 3)
        return;
    // Granting turns a "2" into "1", and taking that right away again leaves "0", not "2".
    const QChar now = e.digits.at(operation);
    if (granted)
        e.digits[operation] = QLatin1Char('1');
    else if (now == QLatin1Char('1'))
        e.digits[operation] = QLatin1Char('0');
}

bool HasRight(const AccessEntry& e, int operation)
{
    return e.whole() && operation >= 0 && operation <= 3 && e.digits.at(operation) == QLatin1Char('1');
}

} // namespace qv::contacts
