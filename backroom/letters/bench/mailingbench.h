#pragma once
// What both halves of QvLetterBench measure and print; the mailing half.
#include <QList>
#include <QString>
#include <QTextStream>

struct BenchMeasure {
    double runMs = 0, writeMs = 0; ///< medians
    int runs = 0;                  ///< runs of the measured job, the warm-up included
    qint64 growthKb = 0;           ///< the most any run's loop grew resident memory
    QList<qint64> samples;         ///< the first run's
    double ratio() const { return writeMs > 0 ? runMs / writeMs : 0; }
    /** Notes one run's samples. */
    void addSamples(const QList<qint64>& run);
};

/** Prints each size's times, R = run / write and memory, then the linearity verdict (the time per unit at
 *  large within 1.3 times that at small) and the growth verdict, also as QVBENCH lines of job "<job>, linear"
 *  and "<job>, memory". */
void PrintBench(QTextStream& out, const QString& backend, const QString& job, const QString& unit, const QString& run, int small,
                const BenchMeasure& s, int large, const BenchMeasure& l);

/** Resident memory (kB) at each advance of the progress window while a batch is published. */
QList<qint64>& MailingSamples();

/** Publishes small and large grouped batches on backend and prints R = publish / write and the loop's growth. */
bool RunMailingBench(const QString& backend, int small, int large, QTextStream& out, QTextStream& err);
