#pragma once
/** @file "QvSearchServer.General", the older search server in our small form: Login keeps the pair and
 *  Pesquisar(key, open, ..., last) hands the key ("CCC01", the contacts) to QvFinder.General.OpenSearch in
 *  pick mode and returns the picked id, 0 when nothing was picked; AppShow lists a search's records. A class registered earlier under the
 *  name (a test double) is kept. */
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv::security {

class SearchServerStandIn : public QObject {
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

void RegisterSearchStandIn();

} // namespace qv::security
