#include "importsql.h"

namespace qv::imports {

bool ImportRows::next()
{
    if (m_started)
        m_rs->MoveNext();
    else if (m_rs->RecordCount() > 0)
        m_rs->MoveFirst();
    m_started = true;
    return !m_rs->AtEnd();
}

bool ImportSql::exec(const QString& sql, const QVariantList& params)
{
    if (m_c.Execute(sql, params) >= 0)
        return true;
    m_error = m_c.LastErrorText();
    return false;
}

std::unique_ptr<ImportRows> ImportSql::query(const QString& sql, const QVariantList& params)
{
    qv::db::RecordsetPtr rs = m_c.OpenRecordset(sql, params);
    if (!rs) {
        m_error = m_c.LastErrorText();
        return nullptr;
    }
    return std::make_unique<ImportRows>(std::move(rs));
}

bool ImportSql::scalar(const QString& sql, const QVariantList& params, QVariant* value)
{
    bool ok = false;
    *value = m_c.Scalar(sql, params, &ok);
    if (!ok)
        m_error = m_c.LastErrorText();
    return ok;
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
