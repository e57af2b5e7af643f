/*
 * Callers that create the progress window through the component registry get a RecordingProgress
 * instead, which writes its calls into a log shared with the recorder. Each instance carries the
 * index of its own Run, and access to the log goes through one mutex. The log lives as long as the
 * recorder or any instance still holds it.
 */
#include "progressrecorder.h"
#include "components.h"

#include <QMutex>

namespace qv::test {

struct ProgressRecorder::Log {
    QMutex mutex;
    QList<Run> runs;
    QStringList calls;

    // The change runs with the mutex held, so it must not call record again: QMutex is not
    // recursive by default and would deadlock. An empty call applies the change without adding to
    // the call lists.
    void record(int index, const QString& call, const std::function<void(Run&)>& change)
    {
        QMutexLocker lock(&mutex);
        if (index < 0 || index >= runs.size())
            return; // cleared meanwhile
        Run& run = runs[index];
        if (!call.isEmpty()) {
            run.calls << call;
            calls << call;
        }
        change(run);
    }
};

namespace {

QString quoted(const QString& s)
{
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

ProgressRecorder::ProgressRecorder()
    : m_log(std::make_shared<Log>())
{
    // Both earlier factories must be fetched before the registrations below replace them.
    m_previousId = qv::Components::RegisteredFactory(qv::ProgressWindowClassId);
    m_previousName = qv::Components::RegisteredFactory(qv::ProgressWindowClassName);
    // Held weakly, so a copy of the factory does not keep the log alive; once the log is gone the
    // factory returns null.
    std::weak_ptr<Log> weak = m_log;
    auto factory = [weak]() -> QObject* {
        const std::shared_ptr<Log> log = weak.lock();
        if (!log)
            return nullptr;
        int index;
        {
            QMutexLocker lock(&log->mutex);
            log->runs.append(Run());
            index = int(log->runs.size()) - 1;
        }
        return new RecordingProgress(log, index);
    };
    qv::Components::RegisterClass(qv::ProgressWindowClassId, factory);
    qv::Components::RegisterClass(qv::ProgressWindowClassName, factory);
}

ProgressRecorder::~ProgressRecorder()
{
    const std::pair<QString, std::function<QObject*()>> previous[] = {
        {qv::ProgressWindowClassId, m_previousId}, {qv::ProgressWindowClassName, m_previousName}};
    for (const auto& [name, factory] : previous) {
        // An empty function means nothing was registered under that name before, so the name is
        // removed.
        if (factory)
            qv::Components::RegisterClass(name, factory);
        else
            qv::Components::UnregisterClass(name);
    }
}

QList<ProgressRecorder::Run> ProgressRecorder::runs() const
{
    QMutexLocker lock(&m_log->mutex);
    return m_log->runs;
}

QStringList ProgressRecorder::calls() const
{
    QMutexLocker lock(&m_log->mutex);
    return m_log->calls;
}

void ProgressRecorder::clear()
{
    QMutexLocker lock(&m_log->mutex);
    // Instances alive keep their index; their later calls are dropped.
    m_log->runs.clear();
    m_log->calls.clear();
}

RecordingProgress::RecordingProgress(std::shared_ptr<ProgressRecorder::Log> log, int index)
    : m_log(std::move(log))
    , m_index(index)
{
}

RecordingProgress::~RecordingProgress()
{
    m_log->record(m_index, QString(), [](ProgressRecorder::Run& run) { run.released = true; });
}

void RecordingProgress::Start(int& Maximum, QString& Message, QString& Title, int& Flag)
{
    const QString call = QStringLiteral("Start(%1, %2, %3, %4)").arg(Maximum).arg(quoted(Message), quoted(Title)).arg(Flag);
    m_log->record(m_index, call, [&](ProgressRecorder::Run& run) {
        run.maximum = Maximum;
        run.message = Message;
        run.title = Title;
        run.flag = Flag;
        ++run.starts;
        // A restarted window counts as open again: Start, Close, Start leaves closed false and
        // starts at 2.
        run.closed = false;
    });
}

void RecordingProgress::Advance(int& Step)
{
    m_log->record(m_index, QStringLiteral("Advance(%1)").arg(Step), [&](ProgressRecorder::Run& run) {
        ++run.advances;
        // Advance(2) and then Advance(3) leave advances at 2 and steps at 5.
        run.steps += Step;
    });
}

void RecordingProgress::Close()
{
    m_log->record(m_index, QStringLiteral("Close()"), [](ProgressRecorder::Run& run) { run.closed = true; });
}

} // namespace qv::test
