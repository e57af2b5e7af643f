/*
 * Runs the Python mail sink as a child process and reads its results from a temporary folder.
 * start() passes the options as arguments and waits for the port the child prints; afterwards the
 * two sides share only that folder, where message files are counted and read. The destructor stops
 * the child before the folder is removed.
 */
#include "smtpsink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QThread>

namespace qv::test {

QString SmtpSink::ScriptPath()
{
    return QStringLiteral(QV_SMTP_SINK_SCRIPT);
}

QString SmtpSink::Python()
{
    const QString env = qEnvironmentVariable("QV_PYTHON");
    // Taken without a check that it exists; a wrong path shows up as start() failing.
    if (!env.isEmpty())
        return env;
    if (QFile::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

SmtpSink::SmtpSink(const Options& o) : m_opt(o) {}

SmtpSink::~SmtpSink()
{
    // Asks politely first and kills after five seconds, so the child no longer writes when m_dir
    // deletes its folder.
    if (m_proc.state() != QProcess::NotRunning) {
        m_proc.terminate();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
}

bool SmtpSink::start()
{
    const QString py = Python();
    if (py.isEmpty()) {
        m_error = QStringLiteral("python3 not found");
        return false;
    }
    QStringList args{ScriptPath(), QStringLiteral("--out"), m_dir.path(), QStringLiteral("--tls"), m_opt.tls};
    // A password without a user is not passed on.
    if (!m_opt.user.isEmpty())
        args << QStringLiteral("--user") << m_opt.user << QStringLiteral("--password") << m_opt.password;
    if (m_opt.refuseLogin)
        args << QStringLiteral("--refuse-login");
    for (const QString& r : m_opt.refuseRcpt)
        args << QStringLiteral("--refuse-rcpt") << r;
    if (m_opt.stallAt > 0)
        args << QStringLiteral("--stall-at") << QString::number(m_opt.stallAt);
    if (m_opt.untrusted)
        args << QStringLiteral("--untrusted");
    // Keeps error output apart from the port line, so it can be quoted in m_error below.
    m_proc.setProcessChannelMode(QProcess::SeparateChannels);
    m_proc.start(py, args);
    if (!m_proc.waitForStarted(10000)) {
        m_error = m_proc.errorString();
        return false;
    }
    QByteArray out;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && m_proc.state() == QProcess::Running) {
        // Short waits let the loop notice an expired deadline or a child that has exited.
        m_proc.waitForReadyRead(200);
        out += m_proc.readAllStandardOutput();
        const int at = out.indexOf("PORT ");
        // Output may arrive in pieces, so the number is read only once its line is complete. For
        // "PORT 8025\n", at is 0 and the newline is at 9, so 4 characters from position 5 give
        // 8025.
        if (at >= 0 && out.indexOf('\n', at) > 0) {
            m_port = out.mid(at + 5, out.indexOf('\n', at) - at - 5).trimmed().toInt();
            return m_port > 0;
        }
    }
    m_error = QStringLiteral("sink did not start: ") + QString::fromUtf8(m_proc.readAllStandardError());
    return false;
}

QString SmtpSink::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

int SmtpSink::count() const
{
    return QDir(m_dir.path()).entryList({QStringLiteral("*.json")}, QDir::Files).size();
}

bool SmtpSink::waitForCount(int n, int ms) const
{
    QDeadlineTimer deadline(ms);
    while (count() < n) {
        if (deadline.hasExpired())
            return false;
        // Events must run here, because a client living in this thread could not send its message
        // otherwise.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

QByteArray SmtpSink::raw(int i) const
{
    // Numbers are padded to four digits: message 7 is 0007.eml, with its record in 0007.json.
    QFile f(m_dir.filePath(QStringLiteral("%1.eml").arg(i, 4, 10, QLatin1Char('0'))));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject SmtpSink::record(int i) const
{
    QFile f(m_dir.filePath(QStringLiteral("%1.json").arg(i, 4, 10, QLatin1Char('0'))));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

QString SmtpSink::Header(const QJsonObject& record, const QString& name)
{
    // Headers are an array of [name, value] pairs rather than an object, so repeated names survive
    // and the first one wins here.
    for (const QJsonValue& h : record.value(QStringLiteral("headers")).toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return h.toArray().at(1).toString();
    return QString();
}

QByteArray SmtpSink::everything() const
{
    QByteArray all;
    for (const QString& name : QDir(m_dir.path()).entryList({QStringLiteral("*.eml"), QStringLiteral("*.json")}, QDir::Files)) {
        QFile f(m_dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace qv::test
