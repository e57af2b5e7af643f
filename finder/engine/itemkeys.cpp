/*
 * Maps the rows of a list to their item keys and back, moving between three forms as keys arrive.
 * Rising whole numbers are searched by halving; the first number that does not rise adds a hash
 * table of slots over the same vector; the first value of another kind turns everything into text
 * with a QHash. add() makes these changes, find() and text() follow the form in force, and clear()
 * returns to the first one.
 */
#include "itemkeys.h"
#include <algorithm>
#include <limits>

namespace qv::finder {

namespace {

bool isWhole(int type) { return type == QMetaType::Int || type == QMetaType::LongLong; }

qint64 wholeOf(const QVariant& v)
{
    // Reads the stored value in place, so isWhole() must have passed first: any type but Int is
    // read as a qint64.
    return v.metaType().id() == QMetaType::Int ? qint64(*static_cast<const int*>(v.constData()))
                                               : *static_cast<const qint64*>(v.constData());
}

QString numberKey(qint64 v)
{
    char buf[24];
    const bool negative = v < 0;
    // Negating as unsigned keeps the lowest qint64 well defined, since its magnitude does not fit
    // a signed value.
    quint64 u = negative ? quint64(0) - quint64(v) : quint64(v);
    int at = sizeof buf;
    buf[--at] = '#';
    do {
        buf[--at] = char('0' + u % 10);
        u /= 10;
    } while (u);
    if (negative)
        buf[--at] = '-';
    return QString::fromLatin1(buf + at, int(sizeof buf) - at);
}

/** The number an item key was written from, as numberKey writes it; false for any other text. */
bool parseNumberKey(const QString& key, qint64* out)
{
    const qsizetype n = key.size() - 1; // digits end before the "#"
    if (n < 1 || key.at(n) != QLatin1Char('#'))
        return false;
    const bool negative = key.at(0) == QLatin1Char('-');
    const qsizetype first = negative ? 1 : 0;
    const qsizetype digits = n - first;
    // Refuses forms numberKey() never writes, such as "017#" or "-0#". Nineteen digits at most
    // also keep the sum below from overflowing quint64.
    if (digits < 1 || digits > 19 || (key.at(first) == QLatin1Char('0') && (digits > 1 || negative)))
        return false;
    quint64 u = 0;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t c = key.at(i).unicode();
        if (c < u'0' || c > u'9')
            return false;
        u = u * 10 + (c - u'0');
    }
    // The negative side reaches one further: -9223372036854775808 passes, the same digits without
    // the sign do not.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (u > limit)
        return false;
    *out = negative ? qint64(quint64(0) - u) : qint64(u);
    return true;
}

inline size_t slotOf(qint64 v, size_t mask)
{
    return size_t((quint64(v) * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

} // namespace

QString ItemKeyText(const QVariant& value)
{
    if (isWhole(value.metaType().id()))
        return numberKey(wholeOf(value));
    return value.toString() + QLatin1Char('#');
}

void ItemKeys::clear()
{
    // the room stays for the next fill
    m_text = false;
    m_rising = true;
    m_numbers.clear();
    m_texts.clear();
    m_slots.clear();
    m_textIndex.clear();
}

qsizetype ItemKeys::size() const
{
    return qsizetype(m_text ? m_texts.size() : m_numbers.size());
}

bool ItemKeys::add(const QVariant& value)
{
    if (!m_text && isWhole(value.metaType().id())) {
        const qint64 v = wholeOf(value);
        if (m_rising && (m_numbers.empty() || v > m_numbers.back())) {
            m_numbers.push_back(v);
            return true;
        }
        // With keys 5, 9, 7 the 7 ends the rising form: 5 and 9 get slots first, because the
        // search below then relies on them.
        if (m_rising) {
            m_rising = false;
            growSlots();
        }
        if (findNumber(v) >= 0)
            return false;
        m_numbers.push_back(v);
        // growSlots() places every number including the new one, so placeNumber() is needed only
        // without growth. The 33rd number (66 > 64) doubles 64 slots to 128.
        if (m_numbers.size() * 2 > m_slots.size())
            growSlots();
        else
            placeNumber(int(m_numbers.size()) - 1);
        return true;
    }
    if (!m_text)
        toText();
    QString key = ItemKeyText(value);
    // operator[] inserts an absent key, so an unchanged size means the key was already there,
    // found with a single lookup.
    const qsizetype known = m_textIndex.size();
    int& at = m_textIndex[key];
    if (m_textIndex.size() == known)
        return false;
    at = int(m_texts.size());
    m_texts.push_back(std::move(key));
    return true;
}

QString ItemKeys::text(int row) const
{
    if (row < 0 || row >= size())
        return QString();
    return m_text ? m_texts[size_t(row)] : numberKey(m_numbers[size_t(row)]);
}

int ItemKeys::find(const QString& itemKey) const
{
    if (m_text)
        return m_textIndex.value(itemKey, -1);
    qint64 v = 0;
    return parseNumberKey(itemKey, &v) ? findNumber(v) : -1;
}

void ItemKeys::removeAt(int row)
{
    if (row < 0 || row >= size())
        return;
    if (m_text) {
        m_texts.erase(m_texts.begin() + row);
        m_textIndex.clear();
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_textIndex.insert(m_texts[i], int(i));
        return;
    }
    m_numbers.erase(m_numbers.begin() + row);
    // A rising sequence still rises after a removal and needs no index. Otherwise slots hold row
    // numbers that have shifted, so they are all rebuilt.
    if (!m_rising) {
        m_slots.clear();
        growSlots();
    }
}

int ItemKeys::findNumber(qint64 v) const
{
    if (m_rising) {
        const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), v);
        return at != m_numbers.end() && *at == v ? int(at - m_numbers.begin()) : -1;
    }
    if (m_slots.empty())
        return -1;
    const size_t mask = m_slots.size() - 1;
    for (size_t i = slotOf(v, mask);; i = (i + 1) & mask) {
        const qint32 s = m_slots[i];
        if (s == 0)
            return -1;
        if (m_numbers[size_t(s - 1)] == v)
            return s - 1;
    }
}

void ItemKeys::placeNumber(int row)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = slotOf(m_numbers[size_t(row)], mask);
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = row + 1;
}

void ItemKeys::growSlots()
{
    // at most half full, so a search stops soon at an empty slot
    size_t n = qMax<size_t>(64, m_slots.size());
    while (n < m_numbers.size() * 2)
        n *= 2;
    m_slots.assign(n, 0);
    for (size_t row = 0; row < m_numbers.size(); ++row)
        placeNumber(int(row));
}

// Numbers become the texts ItemKeyText() gives, so a later text "17" still collides with an
// earlier number 17 as "17#".
void ItemKeys::toText()
{
    m_texts.reserve(m_numbers.size());
    for (size_t i = 0; i < m_numbers.size(); ++i) {
        m_texts.push_back(numberKey(m_numbers[i]));
        m_textIndex.insert(m_texts.back(), int(i));
    }
    m_numbers.clear();
    m_slots.clear();
    m_rising = true;
    m_text = true;
}

} // namespace qv::finder
