#pragma once
/** @file A recording double of the progress window, for tests of its callers. */
#include "iprogresswindow.h"
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace qv::test {

/** For its life, registers a recording double under the progress window's class identity and readable
 *  name (what qv::ProgressRun and Components::CreateObject create), and puts back what was registered
 *  before when it ends. Nothing is shown.
 *
 *      qv::test::ProgressRecorder progress;
 *      ... run the caller ...
 *      QCOMPARE(progress.runs().size(), 1);
 *      QCOMPARE(progress.runs()[0].calls.first(), QStringLiteral("Start(3, \"Publicando as cartas ...\", \"Maillings\", 0)"));
 *      QCOMPARE(progress.runs()[0].advances, 3);
 *      QVERIFY(progress.runs()[0].closed && progress.runs()[0].released); */
class ProgressRecorder {
public:
    /** What one instance (one run of the caller) saw. */
    struct Run {
        QStringList calls;  ///< in order: Start(max, "message", "title", flag), Advance(step), Close()
        int maximum = 0;    ///< of the last Start
        QString message;    ///< of the last Start
        QString title;      ///< of the last Start
        int flag = 0;       ///< of the last Start
        int starts = 0;
        int advances = 0;   ///< number of Advance calls
        int steps = 0;      ///< sum of their steps
        bool closed = false;   ///< Close was called (after the last Start)
        bool released = false; ///< the caller deleted the instance
    };

    ProgressRecorder();
    ~ProgressRecorder();
    ProgressRecorder(const ProgressRecorder&) = delete;
    ProgressRecorder& operator=(const ProgressRecorder&) = delete;

    /** One entry per instance created, in creation order. */
    QList<Run> runs() const;
    /** Every call of every instance, in order. */
    QStringList calls() const;
    void clear();

    struct Log;

private:
    std::shared_ptr<Log> m_log;
    std::function<QObject*()> m_previousId, m_previousName;
};

/** The double itself (created through the registry while a ProgressRecorder lives). */
class RecordingProgress : public QObject, public qv::IProgressWindow {
    Q_OBJECT
    Q_INTERFACES(qv::IProgressWindow)
public:
    RecordingProgress(std::shared_ptr<ProgressRecorder::Log> log, int index);
    ~RecordingProgress() override;
    Q_INVOKABLE void Start(int& Maximum, QString& Message, QString& Title, int& Flag) override;
    Q_INVOKABLE void Advance(int& Step) override;
    Q_INVOKABLE void Close() override;

private:
    std::shared_ptr<ProgressRecorder::Log> m_log;
    int m_index;
};

} // namespace qv::test
