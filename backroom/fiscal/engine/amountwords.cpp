/*
 * Spells an amount in Portuguese words by walking its decimal text from left to right. GetExtenso
 * obtains the text and hands it to Scan, whose run() calls step() once per position and moves on
 * by the number of characters step() reports. The words build up in one string, and whether that
 * string is still empty decides between the standalone and the joined form of a word, so the
 * positions must be visited in order.
 */
#include "amountwords.h"
#include "signer.h"
#include <QStringList>

namespace qv::fiscal {

namespace {

// The digit is the index in these tables, so the empty entries are placeholders that must stay.
const QStringList kUnits{QString(), QStringLiteral("um"), QStringLiteral("dois"), QStringLiteral("três"), QStringLiteral("quatro"),
                         QStringLiteral("cinco"), QStringLiteral("seis"), QStringLiteral("sete"), QStringLiteral("oito"),
                         QStringLiteral("nove")};
const QStringList kTeens{QStringLiteral("dez"), QStringLiteral("onze"), QStringLiteral("doze"), QStringLiteral("treze"),
                         QStringLiteral("catorze"), QStringLiteral("quinze"), QStringLiteral("dezasseis"),
                         QStringLiteral("dezassete"), QStringLiteral("dezoito"), QStringLiteral("dezanove")};
const QStringList kTens{QString(), QString(), QStringLiteral("vinte"), QStringLiteral("trinta"), QStringLiteral("quarenta"),
                        QStringLiteral("cinquenta"), QStringLiteral("sessenta"), QStringLiteral("setenta"),
                        QStringLiteral("oitenta"), QStringLiteral("noventa")};
const QStringList kHundreds{QString(), QStringLiteral("cento"), QStringLiteral("duzentos"), QStringLiteral("trezentos"),
                            QStringLiteral("quatrocentos"), QStringLiteral("quinhentos"), QStringLiteral("seiscentos"),
                            QStringLiteral("setecentos"), QStringLiteral("oitocentos"), QStringLiteral("novecentos")};

QString exactHundred(int d)
{
    return d == 1 ? QStringLiteral("cem") : kHundreds[d];
}

/** The words of the amount's text "##0.00", digit by digit from the left. */
class Scan {
public:
    explicit Scan(const QString& text) : m_s(text) {}
    QString run();

private:
    // -1 stands for a minus sign, the decimal sign or an index past the end; no branch of step()
    // writes a word for it.
    int digit(qsizetype i) const { return i < m_s.size() && m_s[i].isDigit() ? m_s[i].digitValue() : -1; }
    bool zeros(qsizetype i) const { return digit(i + 1) == 0 && digit(i + 2) == 0; }
    /** Standalone form while nothing is written, else the joined one. */
    void put(const QString& word, const QString& joined) { m_out += m_out.isEmpty() ? word : joined; }
    void and_(const QString& word) { put(word, QStringLiteral(" e ") + word); }
    /** One position; the number of characters used; 0 ends the scan. */
    int step(qsizetype i, int pos, int d);

    QString m_s, m_out;
};

int Scan::step(qsizetype i, int pos, int d)
{
    switch (pos) {
    case 9:
    case 6: {
        const QString unit = pos == 9 ? QStringLiteral(" mil") : QStringLiteral(" euros");
        // An exact hundred takes " e " and its unit at once: 1100.00 gives "mil e cem euros". The
        // euro case skips all three digits, because case 4 would otherwise add " euros" again; the
        // thousands case may go on, since cases 8 and 7 write nothing for 0.
        if (d >= 1 && zeros(i)) {
            and_(exactHundred(d) + unit);
            return pos == 9 ? 1 : 3;
        }
        if (d >= 1)
            put(kHundreds[d], QLatin1Char(' ') + kHundreds[d]);
        return 1;
    }
    case 8:
        if (d == 1 && digit(i + 1) >= 0) {
            and_(kTeens[digit(i + 1)] + QStringLiteral(" mil"));
            return 2;
        }
        // With a zero after it the ten must bring " mil" itself, because case 7 is silent on 0:
        // 20000 gives "vinte mil".
        if (d >= 2)
            and_(kTens[d] + (digit(i + 1) == 0 ? QStringLiteral(" mil") : QString()));
        return 1;
    case 7:
        if (d == 1)
            put(QStringLiteral("mil"), QStringLiteral(" e um mil"));
        else if (d >= 2)
            and_(kUnits[d] + QStringLiteral(" mil"));
        return 1;
    case 5:
        if (d == 1 && digit(i + 1) >= 0) {
            and_(kTeens[digit(i + 1)] + QStringLiteral(" euros"));
            return 2;
        }
        if (d >= 2)
            and_(kTens[d]);
        return 1;
    case 4:
        // A zero here still closes the euro part: 20.00 has "vinte" written and gets " euros",
        // while 0.50 starts with "zero euros".
        if (d == 0)
            put(QStringLiteral("zero euros"), QStringLiteral(" euros"));
        else if (d == 1)
            put(QStringLiteral("um euro"), QStringLiteral(" e um euros"));
        else if (d >= 2)
            and_(kUnits[d] + QStringLiteral(" euros"));
        return 1;
    case 2:
        if (d == 1 && digit(i + 1) >= 0) {
            and_(kTeens[digit(i + 1)] + QStringLiteral(" cêntimos"));
            return 0;
        }
        if (d >= 2)
            and_(kTens[d]);
        return 1;
    case 1:
        // After a written ten only the unit is due, so .50 ends in "cinquenta cêntimos"; after
        // another zero nothing is added, and 20.00 stays "vinte euros".
        if (d == 0)
            put(QStringLiteral("zero cêntimos"), digit(i - 1) == 0 ? QString() : QStringLiteral(" cêntimos"));
        else if (d == 1)
            put(QStringLiteral("um cêntimo"), QStringLiteral(" e um cêntimos"));
        else if (d >= 2)
            and_(kUnits[d] + QStringLiteral(" cêntimos"));
        return 0;
    default:
        return 1;
    }
}

QString Scan::run()
{
    qsizetype i = 0;
    while (i < m_s.size()) {
        // The position counts from the right end, so it means the same for any length: in 345.67
        // the 3 is at 6, the decimal sign at 3 and the last 7 at 1.
        const int used = step(i, int(m_s.size() - i), digit(i));
        if (used == 0)
            break;
        i += used;
    }
    return m_out;
}

} // namespace

QString GetExtenso(qv::Currency amount)
{
    const QString text = TotalText(amount);
    // Nine characters hold 999999.99 at most. A minus sign takes one of them, so -99999.99 still
    // passes and -100000.00 does not.
    if (text.size() > 9)
        return QString();
    return Scan(text).run();
}

} // namespace qv::fiscal
