#include "faultlog.h"
#include "faultlog_p.h"
#include "components.h"
#include "shell.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <dlfcn.h>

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
WindowLookup& windowLookup()
{
    static WindowLookup w;
    return w;
}
/** Library titles by the library's load address. */
QHash<quintptr, QString>& libraryTitles()
{
    static QHash<quintptr, QString> t;
    return t;
}

quintptr libraryBase(const void* address)
{
    Dl_info info;
    if (!address || dladdr(address, &info) == 0)
        return 0;
    return quintptr(info.dli_fbase);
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

/** The program's title and label, or its name for both when it set none. */
std::pair<QString, QString> programTitles()
{
    QMutexLocker lock(&titleMutex());
    QString title = appTitle(), label = appLabel();
    if (title.isEmpty() && QCoreApplication::instance())
        title = QCoreApplication::applicationName();
    if (label.isEmpty())
        label = title;
    return {title, label};
}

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
            // A failure is kept once: the callers up its chain that report it again add nothing.
            const QString detail = FailureDetailFor(message);
            if (faultdetail::AlreadyLogged(message, detail, module + u'.' + procedure))
                return;
            QString text = message;
            if (!detail.isEmpty())
                text += QStringLiteral(" | Detalhe = ") + detail;
            const QString path = FaultLogPath();
            qv::MakeOwnerOnlyPath(QFileInfo(path).absolutePath());
            const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                + u'\t' + QString::number(QCoreApplication::applicationPid()) + u'\t' + field(title) + u'\t'
                + field(label) + u'\t' + field(module) + u'\t' + field(procedure) + u'\t' + field(text)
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
    ReportTexts(QString(), QString(), module, procedure, message);
}

} // namespace

void ReportError(const QString& module, const QString& procedure, int number, const QString& description,
                 bool skip3709, bool skipBlank)
{
    Q_UNUSED(registered);
    Q_UNUSED(skipBlank); // a blank description takes its number's words: no failure goes untold for want of them
    if (number == 0)
        return;
    if (skip3709 && number == ErrConnectionClosed)
        return;
    const QString words = description.trimmed().isEmpty() ? ErrorNumberText(number) : description;
    report(module, procedure,
           QStringLiteral("Error Number = ") + QString::number(number) + QStringLiteral(" | Description = ") + words);
}

void ReportErrorText(const QString& module, const QString& procedure, const QString& description)
{
    report(module, procedure, description.trimmed().isEmpty() ? QStringLiteral("Erro desconhecido.") : description);
}

void ReportTexts(const QString& title, const QString& label, const QString& module, const QString& procedure,
                 const QString& message, int number)
{
    const auto [programTitle, programLabel] = programTitles();
    const QString t = title.isEmpty() ? programTitle : title;
    const QString l = label.isEmpty() ? (title.isEmpty() ? programLabel : title) : label;
    try {
        // Late bound, a fresh instance per report, as every call site does.
        QObject* reporter = Components::CreateObject(QStringLiteral("QvFaultLog.General"));
        if (!reporter)
            reporter = new FaultLogGeneral;
        QVariantList args{t, l, module, procedure, message};
        if (CallByName(reporter, QStringLiteral("Report"), args)) {
            FaultLogGeneral direct;
            direct.Report(t, l, module, procedure, message);
        }
        delete reporter;
    } catch (...) {
    }
    int numbered = -1;
    const QString description = faultdetail::DescriptionOf(message, &numbered);
    ShowFailureNotice(numbered != -1 ? numbered : number, description, procedure);
}

void SetApplicationTitle(const QString& title, const QString& label)
{
    QMutexLocker lock(&titleMutex());
    appTitle() = title;
    appLabel() = label;
}

QString ApplicationTitle()
{
    WindowLookup lookup;
    {
        QMutexLocker lock(&titleMutex());
        lookup = windowLookup();
    }
    if (lookup.libraryTitle)
        if (const QString t = lookup.libraryTitle(); !t.isEmpty())
            return t;
    return programTitles().first;
}

QString NoticeTitle()
{
    WindowLookup lookup;
    {
        QMutexLocker lock(&titleMutex());
        lookup = windowLookup();
    }
    if (lookup.caption)
        if (const QString t = lookup.caption().trimmed(); !t.isEmpty())
            return t;
    return ApplicationTitle();
}

void SetWindowLookup(const WindowLookup& lookup)
{
    QMutexLocker lock(&titleMutex());
    windowLookup() = lookup;
}

void SetLibraryTitle(const void* addressInLibrary, const QString& title)
{
    const quintptr base = libraryBase(addressInLibrary);
    if (!base)
        return;
    QMutexLocker lock(&titleMutex());
    libraryTitles().insert(base, title);
}

QString LibraryTitle(const void* addressInLibrary)
{
    const quintptr base = libraryBase(addressInLibrary);
    QMutexLocker lock(&titleMutex());
    return base ? libraryTitles().value(base) : QString();
}

QString FaultLogPath()
{
    return CommonAppDataDir() + QStringLiteral("/Zelt Software/Logs/QvFaultLog.log");
}

} // namespace qv

#include "faultlog.moc"
