#pragma once
/** @file The console's list dispatch as data: one description per tree key (exact text, with case) and
 *  one per sub-key prefix ("t_familias#" and an id). A description gives the fields of CurrentTableDef,
 *  the menus the key makes visible, and the list filler (by name, see listfillers.h) with its argument.
 *
 *  Extension point: a catalogue issue registers or replaces the description of its key with
 *  DispatchTable::Register, and its filler with ListFillers::Register; nothing else changes. */
#include "tabledef.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv::console {

/** What a filler receives as its 32-bit argument. */
enum class FillArg {
    None,     ///< no argument (0 is passed)
    Zero,     ///< 0: fill everything, select nothing
    ParentId  ///< the id after the sub-key prefix
};

struct KeyDescription {
    QString key;               ///< exact tree key
    TableDef def;              ///< fields the key sets (the rest stay as reset)
    QStringList menus;         ///< menus (and menu entries) made visible, in order
    QString filler;            ///< list filler name; "Fill_Opcoes" for the generic list
    FillArg arg = FillArg::None;
    QString opcoesNodeKey;     ///< ParentNodeKey handed to Fill_Opcoes
    bool expandNode = false;   ///< expand the key's node after the fill
    bool menusAfterFill = false; ///< the list is filled before the menus are shown
};

struct SubKeyDescription {
    QString prefix;            ///< ends with "#"
    TableDef def;              ///< fields the prefix sets (ParentValue and a parent filter are added)
    QString filler;
    bool filterByParent = false; ///< the generic list keeps only rows of the parent (ParentField = id)
};

struct SubKeyMatch {
    const SubKeyDescription* description = nullptr;
    QString parentId;          ///< the text after the prefix
};

class DispatchTable {
public:
    /** The description of a key, compared exactly; nullptr when the key has none. */
    static const KeyDescription* Find(const QString& key);
    /** The sub-key a key is: it begins with a prefix and is longer than it. */
    static std::optional<SubKeyMatch> FindSubKey(const QString& key);
    /** Adds or replaces the description of its key. */
    static void Register(const KeyDescription& description);
    /** Every key description, in the dispatch's order. */
    static QList<KeyDescription> Keys();
    static QList<SubKeyDescription> SubKeys();
    /** The menus of the menu bar that belong to tables (hidden at the start of each dispatch), and the two
     *  entries of "Opções" hidden with them. */
    static const QStringList& TableMenus();
};

} // namespace qv::console
