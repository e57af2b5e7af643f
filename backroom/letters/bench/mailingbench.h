#pragma once
// What both halves of QvLetterBench measure and print; the mailing half.
#include <QList>
#include <QString>
#include <QTextStream>

struct BenchMeasure {
    double runMs = 0, writeMs = 0;
    qint64 growthKb = 0;
    QList<qint64> samples;
    double ratio() const { return writeMs > 0 ? runMs / writeMs : 0; }
};

/** Prints each size's times, R = run / write and memory, then the linearity and growth verdicts. */
void PrintBench(QTextStream& out, const QString& unit, const QString& run, int small, const BenchMeasure& s, int large,
                const BenchMeasure& l);

/** Resident memory (kB) at each advance of the progress window while a batch is published. */
QList<qint64>& MailingSamples();

/** Publishes small and large grouped batches and prints R = publish / write and the loop's growth. */
bool RunMailingBench(int small, int large, QTextStream& out, QTextStream& err);
