#pragma once
// The mailing half of QvLetterBench.
#include <QList>
#include <QTextStream>

struct MailingMeasure {
    double publishMs = 0, writeMs = 0;
    qint64 growthKb = 0;
    QList<qint64> samples;
    double ratio() const { return writeMs > 0 ? publishMs / writeMs : 0; }
};

/** Resident memory (kB) at each advance of the progress window while a batch is published. */
QList<qint64>& MailingSamples();

/** Publishes small and large grouped batches and prints R = publish / write and the loop's growth. */
bool RunMailingBench(int small, int large, QTextStream& out, QTextStream& err);
