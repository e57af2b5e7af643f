// The four contact views on both backends over one fixture: one row per contact even with two defaults, the
// columns the letters and lists read, and the same rows on SQLite and PostgreSQL.
#include "connection.h"
#include "testsupport.h"
#include "viewfixture.h"
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

// Prepares one test database per backend and checks the views against the fixture's rows.
// initTestCase has to run first, since it fills m_dbs, from which columns_data makes its rows and
// the tests take their connections. The columns test compares single values with texts worked out
// from the fixture, while sameOnBothBackends dumps whole views and compares the two lists. Both go
// through norm, so that differing driver types do not decide the result.
const QStringList Views{QStringLiteral("vwContactos_Empresariais_Completos"), QStringLiteral("vwClientes_Completos"),
                        QStringLiteral("vwFornecedores_Completos"), QStringLiteral("vwContactos_Completos_Full")};

/** A value as text comparable across backends. */
QString norm(const QVariant& v)
{
    // Null is tested before the type, because a null QVariant can still carry one: a null int
    // would otherwise print as 0 and pass for a real zero.
    if (!v.isValid() || v.isNull())
        return QStringLiteral("<null>");
    // Seconds are the finest unit kept, so a driver that also returns milliseconds compares equal.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        // Four fixed decimals give one text per amount: 1000.5 becomes 1000.5000, which the
        // capital row expects.
        return QString::number(v.toDouble(), 'f', 4);
    default:
        return v.toString();
    }
}

/** Every row of a view ordered by contacto_id, as "column=value" texts. */
QStringList dump(qv::db::Connection& c, const QString& view, QString* error)
{
    QStringList out;
    // The order is part of the comparison: without ORDER BY each backend may return the rows in
    // its own order. On failure error is set and the list is empty; on success error is left as it
    // was, so callers pass an empty string.
    auto rs = c.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY contacto_id").arg(view));
    if (!rs) {
        *error = c.LastErrorText();
        return out;
    }
    for (; !rs->EOF_(); rs->MoveNext()) {
        QStringList cols;
        // PostgreSQL folds unquoted names to lower case, so names are lowered for both backends.
        // Columns stay in view order, which is therefore compared too.
        for (int i = 0; i < rs->FieldCount(); ++i)
            cols << rs->FieldName(i).toLower() + QLatin1Char('=') + norm(rs->Value(i));
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TstContactViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& b : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            // A backend left out here has no entry in m_dbs, so columns gets no rows for it and
            // sameOnBothBackends skips.
            if (b == QLatin1String("postgres") && !qv::test::PostgresAvailable())
                continue;
            auto db = std::make_unique<qv::test::TestDatabase>(b);
            QVERIFY2(db->ok(), qPrintable(db->error()));
            const QString failed = fixture::Apply(db->connection());
            QVERIFY2(failed.isEmpty(), qPrintable(failed));
            m_dbs[b] = std::move(db);
        }
    }

    void columns_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        const QDate b30 = fixture::BirthTomorrow30();
        // The empty first entry lines the list up with QDate::month(), which runs from 1 to 12:
        // month 3 gives Março.
        const QStringList months{QString(), "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho",
                                 "Agosto", "Setembro", "Outubro", "Novembro", "Dezembro"};
        auto e = [](const char* column, int id) {
            return QStringLiteral("SELECT %1 FROM vwContactos_Empresariais_Completos WHERE contacto_id = %2")
                .arg(QLatin1String(column))
                .arg(id);
        };
        // Contact 101 turns 30 tomorrow and so is 29 today; 104 has its birthday today and is 40.
        // The count of 4 takes in 103, whose user_delete is 1, and would rise if the second
        // default address of 101 doubled its row.
        const struct {
            const char* name;
            QString sql;
            QString expected;
        } rows[] = {
            {"one row per contact", "SELECT COUNT(*) FROM vwContactos_Empresariais_Completos", "4"},
            {"first default address", e("morada", 101), "Rua A, 1"},
            {"catalogue code", e("cod_postal", 101), "1000-100"},
            {"catalogue locality", e("localidade", 101), "Lisboa"},
            {"country name", e("pais", 101), "Portugal"},
            {"typed pair code", e("cod_postal", 104), "6666-666"},
            {"typed pair locality", e("localidade", 104), "Monte"},
            {"no default address", e("morada", 102), "<null>"},
            {"first default number", e("telefone", 101), "210000001"},
            {"sending address is 1 only", e("email", 101), "ana@teste.pt"},
            {"title's form of address", e("titulo_mailling", 101), "Exma. Senhora Doutora"},
            {"unknown title", e("titulo_mailling", 104), "<null>"},
            {"kind", e("genero_descrit", 102), "Institucional"},
            {"sex", e("sexo", 101), "Feminino"},
            {"birthday day", e("dnascimento_dia", 101), QString::number(b30.day())},
            {"birthday month", e("dnascimento_mes", 101), QString::number(b30.month())},
            {"month name", e("dnascimento_mes_descrit", 101), months.at(b30.month())},
            {"age before the birthday", e("idade", 101), "29"},
            {"age on the birthday", e("idade", 104), "40"},
            {"no birth date", e("idade", 103), "<null>"},
            {"client number", e("cod_agente", 102), "102"},
            {"client type", e("tipo_cliente", 101), "Clientes de demonstração"},
            {"no source", e("no_cliente", 101), "<null>"},
            {"capital", e("capital", 102), "1000.5000"},
            {"clients", "SELECT COUNT(*) FROM vwClientes_Completos", "1"},
            {"cliente_no", "SELECT cliente_no FROM vwClientes_Completos WHERE contacto_id = 101", "101"},
            {"client address", "SELECT cod_postal FROM vwClientes_Completos WHERE contacto_id = 101", "1000-100"},
            {"suppliers", "SELECT nome_union FROM vwFornecedores_Completos", "Empresa Teste, Lda."},
            {"full", "SELECT localidade FROM vwContactos_Completos_Full WHERE contacto_id = 101", "Lisboa"},
        };
        // Crosses the 29 rows with each open backend, which makes 58 tests when both are there,
        // under names such as "sqlite: capital".
        for (const auto& [name, key] : m_dbs)
            for (const auto& r : rows)
                QTest::addRow("%s: %s", qPrintable(name), r.name) << name << r.sql << r.expected;
    }
    void columns()
    {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        auto& c = m_dbs.at(backend)->connection();
        auto rs = c.OpenRecordset(sql);
        QVERIFY2(rs, qPrintable(c.LastErrorText()));
        QVERIFY(!rs->EOF_());
        QCOMPARE(norm(rs->Value(0)), expected);
    }

    // Every column of every row, the same on both backends.
    void sameOnBothBackends_data()
    {
        QTest::addColumn<QString>("view");
        for (const QString& v : Views)
            QTest::newRow(qPrintable(v)) << v;
    }
    void sameOnBothBackends()
    {
        QFETCH(QString, view);
        if (!m_dbs.count(QStringLiteral("postgres")))
            QSKIP("PostgreSQL not available");
        QString e1, e2;
        const QStringList a = dump(m_dbs.at(QStringLiteral("sqlite"))->connection(), view, &e1);
        const QStringList b = dump(m_dbs.at(QStringLiteral("postgres"))->connection(), view, &e2);
        QVERIFY2(e1.isEmpty() && e2.isEmpty(), qPrintable(e1 + e2));
        // Two empty lists would compare equal, so an empty view has to fail before the comparison.
        QVERIFY(!a.isEmpty());
        QCOMPARE(a, b);
    }

private:
    // Keyed by backend name; std::map accepts the move-only unique_ptr as a value.
    std::map<QString, std::unique_ptr<qv::test::TestDatabase>> m_dbs;
};

QTEST_GUILESS_MAIN(TstContactViews)
#include "tst_contactviews.moc"
