#pragma once
/** @file QvFinder.General: the search library's public class. Callers log in, then open searches by key,
 *  in open-record mode or in pick mode (the call waits for the window and hands back the picked key and
 *  the window's last list statement and table). Late binding through the Q_INVOKABLE members; early
 *  binding through qv::IFinderGeneral. */
#include "ifindergeneral.h"
#include "modlogin.h"
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::finder {

class ISearchWindow;

/** A search to open, as a caller gives it: an argument left out is an Empty QVariant. */
struct SearchRequest {
    QVariant key;       ///< the search's key (its registry entry)
    QVariant open;      ///< True opens the row a double-click picks; False (or left out on a new window) picks
    QVariant className; ///< the record class that opens a row
    QVariant table, where; ///< the table and restriction the list starts from
    QVariant hideMenus, expand;
    QObject* caller = nullptr; ///< called back when a row opens; its window owns the search window
    qint32 currentIndex = 0, currentObject = 0, lastRelatedId = 0; ///< the caller's desktop cell
};

/** What a search answers. In pick mode, once the window was waited for: the picked key (Empty when none) and
 *  the window's last list statement and table. */
struct SearchResult {
    bool waited = false;
    QVariant picked;
    QVariant table, where;
};

class General : public QObject, public qv::IFinderGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::IFinderGeneral)
public:
    explicit General(QObject* parent = nullptr);
    ~General() override;

    Q_INVOKABLE QVariant AppShow(QVariant& RegistryEntry, QVariant& overRegisto, QVariant& oClass, QVariant& oTable,
                                 QVariant& oStrWhere, QVariant& oHideMenus, QVariant& oExpandir) override;
    Q_INVOKABLE QVariant GetRecordset(QVariant& RegistryEntry, QVariant& oTable, QVariant& oStrWhere,
                                      QVariant& oHideMenus, QVariant& oExpandir) override;
    Q_INVOKABLE QVariant AppLoad(QString& RegistryEntry, qint32& overRegisto, QString& oClass, QString& oTable,
                                 QString& oStrWhere, qint32& oHideMenus, bool& oExpandir) override;
    Q_INVOKABLE bool Login(const QString& extUser = QString(), const QString& extPassword = QString()) override;
    Q_INVOKABLE void ShutDown() override;
    Q_INVOKABLE QVariant OpenSearch(QVariant& RegistryEntry, QVariant& overRegisto, QVariant& oClass,
                                    QVariant& oTable, QVariant& oStrWhere, QVariant& oHideMenus,
                                    QVariant& oExpandir, QObject* Caller = nullptr, qint32 clCurrentIndex = 0,
                                    qint32 clCurrentObject = 0, qint32 clLast_Related_ID = 0) override;

    /** Opens a search; in pick mode waits for the window. Nothing before a Login or without the search settings. */
    SearchResult Search(const SearchRequest& request);

    /** The instance's window (nullptr before the first call that needs one). */
    ISearchWindow* searchWindow() const { return m_window; }

private:
    bool readCache(const QString& keyPath, bool overwrite);
    modLogin::LoginValues loginValues() const;
    bool trialConnection();
    bool credentialsChecked() const;
    void openLibraryConnections();
    ISearchWindow* window();
    SearchResult waitForPick(ISearchWindow* w, bool wantRecordset);

    bool m_loggedIn = false;
    QString m_checkedUser, m_checkedPassword; ///< the credentials a trial proved on this instance
    QString m_securityInfo, m_user, m_password, m_catalog, m_server;
    ISearchWindow* m_window = nullptr;
};

/** Restores a search key's registry-era defaults from "<program>/Registry/<key>.reg": the export must exist
 *  before anything is deleted, the key is letters, digits and "_" only, and the import runs from a copy in
 *  a temporary folder. Sets "Status" to "0" on success. */
bool ReporValoresIniciais(const QString& entry);

} // namespace qv::finder
