#pragma once
/** @file The list's pop-up as a table: which menu a tree key pops up and how each of its entries is set.
 *  Rule R: the entry is enabled only when this right click landed on a row. Entries a rule does not name
 *  keep their state. Child keys ("t_familias#" and an id, ...) pop up "Opções" with its row entries by
 *  rule R. Keys are compared exactly, with case. */
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

namespace qv::console {

enum class EntryRule {
    Enabled,
    Disabled,
    RuleR,
    /** Rule R and the current row's cell in the given column (0-based) reads exactly "..." */
    RuleRDots2,
    RuleRDots3,
    RuleRDots4
};

struct PopupRule {
    QStringList keys;
    QString menu;
    QList<QPair<QString, EntryRule>> entries;
};

/** What a right-button release decides: the menu to pop up ("" for none) and the entries' new states. */
struct PopupDecision {
    QString menu;
    QList<QPair<QString, bool>> enabled; ///< entry name, enabled
};

class PopupRules {
public:
    static const QList<PopupRule>& Rules();
    /** The prefixes of child keys, in the order they are tested. */
    static const QStringList& ChildPrefixes();
    /** Decides the pop-up for a key. cell(col) reads the current row's cell (only asked for the dots rules). */
    static PopupDecision Decide(const QString& key, bool itemClicked, const std::function<QString(int col)>& cell);
};

} // namespace qv::console
