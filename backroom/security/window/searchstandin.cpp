/*
 * Answers search calls by passing them to a QvFinder.General component. Login must come first,
 * because it stores the user and password with which each later call signs in to a finder of its
 * own. A search comes back as a number, with 0 for no result.
 */
#include "searchstandin.h"
#include "components.h"
#include <memory>

namespace qv::security {

// Nothing is checked here; the values are only kept for the finder.
bool SearchServerStandIn::Login(const QString& User, const QString& Password)
{
    m_user = User;
    m_password = Password;
    return true;
}

QVariant SearchServerStandIn::Pesquisar(const QVariant& Key, const QVariant& Open, const QVariant&, const QVariant&, const QVariant&,
                                        const QVariant&, const QVariant&)
{
    // Each call creates its own finder, and the unique_ptr deletes it on return.
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General")));
    if (!finder)
        return 0;
    QVariantList login{m_user, m_password};
    qv::CallByName(finder.get(), QStringLiteral("Login"), login);
    // OpenSearch gets eleven positional arguments. Only Key and Open come from the caller; the
    // other five that Pesquisar accepts are ignored.
    QVariantList args{Key, Open.toBool(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                      QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
    QVariant picked;
    if (qv::CallByName(finder.get(), QStringLiteral("OpenSearch"), args, &picked))
        return 0;
    bool ok = false;
    const qint64 id = picked.toLongLong(&ok);
    // A pick of "17" gives 17, while an empty or non-numeric one gives 0, which
    // FrmUser::pickContact takes as nothing picked.
    return ok ? id : 0;
}

// Unlike Pesquisar, this passes on all seven arguments and returns the finder's result
// unconverted, or an invalid QVariant if there is none.
QVariant SearchServerStandIn::AppShow(const QVariant& Key, const QVariant& Open, const QVariant& Class, const QVariant& Table,
                                      const QVariant& StrWhere, const QVariant& HideMenus, const QVariant& Expandir)
{
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General")));
    if (!finder)
        return QVariant();
    QVariantList login{m_user, m_password};
    qv::CallByName(finder.get(), QStringLiteral("Login"), login);
    QVariantList args{Key, Open.toBool(), Class, Table, StrWhere, HideMenus.toBool(), Expandir.toBool()};
    QVariant result;
    qv::CallByName(finder.get(), QStringLiteral("AppShow"), args, &result);
    return result;
}

void RegisterSearchStandIn()
{
    // A factory already registered under this name is kept, so calling this again changes nothing.
    if (!qv::Components::RegisteredFactory(QStringLiteral("QvSearchServer.General")))
        qv::Components::RegisterClass(QStringLiteral("QvSearchServer.General"), [] { return new SearchServerStandIn; });
}

} // namespace qv::security
