// What the person at the screen is told of a reported failure: one Portuguese notice per failure, whatever
// the number of callers up its chain that report it, never in a server's or driver's English (the log keeps
// those words, kept beside the description they were told under).
#include "components.h"
#include "faultlog.h"
#include "faultlog_p.h"
#include "prompter.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QVector>
#include <algorithm>

namespace qv {

namespace {

/** Message boxes of the prompters open now (their own event loop runs while they wait). */
QAtomicInt g_boxesOpen;

/** Failures told (or written) in this pass of the event loop: the next pass forgets them, or two seconds
 *  without one where no event loop runs. A message box open meanwhile keeps them: the pass that showed it
 *  goes on after its answer. Two reports are of one failure when they come to the same text (a notice, a
 *  log message, a message box) or when one's description holds the other's (a caller that adds its own
 *  words). */
class RecentFailures {
public:
    /** True when the report is one of them again (the same text), or of one of them from another place (an
     *  empty where: from any place); otherwise it becomes one. */
    bool seen(const QString& description, const QString& text, const QString& where)
    {
        const Item item{description.simplified(), text, where};
        QMutexLocker lock(&m_mutex);
        if (g_boxesOpen.loadRelaxed() == 0 && m_since.isValid() && m_since.elapsed() > 2000)
            m_items.clear();
        for (const Item& i : std::as_const(m_items))
            if (i.text == item.text || ((where.isEmpty() || i.where != where) && same(i, item)))
                return true;
        m_items.append(item);
        m_since.start();
        if (!m_clearPosted && QCoreApplication::instance()) {
            m_clearPosted = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [this] { clear(); });
        }
        return false;
    }
    /** The pass ends now. */
    void forget()
    {
        QMutexLocker lock(&m_mutex);
        m_items.clear();
    }
    /** A box closed: the two seconds count from now. */
    void boxClosed()
    {
        QMutexLocker lock(&m_mutex);
        if (m_since.isValid())
            m_since.start();
    }

    struct Item {
        QString description;
        QString text;
        QString where;
    };
    static bool same(const Item& a, const Item& b)
    {
        if (a.text == b.text)
            return true;
        // A description too short to tell failures apart ("x") counts only by its text; what a caller adds after
        // a "|" (the list's number) is not the failure's. Words of their own around the same long part (a
        // file's path, the server's sentence) are the same failure told again.
        const QString x = a.description.section(u'|', 0, 0).trimmed();
        const QString y = b.description.section(u'|', 0, 0).trimmed();
        if (x.size() < 12 || y.size() < 12)
            return false;
        if (x.contains(y) || y.contains(x))
            return true;
        // A box's own words around the failure's (the template's path in both) tell it too; two reports
        // that merely begin alike are two failures.
        return (a.where == kBox || b.where == kBox) && longestCommonPart(x, y) >= 24;
    }
    static inline const QString kBox = QStringLiteral("MsgBox");
    static int longestCommonPart(const QString& x, const QString& y)
    {
        QVector<int> previous(y.size() + 1, 0), current(y.size() + 1, 0);
        int best = 0;
        for (qsizetype i = 1; i <= x.size(); ++i) {
            for (qsizetype j = 1; j <= y.size(); ++j) {
                current[j] = x.at(i - 1) == y.at(j - 1) ? previous[j - 1] + 1 : 0;
                best = std::max(best, current[j]);
            }
            std::swap(previous, current);
        }
        return best;
    }
private:
    void clear()
    {
        if (g_boxesOpen.loadRelaxed() > 0) { // the box's own loop: the pass goes on after it
            QTimer::singleShot(100, QCoreApplication::instance(), [this] { clear(); });
            return;
        }
        QMutexLocker lock(&m_mutex);
        m_items.clear();
        m_clearPosted = false;
    }
    QMutex m_mutex;
    QList<Item> m_items;
    QElapsedTimer m_since;
    bool m_clearPosted = false;
};

RecentFailures& told()
{
    static RecentFailures r;
    return r;
}
RecentFailures& logged()
{
    static RecentFailures r;
    return r;
}

struct KeptDetail {
    QString description;
    QString detail;
    QDeadlineTimer until;
};
QMutex& detailMutex()
{
    static QMutex m;
    return m;
}
QList<KeptDetail>& details()
{
    static QList<KeptDetail> d;
    return d;
}

/** Words a server, a driver or the runtime writes in English, which a notice never shows: a text of a
 *  server's or driver's words, or of three words or more without a Portuguese one. */
bool readsAsForeign(const QString& text)
{
    static const QRegularExpression portuguese(
        QStringLiteral("[ãõçáéíóúâêôàÃÕÇÁÉÍÓÚÂÊÔ]|\\b(de|do|da|dos|das|não|que|um|uma|para|com|em|no|na|nos|nas|os|as|o|a|ao|"
                       "e|foi|está|ser|por|se|ou|sem|há)\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression word(QStringLiteral("\\b\\w{2,}\\b"), QRegularExpression::UseUnicodePropertiesOption);
    int words = 0;
    for (auto it = word.globalMatch(text); it.hasNext() && words < 3; it.next())
        ++words;
    if (words >= 3 && !portuguese.match(text).hasMatch())
        return true;
    static const QRegularExpression english(
        QStringLiteral("\\b(ERROR|FATAL|error|failed|fails|violates|violation|denied|syntax|invalid|unable|cannot|could not|"
                       "attempt|constraint|duplicate|relation|does not exist|no such|null value|readonly|read-only|"
                       "transaction|timeout|time-out|statement|database|driver|column|table|unknown|canceling|"
                       "terminating|not allowed|object is closed|Invalid use|QPSQL|QSQLITE|SQLSTATE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return english.match(text).hasMatch();
}

/** The description without the bracketed parts that hold a server's words ("(database or disk is full)"). */
QString withoutForeignBrackets(const QString& text)
{
    static const QRegularExpression bracket(QStringLiteral("\\s*\\(([^()]*)\\)"));
    QString out;
    qsizetype from = 0;
    for (auto it = bracket.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(from, m.capturedStart() - from);
        if (!readsAsForeign(m.captured(1)))
            out += m.captured(0);
        from = m.capturedEnd();
    }
    out += text.mid(from);
    return out.trimmed();
}

bool saysWhatFailed(const QString& why)
{
    static const QRegularExpression what(QStringLiteral("^(Não foi possível|Não foi possivel|Não é possível|Não é possivel)"),
                                         QRegularExpression::CaseInsensitiveOption);
    return what.match(why).hasMatch();
}

/** What could not be done, as far as the procedure's name tells. */
QString whatFailed(const QString& procedure)
{
    const QString p = procedure.toLower();
    const auto any = [&p](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (p.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (p == u"form_load" || p == u"form_activate" || p == u"objectopen" || p == u"objectshow")
        return QStringLiteral("Não foi possível abrir a janela com os seus dados.");
    if (any({"fill", "refresh", "requery", "preencher"}))
        return QStringLiteral("Não foi possível preencher a lista.");
    if (any({"remov", "delet", "apagar", "eliminar"}))
        return QStringLiteral("Não foi possível remover o registo.");
    if (any({"gravar", "save"}))
        return QStringLiteral("Não foi possível gravar.");
    if (any({"import"}))
        return QStringLiteral("Não foi possível concluir a importação.");
    if (any({"export"}))
        return QStringLiteral("Não foi possível concluir a exportação.");
    if (any({"print", "imprim"}))
        return QStringLiteral("Não foi possível imprimir.");
    return QStringLiteral("Não foi possível concluir a operação.");
}

void showNow(const QString& text, const QString& title)
{
    try {
        prompter().Notice(text, title);
    } catch (...) {
    }
}

/** Notices waiting for the end of their pass: a box the pass shows later that tells the same failure takes
 *  their place (a window reporting first and telling in its own box after). */
struct Pending {
    RecentFailures::Item failure;
    QString title;
};
QMutex& pendingMutex()
{
    static QMutex m;
    return m;
}
QList<Pending>& pending()
{
    static QList<Pending> p;
    return p;
}
bool g_flushPosted = false;

} // namespace

bool faultdetail::AlreadyLogged(const QString& message, const QString& detail, const QString& where)
{
    // The server's words tell apart failures that the data layer words alike.
    return logged().seen(DescriptionOf(message) + u'\n' + detail, message + u'\n' + detail, where);
}

QString faultdetail::DescriptionOf(const QString& message, int* number)
{
    static const QRegularExpression numbered(QStringLiteral("^Error Number = (-?\\d+) \\| Description = (.*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = numbered.match(message);
    if (number)
        *number = m.hasMatch() ? m.captured(1).toInt() : -1;
    return m.hasMatch() ? m.captured(2) : message;
}

QString ErrorNumberText(int number)
{
    switch (number) {
    case 5: return QStringLiteral("Chamada de procedimento ou argumento inválido.");
    case 6: return QStringLiteral("Capacidade excedida: o número é demasiado grande.");
    case 7: return QStringLiteral("Memória insuficiente.");
    case 9: return QStringLiteral("Índice fora do intervalo.");
    case 11: return QStringLiteral("Divisão por zero.");
    case 13: return QStringLiteral("Tipos incompatíveis.");
    case 52: return QStringLiteral("Nome ou número de ficheiro incorrecto.");
    case 53: return QStringLiteral("Ficheiro não encontrado.");
    case 57: return QStringLiteral("Erro de entrada ou saída no dispositivo.");
    case 58: return QStringLiteral("O ficheiro já existe.");
    case 61: return QStringLiteral("O disco está cheio.");
    case 70: return QStringLiteral("Permissão negada.");
    case 75: return QStringLiteral("Erro no acesso ao caminho ou ao ficheiro.");
    case 76: return QStringLiteral("Caminho não encontrado.");
    case 91: return QStringLiteral("Variável de objecto ou variável de bloco With não definida.");
    case 94: return QStringLiteral("Falta um valor: um campo que devia estar preenchido está vazio.");
    case 424: return QStringLiteral("É necessário um objecto.");
    case ErrCannotCreate: return QStringLiteral("Não é possível criar o objecto.");
    case ErrNoSuchMember: return QStringLiteral("O objecto não suporta esta propriedade ou método.");
    case 440: return QStringLiteral("Erro no objecto chamado.");
    case ErrWrongArgCount: return QStringLiteral("Número de argumentos errado.");
    case ErrRemoteFailed: return QStringLiteral("O programa que servia o objecto não está disponível.");
    case 482: return QStringLiteral("Erro de impressora.");
    case 3021: return QStringLiteral("Não há registo actual: a lista chegou ao início ou ao fim, ou o registo foi removido.");
    case 35602: return QStringLiteral("A chave já existe na colecção.");
    case 3001: return QStringLiteral("Os argumentos são de um tipo errado, estão fora do intervalo ou em conflito.");
    case ErrConnectionClosed: return QStringLiteral("A ligação à base de dados está fechada ou não é válida neste contexto.");
    case -2147217900: return QStringLiteral("O comando falhou na base de dados.");
    case -2147217871: return QStringLiteral("O comando excedeu o tempo limite e foi cancelado.");
    case -2147467259: return QStringLiteral("Não foi possível ligar à base de dados.");
    case -2147217843: return QStringLiteral("O utilizador ou a palavra-passe não foram aceites pela base de dados.");
    case -2147217865: return QStringLiteral("O objecto pedido não existe na base de dados.");
    case -2147217805: return QStringLiteral("A cadeia de ligação à base de dados não é válida.");
    default: return QStringLiteral("Erro %1, definido pela aplicação ou pelo objecto.").arg(number);
    }
}

QString FailureNotice(int number, const QString& description, const QString& procedure)
{
    switch (number) {
    case 0:
        return QString();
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
        break;
    }
    QString why = withoutForeignBrackets(description.trimmed());
    if (why.isEmpty() || readsAsForeign(why)) {
        // The runtime's own words where the number has them (5 is every window's "something failed").
        const QString own = number == 5 || number == -1 ? QString() : ErrorNumberText(number);
        why = !own.isEmpty() && !own.startsWith(QStringLiteral("Erro "))
                  ? own
                  : QStringLiteral("Ocorreu um erro inesperado; o pormenor ficou no registo de erros.");
    }
    if (saysWhatFailed(why))
        return why;
    return whatFailed(procedure) + QStringLiteral("\n\n") + why;
}

void ShowFailureNotice(int number, const QString& description, const QString& procedure)
{
    const QString text = FailureNotice(number, description, procedure);
    if (text.isEmpty() || told().seen(description, text, QString()))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    // The windows are asked on the main thread only: a report from another takes its title when shown.
    const bool onMain = !app || QThread::currentThread() == app->thread();
    const Pending p{{description.simplified(), text, QString()}, onMain ? NoticeTitle() : QString()};
    QMutexLocker lock(&pendingMutex());
    pending().append(p);
    if (!app) {
        lock.unlock();
        FlushFailureNotices();
        return;
    }
    if (!g_flushPosted) {
        g_flushPosted = true;
        QMetaObject::invokeMethod(app, [] { FlushFailureNotices(); }, Qt::QueuedConnection);
    }
}

void FlushFailureNotices()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        return; // the main thread shows them
    QList<Pending> due;
    {
        QMutexLocker lock(&pendingMutex());
        due.swap(pending());
        g_flushPosted = false;
    }
    for (const Pending& p : std::as_const(due))
        showNow(p.failure.text, p.title.isEmpty() ? NoticeTitle() : p.title);
}

void EndFailurePass()
{
    told().forget();
    logged().forget();
}

void NoteMessageBox(const QString& told_, bool open)
{
    if (open) {
        g_boxesOpen.ref();
        if (told_.trimmed().isEmpty())
            return;
        told().seen(told_, told_, RecentFailures::kBox);
        // A notice of this pass whose failure the box tells is told by the box.
        const RecentFailures::Item box{told_.simplified(), told_, RecentFailures::kBox};
        QMutexLocker lock(&pendingMutex());
        pending().removeIf([&box](const Pending& p) { return RecentFailures::same(p.failure, box); });
        return;
    }
    g_boxesOpen.deref();
    told().boxClosed();
    logged().boxClosed();
}

void KeepFailureDetail(const QString& description, const QString& detail)
{
    if (description.trimmed().isEmpty() || detail.trimmed().isEmpty())
        return;
    QMutexLocker lock(&detailMutex());
    QList<KeptDetail>& d = details();
    d.removeIf([](const KeptDetail& k) { return k.until.hasExpired(); });
    d.prepend({description.trimmed(), detail.trimmed(), QDeadlineTimer(60000)});
    while (d.size() > 16)
        d.removeLast();
}

QString FailureDetailFor(const QString& message)
{
    QMutexLocker lock(&detailMutex());
    for (const KeptDetail& k : std::as_const(details()))
        if (!k.until.hasExpired() && message.contains(k.description))
            return k.detail;
    return QString();
}

} // namespace qv
