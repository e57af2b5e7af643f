#pragma once
/** @file Exact money: a fixed-point value with 4 decimals (the runtime's Currency type).
 *  Never use float or double for money. */
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>

namespace qv {

class Currency {
public:
    static constexpr std::int64_t Scale = 10000;

    constexpr Currency() = default;
    /** From a whole number of units. */
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * Scale); }
    /** From the raw scaled value (1 unit = 10000). */
    static constexpr Currency fromRaw(std::int64_t raw) { Currency c; c.m_raw = raw; return c; }
    /** Parses "1234.5678", "-12,5" (point or comma decimal, no thousands); nullopt when not a number
     *  or more than 4 decimals would be lost without rounding (extra decimals round half to even). */
    static std::optional<Currency> parse(const QString& text);
    /** From a double, rounding half to even at the 4th decimal (only for values read from REAL columns). */
    static Currency fromDouble(double d);
    /** From a variant: Currency, integer, double (rounded), numeric text (point decimal). nullopt otherwise. */
    static std::optional<Currency> fromVariant(const QVariant& v);

    constexpr std::int64_t raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / Scale; }
    /** Canonical text with a point and 4 decimals, "-1234.5000"; what SQL NUMERIC receives. */
    QString toString() const;
    /** Rounds half to even to the given number of decimals (0..4). */
    Currency rounded(int decimals) const;

    Currency operator+(Currency o) const { return fromRaw(m_raw + o.m_raw); }
    Currency operator-(Currency o) const { return fromRaw(m_raw - o.m_raw); }
    Currency operator-() const { return fromRaw(-m_raw); }
    /** Product rounded half to even at 4 decimals. */
    Currency operator*(Currency o) const;
    Currency operator*(std::int64_t n) const { return fromRaw(m_raw * n); }
    /** Quotient rounded half to even at 4 decimals; division by zero gives 0 and sets *ok=false. */
    Currency divided(Currency o, bool* ok = nullptr) const;
    Currency& operator+=(Currency o) { m_raw += o.m_raw; return *this; }
    Currency& operator-=(Currency o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t m_raw = 0;
};

} // namespace qv

Q_DECLARE_METATYPE(qv::Currency)
