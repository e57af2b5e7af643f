/*
 * Edits the description and code of one row in an attribute catalogue; the AttributeCatalogue
 * passed in supplies the table, key field, captions and list filler, so the same code serves
 * colours and sizes. The first show reads the row by its id into the two boxes. OK saves, refills
 * the console's list and closes, in that order, because the refill needs the id that the save
 * returns.
 */
#include "frmcores.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "faultlog.h"
#include "moddata.h"
#include "productcatalogues.h"
#include "qvvariant.h"
#include "tablerows.h"
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace qv::catalogs {

// m_kind is kept as a reference and not a copy, so the catalogue description must outlive the
// editor.
frmCores::frmCores(const AttributeCatalogue& kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    setObjectName(kind.form);
    setWindowTitle(kind.caption);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command3"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command4"));
    m_descrit = new QLineEdit(this);
    m_descrit->setObjectName(QStringLiteral("FXDescrit"));
    m_codigo = new QLineEdit(this);
    m_codigo->setObjectName(QStringLiteral("FXCodigo"));
    auto* g = new QGridLayout(this);
    AddField(g, 0, QStringLiteral("Tipo de %1:").arg(kind.label), m_descrit, 2);
    AddField(g, 1, QStringLiteral("Código de %1:").arg(kind.label), m_codigo, 2);
    g->addWidget(ok, 2, 1);
    g->addWidget(cancel, 2, 2);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, m_descrit);
    setTabOrder(m_descrit, m_codigo);
    connect(ok, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command4_Click(); });
    ok->setFocus();
}

void frmCores::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void frmCores::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    // There is no separate branch for a new entry: when no row has the id, the recordset is at its
    // end and the boxes stay empty.
    qv::db::RecordsetPtr rs = ReadRow(c, m_kind.table, m_kind.keyField, m_id);
    if (!rs) {
        TellOutcome(Outcome::Fail(c.LastErrorText()), m_kind.form, QStringLiteral("Form_Load"), m_kind.caption);
        return;
    }
    if (rs->EOF_())
        return;
    const auto text = [&rs](const char* f) {
        const QVariant v = rs->Value(QLatin1String(f));
        return qv::IsEmptyOrNull(v) ? QString() : modData::ValueText(v);
    };
    m_descrit->setText(text("descrit"));
    m_codigo->setText(text("code"));
}

void frmCores::Command3_Click()
{
    const Outcome o = SaveAttribute(Data::SqlServer(), m_kind, m_id, m_descrit->text(), m_codigo->text());
    if (!TellOutcome(o, m_kind.form, QStringLiteral("Command3_Click"), m_kind.caption))
        return;
    m_id = qint32(o.id);
    // The node follows the table name: tbProdutos_Cores gives t_cores and whatever else gives
    // t_tamanhos, so a third catalogue would need a case of its own. In the condition below the
    // refill stands first, so it runs even when the description is blank.
    const QString node = m_kind.table == QLatin1String("tbProdutos_Cores") ? QStringLiteral("t_cores") : QStringLiteral("t_tamanhos");
    // A Null description is not listed: the refill must not fail for it.
    if (!RefillConsole(m_main, node, m_kind.filler, 0, m_id) && !m_descrit->text().trimmed().isEmpty())
        qv::ReportErrorText(m_kind.form, QStringLiteral("Command3_Click"), QStringLiteral("O registo %1 não está na lista.").arg(m_id));
    // A row absent from the list is reported but does not hold the window open, since the save has
    // already succeeded.
    close();
}

} // namespace qv::catalogs
