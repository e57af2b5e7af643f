#pragma once
/** @file What the benchmarks share (header only): the backends to measure, the timing rule and the one
 *  machine-readable line per verdict that `make bench` collects:
 *      QVBENCH|<job>|<sqlite or postgres>|<size>|<limit>|<ratio>|<goal>|<met or NOT MET>
 *  Timing rule: each side runs until its runs add up to at least a second, after a warm-up run, and the
 *  medians are compared, so a limit of a few milliseconds does not turn a verdict on one unlucky run (see
 *  Side). */
#include "testsupport.h"
#include <QElapsedTimer>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace qv::test::bench {

/** Milliseconds both sides of a comparison run at least. */
constexpr double MinTotalMs = 1000;
/** A first run this long is the measure of its side, not repeated. */
constexpr double LongRunMs = 5000;
/** Runs of one side at most (a side of microseconds stops there). */
constexpr int MaxRuns = 100000;

/** The backends to measure: QV_BENCH_BACKEND ("sqlite" or "postgres") when set, else SQLite and, when the
 *  test command's cluster is there, PostgreSQL. */
inline QStringList Backends()
{
    const QString only = qEnvironmentVariable("QV_BENCH_BACKEND");
    if (!only.isEmpty())
        return {only};
    QStringList all{QStringLiteral("sqlite")};
    if (PostgresAvailable())
        all << QStringLiteral("postgres");
    return all;
}

/** "812 ms" (one decimal below 100 ms, two below 1 ms). */
inline QString Ms(double ms)
{
    return QString::number(ms, 'f', ms < 1 ? 2 : ms < 100 ? 1 : 0) + QStringLiteral(" ms");
}

/** "2.41x". */
inline QString Times(double ratio)
{
    return QString::number(ratio, 'f', 2) + u'x';
}

/** "50,000". */
inline QString Count(qint64 n)
{
    QLocale en(QLocale::English);
    return en.toString(n);
}

/** Prints one verdict line (and flushes, so a later crash keeps it). Returns met. */
inline bool Verdict(const QString& job, const QString& backend, const QString& size, const QString& limit, const QString& ratio,
                    const QString& goal, bool met)
{
    QStringList fields{QStringLiteral("QVBENCH"), job, backend, size, limit, ratio, goal, met ? QStringLiteral("met") : QStringLiteral("NOT MET")};
    for (QString& f : fields)
        f.replace(u'|', u'/').replace(u'\n', u' ');
    std::printf("%s\n", fields.join(u'|').toUtf8().constData());
    std::fflush(stdout);
    return met;
}

/** Tells why a run failed, on out and as a "NOT MET" verdict of its job. Returns false. */
inline bool Failed(QTextStream& out, const QString& job, const QString& backend, const QString& size, const QString& goal, const QString& why)
{
    out << backend << ": " << why << "\n";
    out.flush();
    Verdict(job, backend, size, QStringLiteral("failed"), QStringLiteral("-"), goal, false);
    return false;
}

/** The median of samples (0 when empty). */
inline double Median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    return n % 2 ? samples.at(n / 2) : (samples.at(n / 2 - 1) + samples.at(n / 2)) / 2;
}

/** Milliseconds f() took, or -1 when it returned false. */
template <class F>
double TimeMs(F f)
{
    QElapsedTimer t;
    t.start();
    if (!f())
        return -1;
    return double(t.nsecsElapsed()) / 1e6;
}

/** One side of a comparison. A first run of LongRunMs or more is the measure. A shorter one warms caches
 *  and allocator up and is dropped; the side then runs until its runs add up to the minimum and number at
 *  least three, so the median is one of a few. */
class Side {
public:
    explicit Side(double minTotalMs) : m_min(minTotalMs) {}
    bool more() const
    {
        if (m_runs.size() >= MaxRuns)
            return false;
        return !m_warm || m_total < m_min || (m_repeated && m_runs.size() < 3);
    }
    void add(double ms)
    {
        if (!m_warm) {
            m_warm = true;
            m_repeated = ms < LongRunMs;
            if (m_repeated)
                return;
        }
        m_runs << ms;
        m_total += ms;
    }
    double median() const { return Median(m_runs); }

private:
    double m_min;
    double m_total = 0;
    bool m_warm = false, m_repeated = false;
    QList<double> m_runs;
};

/** Runs one() (the milliseconds of one measured run, negative on failure; set-up it does between runs is
 *  not counted) as a Side; the median run, or -1 on a failure. */
template <class F>
double MedianMs(F one, double minTotalMs = MinTotalMs)
{
    Side side(minTotalMs);
    while (side.more()) {
        const double ms = one();
        if (ms < 0)
            return -1;
        side.add(ms);
    }
    return side.median();
}

/** The two sides of a comparison taken in turn, each as a Side (a load that comes and goes then falls on
 *  both); their medians in *aMs and *bMs. False when a run failed. */
template <class A, class B>
bool MedianPair(A a, B b, double* aMs, double* bMs, double minTotalMs = MinTotalMs)
{
    Side as(minTotalMs), bs(minTotalMs);
    while (as.more() || bs.more()) {
        for (auto [side, run] : {std::pair<Side*, std::function<double()>>{&as, a}, {&bs, b}}) {
            if (!side->more())
                continue;
            const double ms = run();
            if (ms < 0)
                return false;
            side->add(ms);
        }
    }
    *aMs = as.median();
    *bMs = bs.median();
    return true;
}

} // namespace qv::test::bench
