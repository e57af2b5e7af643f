#pragma once
/** @file The item keys of a list's rows ("17#": the key field's value followed by "#"), one per row, with
 *  their index. While every key is a whole number the keys are kept as numbers in a flat table, so a fill
 *  of 100,000 rows makes no text and no allocation per row; while they rise from row to row (a list in key
 *  order) they need no index at all, a key is found by halving. The first key of another kind turns every
 *  key into text (the same texts, so repeats are still found across the two kinds). */
#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace qv::finder {

class ItemKeys {
public:
    void clear();
    qsizetype size() const;
    /** Adds the key of the next row from a value of the key field; false when a row has the same item key
     *  already (nothing added). */
    bool add(const QVariant& value);
    /** The item key of row ("" outside the rows). */
    QString text(int row) const;
    /** The row of an item key, -1 when none has it. */
    int find(const QString& itemKey) const;
    void removeAt(int row);

private:
    bool m_text = false;
    bool m_rising = true; ///< each whole-number key above the one before: m_slots is not kept
    std::vector<qint64> m_numbers;
    std::vector<QString> m_texts;
    std::vector<qint32> m_slots; // open addressing over m_numbers: row + 1, 0 empty; a power of two long
    QHash<QString, int> m_textIndex;

    int findNumber(qint64 v) const;
    void placeNumber(int row);
    void growSlots();
    void toText();
};

/** "17#": the item key of a value of the key field (a whole number written without the general conversion). */
QString ItemKeyText(const QVariant& value);

} // namespace qv::finder
