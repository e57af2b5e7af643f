#pragma once
/** @file The outside components this installation has in a form of its own:
 *  - NotifyPopup ("QvNotify.General"): a notice in the bottom-right corner of the screen; a click calls the
 *    owner's RetornoQVNotify(0, code) by name and closes it; it closes on its own after some seconds.
 *  - RecordViewer: the record a caller hands over (its record set's current row), read only, field by field;
 *    when its window closes it calls the caller back (RemoteActivate for the desktop, else RemoteKey). A new
 *    record cannot be made in it: NovoRegisto and ObjectNew tell the user, as AbsentComponent does.
 *  - SearchServer ("QvSearchServer.General", the older pick server): Pesquisar hands the search key to
 *    QvFinder.General.OpenSearch in pick mode and answers the picked id (0 for none); AppShow lists a search.
 *  - UpgradeChecker ("QvUpgrade.General"): nothing is downloaded or installed on this platform; a check always
 *    answers that there is no new version, and Install says it is not available. */
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace qv::outside {

class NotifyPopup : public QFrame {
    Q_OBJECT
public:
    explicit NotifyPopup(QWidget* parent = nullptr);
    /** Shows the notice and returns at once. Number and Flag are not used. */
    Q_INVOKABLE void ShowNotify(const QVariant& Number, const QVariant& Title, const QVariant& Text, const QVariant& Owner,
                                const QVariant& Code, const QVariant& Flag = QVariant());
    /** The same call under the launcher's name for it. */
    Q_INVOKABLE void Show(const QVariant& Number, const QVariant& Title, const QVariant& Text, const QVariant& Owner,
                          const QVariant& Code, const QVariant& Flag = QVariant());
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QString code() const { return m_code; }
    /** What a click does (tests call it directly). */
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_title, m_text, m_code;
    QPointer<QObject> m_owner;
};

class RecordViewer : public QObject {
    Q_OBJECT
public:
    /** caption heads the window; flag goes with the key to the caller's RemoteKey (0: the key alone); name is
     *  the component named when a new record is asked for. A viewer that owns itself goes when its window
     *  closes (its callers only hold a weak reference); any other lives as long as its holder keeps it. */
    RecordViewer(const QString& caption, int flag, const QString& name, bool ownsItself, QObject* parent = nullptr);
    ~RecordViewer() override;

    Q_INVOKABLE bool Login(const QVariant& User = QVariant(), const QVariant& Password = QVariant());
    Q_INVOKABLE void Registo(const QVariant& Rs, const QVariant& Key, const QVariant& Table = QVariant(),
                             const QVariant& Where = QVariant(), const QVariant& Caller = QVariant());
    Q_INVOKABLE void ObjectOpen(const QVariant& Rs, const QVariant& Key, const QVariant& Table, const QVariant& Where,
                                const QVariant& Caller, const QVariant& Index = QVariant(), const QVariant& Instance = QVariant(),
                                const QVariant& ListId = QVariant());
    Q_INVOKABLE void NovoRegisto(const QVariant& Table = QVariant(), const QVariant& Key = QVariant(),
                                 const QVariant& Contact = QVariant(), const QVariant& Caller = QVariant());
    Q_INVOKABLE void ObjectNew(const QVariant& Table = QVariant(), const QVariant& Key = QVariant(), const QVariant& Contact = QVariant(),
                               const QVariant& Caller = QVariant(), const QVariant& Index = QVariant(),
                               const QVariant& Instance = QVariant(), const QVariant& ListId = QVariant());

    QWidget* window() const { return m_window; }
    QString key() const { return m_key; }
    /** The value shown for a field of the record ("" when the record has no such field). */
    QString value(const QString& field) const;

private:
    void open(const QVariant& rs, const QVariant& key, const QVariant& caller);
    void closed();

    QString m_caption, m_name;
    int m_flag = 0;
    bool m_ownsItself = false;
    QString m_key;
    QStringList m_fields, m_values;
    QPointer<QObject> m_caller;
    qint32 m_index = 0, m_instance = 0, m_listId = 0;
    QPointer<QWidget> m_window;
};

class SearchServer : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE bool Login(const QString& User, const QString& Password);
    Q_INVOKABLE QVariant Pesquisar(const QVariant& Key, const QVariant& Open, const QVariant& A = QVariant(),
                                   const QVariant& B = QVariant(), const QVariant& C = QVariant(), const QVariant& D = QVariant(),
                                   const QVariant& Last = QVariant());
    /** The list call: hands its seven arguments to QvFinder.General.AppShow after the kept login. */
    Q_INVOKABLE QVariant AppShow(const QVariant& Key, const QVariant& Open, const QVariant& Class, const QVariant& Table,
                                 const QVariant& StrWhere, const QVariant& HideMenus, const QVariant& Expandir);

private:
    QString m_user, m_password;
};

class UpgradeChecker : public QObject {
    Q_OBJECT
public:
    /** Answers on callback (NotNovaVersao_Alert) once the caller's event loop runs again. */
    Q_INVOKABLE void Check(QObject* callback, int version);
    /** Installing upgrades is not available here: says so. */
    Q_INVOKABLE void Install(int version);
    /** The last version a check received (process-wide; for the launcher's own diagnostics). */
    static int LastCheckedVersion();
};

} // namespace qv::outside
