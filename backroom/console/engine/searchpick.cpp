/*
 * Maps a recipient view to a search key and runs that search through a late-bound component.
 * Creation, login and search follow in that order, and an early failure gives an empty string.
 */
#include "searchpick.h"
#include "components.h"

#include <memory>

namespace qv::console {

QString SearchKeyForView(const QString& view)
{
    if (view == QLatin1String("vwAssociados_Completos_Activos"))
        return QStringLiteral("ASSOCIADOS");
    if (view == QLatin1String("vwClientes_Completos"))
        return QStringLiteral("CONTABILIDADE_CLIENTES");
    if (view == QLatin1String("vwFornecedores_Completos"))
        return QStringLiteral("CONTABILIDADE_FORNECEDORES");
    return QStringLiteral("OUT01");
}

QString PickSearchStatement(const QString& user, const QString& scrambledPassword, const QString& key, qv::ComponentError* error)
{
    qv::ComponentError err;
    std::unique_ptr<QObject> finder(qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &err));
    // Copied before the null test, so the caller's error is overwritten on success as well as on
    // failure.
    if (error)
        *error = err;
    if (!finder)
        return QString();
    QVariantList login{user, scrambledPassword};
    QVariant ok;
    qv::CallByName(finder.get(), QStringLiteral("Login"), login, &ok);
    if (!ok.toBool())
        return QString();
    // Pick mode: no record class or table, an empty statement by reference, no caller, no desktop cell.
    QVariantList args{key, false, QVariant(), QVariant(), QString(), QVariant(), QVariant(), QVariant::fromValue<QObject*>(nullptr), 0, 0, 0};
    qv::CallByName(finder.get(), QStringLiteral("OpenSearch"), args);
    // Position 4 is the empty string placed in args above; the call writes the chosen statement
    // back into that element, so the order of the list matters.
    return args.value(4).toString();
}

} // namespace qv::console
