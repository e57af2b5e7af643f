#include "importsql.h"
#include <QSqlError>

namespace qv::imports {

QSqlQuery* ImportSql::prepared(const QString& sql, const QVariantList& params)
{
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        std::optional<QSqlQuery> q = m_c.Prepare(sql);
        if (!q) {
            m_error = m_c.LastErrorText();
            return nullptr;
        }
        it = m_queries.insert(sql, std::move(*q));
    }
    QSqlQuery& q = it.value();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, m_c.BindValue(params.at(i)));
    if (!q.exec()) {
        const QSqlError e = q.lastError();
        const QString text = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText();
        m_error = QStringLiteral("Erro na base de dados: ") + text.trimmed();
        return nullptr;
    }
    return &q;
}

bool ImportSql::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery* q = prepared(sql, params);
    if (q)
        q->finish();
    return q != nullptr;
}

QSqlQuery* ImportSql::query(const QString& sql, const QVariantList& params) { return prepared(sql, params); }

bool ImportSql::scalar(const QString& sql, const QVariantList& params, QVariant* value)
{
    QSqlQuery* q = prepared(sql, params);
    if (!q)
        return false;
    *value = q->next() ? q->value(0) : QVariant();
    q->finish();
    return true;
}

qint64 ImportSql::insertReturning(const QString& sql, const QVariantList& params)
{
    QVariant v;
    if (!scalar(sql, params, &v))
        return 0;
    if (!v.isValid() || v.isNull()) {
        m_error = QStringLiteral("Erro na base de dados: a chave nova não foi devolvida.");
        return 0;
    }
    return v.toLongLong();
}

QString ImportSql::table(const QString& name) const
{
    // the name comes from an allow-list; PostgreSQL keeps unquoted names in small letters
    const QString n = m_c.backend() == qv::db::Backend::PostgreSQL ? name.toLower() : name;
    return QLatin1Char('"') + n + QLatin1Char('"');
}

} // namespace qv::imports
