#pragma once
/** @file A loopback SMTP sink for tests: runs smtpsink.py (Debian python3-aiosmtpd) on a free port of
 *  127.0.0.1 with its own certificates, and reads back what it received: each message raw and the
 *  JSON record Python's email parser made of it. */
#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

class SmtpSink {
public:
    struct Options {
        QString tls = QStringLiteral("starttls"); ///< "none", "starttls" or "implicit"
        QString user;                             ///< AUTH LOGIN required when set
        QString password;
        bool refuseLogin = false;                 ///< every login gets 535
        QStringList refuseRcpt;                   ///< these recipients get 550
        int stallAt = 0;                          ///< message n never gets its end-of-data reply
        bool untrusted = false;                   ///< a certificate that ca.pem does not vouch for
    };

    /** The path of the sink script (also the demo mailbox). */
    static QString ScriptPath();
    /** The Python that has aiosmtpd: $QV_PYTHON, else /usr/bin/python3, else python3; empty when none. */
    static QString Python();

    SmtpSink() : SmtpSink(Options()) {}
    explicit SmtpSink(const Options& o);
    ~SmtpSink();
    /** Starts the sink and waits for its port; false (with error()) when it would not start. */
    bool start();
    QString error() const { return m_error; }
    int port() const { return m_port; }
    /** The CA certificate that vouches for the sink (unless untrusted). */
    QString caFile() const;
    QString folder() const { return m_dir.path(); }

    /** Messages written so far. */
    int count() const;
    /** Waits (events running) until at least n messages are written; false on time-out. */
    bool waitForCount(int n, int ms = 10000) const;
    /** Message i (from 1): raw bytes and its parser record. */
    QByteArray raw(int i) const;
    QJsonObject record(int i) const;
    /** The decoded value of a header of a record (first of that name, any case); "" when absent. */
    static QString Header(const QJsonObject& record, const QString& name);
    /** Every byte the sink wrote (messages and records), for "never holds" checks. */
    QByteArray everything() const;

private:
    Options m_opt;
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
    QString m_error;
};

} // namespace qv::test
