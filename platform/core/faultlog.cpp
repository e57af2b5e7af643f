#include "faultlog.h"
#include "components.h"
#include "prompter.h"
#include "shell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTimer>
#include <QObject>

namespace qv {

namespace {

QMutex& titleMutex()
{
    static QMutex m;
    return m;
}
QString& appTitle()
{
    static QString t;
    return t;
}
QString& appLabel()
{
    static QString l;
    return l;
}

/** One line per report: no line breaks or field separators inside a field. */
QString field(const QString& s)
{
    QString out = s;
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    out.replace(u'\n', QStringLiteral(" / "));
    out.replace(u'\r', u' ');
    out.replace(u'\t', u' ');
    return out;
}

constexpr qint64 MaxLogSize = 4 * 1024 * 1024;

} // namespace

/** The error reporter "QvFaultLog.General": keeps every report as one line of the log under the data
 *  root. It swallows its own failures, since a failing reporter would break the caller's error trap. */
class FaultLogGeneral : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void Report(const QString& title, const QString& label, const QString& module,
                            const QString& procedure, const QString& message)
    {
        try {
            const QString path = FaultLogPath();
            qv::MakeOwnerOnlyPath(QFileInfo(path).absolutePath());
            const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                + u'\t' + QString::number(QCoreApplication::applicationPid()) + u'\t' + field(title) + u'\t'
                + field(label) + u'\t' + field(module) + u'\t' + field(procedure) + u'\t' + field(message)
                + QStringLiteral("\n");
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner)) {
                // One write per line, so lines of concurrent processes never interleave.
                f.write(line.toUtf8());
                f.close();
            }
            qInfo("QvFaultLog: error reported by %s.%s", qPrintable(module), qPrintable(procedure));
        } catch (...) {
        }
    }

    /** Called at the end of a session: moves a log grown too large aside, keeping one older copy. */
    Q_INVOKABLE void CheckReports()
    {
        try {
            const QString path = FaultLogPath();
            const QFileInfo fi(path);
            if (fi.exists() && fi.size() > MaxLogSize) {
                const QString old = path + QStringLiteral(".1");
                QFile::remove(old);
                QFile::rename(path, old);
            }
        } catch (...) {
        }
    }
};

namespace {

const bool registered = [] {
    Components::RegisterClass(QStringLiteral("QvFaultLog.General"), [] { return new FaultLogGeneral; });
    return true;
}();

void report(const QString& module, const QString& procedure, const QString& message)
{
    QString title, label;
    {
        QMutexLocker lock(&titleMutex());
        title = appTitle();
        label = appLabel();
    }
    if (title.isEmpty() && QCoreApplication::instance())
        title = QCoreApplication::applicationName();
    ReportTexts(title, label, module, procedure, message);
}

} // namespace

void ShowFailureNotice(int number, const QString& description)
{
    const QString text = FailureNotice(number, description);
    if (text.isEmpty())
        return;
    // One notice per failure: the callers up the chain of one click report it again at once. A notice
    // is not repeated until the event loop has run or two seconds have passed.
    static QMutex mutex;
    static QString last;
    static QElapsedTimer since;
    static bool showing = false;
    {
        QMutexLocker lock(&mutex);
        if (showing || (text == last && since.isValid() && since.elapsed() < 2000))
            return;
        showing = true;
        last = text;
        since.start();
    }
    try {
        prompter().Notice(text, QStringLiteral("Aviso"));
    } catch (...) {
    }
    QMutexLocker lock(&mutex);
    showing = false;
    if (QCoreApplication* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] {
            QMutexLocker again(&mutex);
            last.clear();
        });
}

QString FailureNotice(int number, const QString& description)
{
    switch (number) {
    case ErrCannotCreate: {
        // The class name the registry quotes, when it does.
        const qsizetype open = description.indexOf(u'"');
        const qsizetype close = open < 0 ? -1 : description.indexOf(u'"', open + 1);
        const QString what = close > open + 1 ? QStringLiteral(" (") + description.mid(open + 1, close - open - 1) + u')'
                                              : QString();
        return QStringLiteral("Não foi possível concluir a operação: um componente necessário não está instalado")
               + what + u'.';
    }
    case 91:
        return QStringLiteral("Não foi possível concluir a operação: falta um objecto que ainda não foi aberto ou "
                              "não está disponível.");
    case 482:
        return QStringLiteral("Não foi possível imprimir: não há nenhuma impressora disponível.");
    default:
        return QString();
    }
}

void ReportError(const QString& module, const QString& procedure, int number, const QString& description,
                 bool skip3709, bool skipBlank)
{
    Q_UNUSED(registered);
    if (number == 0)
        return;
    if (skip3709 && number == ErrConnectionClosed)
        return;
    if (skipBlank && description.trimmed().isEmpty())
        return;
    report(module, procedure,
           QStringLiteral("Error Number = ") + QString::number(number) + QStringLiteral(" | Description = ") + description);
    ShowFailureNotice(number, description);
}

void ReportErrorText(const QString& module, const QString& procedure, const QString& description)
{
    report(module, procedure, description);
}

void ReportTexts(const QString& title, const QString& label, const QString& module, const QString& procedure,
                 const QString& message)
{
    try {
        // Late bound, a fresh instance per report, as every call site does.
        QObject* reporter = Components::CreateObject(QStringLiteral("QvFaultLog.General"));
        if (!reporter)
            reporter = new FaultLogGeneral;
        QVariantList args{title, label, module, procedure, message};
        if (CallByName(reporter, QStringLiteral("Report"), args)) {
            FaultLogGeneral direct;
            direct.Report(title, label, module, procedure, message);
        }
        delete reporter;
    } catch (...) {
    }
}

void SetApplicationTitle(const QString& title, const QString& label)
{
    QMutexLocker lock(&titleMutex());
    appTitle() = title;
    appLabel() = label;
}

QString FaultLogPath()
{
    return CommonAppDataDir() + QStringLiteral("/Zelt Software/Logs/QvFaultLog.log");
}

} // namespace qv

#include "faultlog.moc"
