/*
 * Edits one warehouse row through widgets found by column name: box() and check() register them in
 * maps, and Form_Load() and values() walk those maps. The first show loads the row, creating it
 * first when the id is 0. OK hands values() to SaveWarehouse and then closes; closeEvent() deletes
 * a row still marked new and reactivates the console. The password and the last synchronisation
 * date stand outside the maps because they are loaded and saved by rules of their own.
 */
#include "frmarmzem.h"
#include "dataenv.h"
#include "editorsupport.h"
#include "moddata.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include "warehouses.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::catalogs {

namespace {
const QString Module = QStringLiteral("frmArmzem");
const QString Caption = QStringLiteral("Armazém");
}

// Registering the box under its column is enough for Form_Load() to fill it and for values() to
// pick it up. The limit of 149 characters also holds for text set by code.
QLineEdit* frmArmzem::box(const char* name, const char* column)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(149);
    m_boxes.insert(QLatin1String(column), e);
    return e;
}

QCheckBox* frmArmzem::check(const char* name, const char* column, const QString& caption)
{
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(QLatin1String(name));
    m_checks.insert(QLatin1String(column), b);
    return b;
}

frmArmzem::frmArmzem(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmArmzem"));
    setWindowTitle(Caption);
    auto* top = new QGridLayout;
    QLineEdit* id = box("FXArmazem_ID", "armazem_id");
    id->setReadOnly(true);
    AddField(top, 0, QStringLiteral("I.D.:"), id);
    AddField(top, 1, QStringLiteral("Contribuinte:"), box("FXContribuinte", "contribuinte"));
    m_lastUpdate = new QLineEdit(this);
    m_lastUpdate->setObjectName(QStringLiteral("FXLast_Update"));
    m_lastUpdate->setAlignment(Qt::AlignRight);
    m_lastUpdate->installEventFilter(this);
    top->addWidget(new QLabel(QStringLiteral("Última Sincronização:")), 0, 2);
    top->addWidget(m_lastUpdate, 0, 3);
    AddField(top, 2, QStringLiteral("Descrição:"), box("FXDescrit", "descrit"), 3);

    auto* checks = new QVBoxLayout;
    checks->addWidget(check("FXCan_Modify_Produts", "can_modify_produts", QStringLiteral("Este armazém pode alterar as definições produtos.")));
    checks->addWidget(check("FXHas_Stocks", "has_stocks", QStringLiteral("Este armazém tem stocks de produtos.")));
    checks->addWidget(check("FXSQL_Gateway", "sql_gateway", QStringLiteral("Este armazém é o servidor geral (SQL Gateway).")));
    checks->addWidget(check("FXSincronize_Utilizadores", "sincronize_utilizadores",
                            QStringLiteral("Durante a sincronização de dados transferir a tabela de utilizadores.")));
    checks->addWidget(check("FXSincronize_Modos_Pagamento", "sincronize_modos_pagamento",
                            QStringLiteral("Durante a sincronização de dados transferir a tabela de modos de pagamento.")));

    auto* host = new QGroupBox(QStringLiteral("Host:"), this);
    auto* hostGrid = new QGridLayout(host);
    AddField(hostGrid, 0, QStringLiteral("Nome:"), box("FXHost", "host"));
    AddField(hostGrid, 1, QStringLiteral("Username:"), box("FXhost_Username", "host_username"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("FXhost_Password"));
    m_password->setMaxLength(149);
    m_password->setEchoMode(QLineEdit::Password);
    // textEdited fires for typing but not for setText() or clear(), so filling the form does not
    // count as a new password.
    connect(m_password, &QLineEdit::textEdited, this, [this] { m_passwordTyped = true; });
    AddField(hostGrid, 2, QStringLiteral("Password:"), m_password);
    AddField(hostGrid, 3, QStringLiteral("Database:"), box("FXhost_Database", "host_database"));
    auto* address = new QGroupBox(QStringLiteral("Morada:"), this);
    auto* addressGrid = new QGridLayout(address);
    AddField(addressGrid, 0, QStringLiteral("Descrição:"), box("FXNome", "nome"), 2);
    AddField(addressGrid, 1, QStringLiteral("Morada:"), box("FXMorada", "morada"), 2);
    AddField(addressGrid, 2, QStringLiteral("Cod. Postal:"), box("FXCod_Postal", "cod_postal"));
    addressGrid->addWidget(box("FXLocalidade", "localidade"), 2, 2);
    AddField(addressGrid, 3, QStringLiteral("Distrito:"), box("FXDistrito", "distrito"), 2);
    auto* frames = new QHBoxLayout;
    frames->addWidget(host);
    frames->addWidget(address);

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancel->setObjectName(QStringLiteral("Command2"));
    connect(ok, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel, &QPushButton::clicked, this, [this] { Command2_Click(); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(check("FXSave_Numbers", "save_numbers", QStringLiteral("Poupar numeração de documentos.")));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(checks);
    all->addLayout(frames);
    all->addLayout(buttons);

    // The tab order: the last-synchronisation box and "Poupar numeração" come after the buttons.
    const auto b = [this](const char* column) -> QWidget* { return m_boxes.value(QLatin1String(column)); };
    const auto k = [this](const char* column) -> QWidget* { return m_checks.value(QLatin1String(column)); };
    const QList<QWidget*> order{b("armazem_id"), b("contribuinte"), b("descrit"), k("can_modify_produts"), k("has_stocks"),
                                k("sql_gateway"), k("sincronize_utilizadores"), k("sincronize_modos_pagamento"), b("host"),
                                b("host_username"), m_password, b("host_database"), b("nome"), b("morada"), b("cod_postal"),
                                b("localidade"), b("distrito"), ok, cancel, m_lastUpdate, k("save_numbers")};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void frmArmzem::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_loaded) {
        // Set before the load, so a show event that arrives while Form_Load() has a message open
        // does not load, or create a row, a second time.
        m_loaded = true;
        Form_Load();
    }
}

void frmArmzem::Form_Load()
{
    qv::db::Connection& c = Data::SqlServer();
    // With id 0 the row is created now, so the rest of the load and the save have a real id to
    // work on. If that fails, m_id stays 0 and closeEvent() has nothing to delete.
    if (m_id == 0) {
        const Outcome o = CreateWarehouse(c);
        if (!o.done()) {
            TellOutcome(o, Module, QStringLiteral("Form_Load"), Caption);
            return; // opens without a row of its own
        }
        m_id = qint32(o.id);
    }
    QString error;
    const std::optional<QVariantHash> row = LoadWarehouse(c, m_id, &error);
    if (!error.isEmpty())
        TellOutcome(Outcome::Fail(error), Module, QStringLiteral("Form_Load"), Caption);
    // A read error has been told above; a missing row without an error text ends here silently and
    // leaves the fields blank.
    if (!row)
        return;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QVariant v = row->value(it.key());
        it.value()->setText(qv::IsEmptyOrNull(v) ? QString() : modData::ValueText(v));
    }
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it) {
        const QVariant v = row->value(it.key());
        it.value()->setChecked(qv::IsNonZero(v));
    }
    const QVariant last = row->value(QStringLiteral("last_update"));
    if (qv::IsEmptyOrNull(last)) {
        m_lastUpdate->clear();
    } else {
        const QDateTime d = qv::ToDate(last);
        // A value at exactly midnight is shown as a day alone, while one at half past two in the
        // afternoon also gets 14:30:00. In this VB style of format nn is the minutes, since mm is
        // the month.
        m_lastUpdate->setText(qv::Format(d, d.time() == QTime(0, 0) ? QStringLiteral("dd-mm-yyyy") : QStringLiteral("dd-mm-yyyy hh:nn:ss")));
    }
    const QVariant password = row->value(QStringLiteral("host_password"));
    m_password->clear();
    // The placeholder tells that a password is stored without putting it in the box.
    m_password->setPlaceholderText(qv::IsEmptyOrNull(password) ? QString() : QStringLiteral("(guardada)"));
    m_passwordTyped = false;
    const QVariant stocks = row->value(QStringLiteral("has_stocks"));
    // Remembers the setting as stored, because SaveWarehouse takes it beside the new value and the
    // check box no longer shows it once clicked.
    m_hadStocks = qv::IsNonZero(stocks);
}

// Builds the column to value map for the save. Emptied boxes become Null rather than an empty
// string, and the id is left out because SaveWarehouse takes it as an argument of its own.
QVariantHash frmArmzem::values() const
{
    QVariantHash v;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (it.key() == QLatin1String("armazem_id"))
            continue;
        const QString text = it.value()->text();
        // The host alone is trimmed, so " srv " goes out as "srv" and a box of blanks as Null; the
        // other texts keep their spaces.
        if (it.key() == QLatin1String("host"))
            v.insert(it.key(), text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed()));
        else
            v.insert(it.key(), text.isEmpty() ? QVariant() : QVariant(text));
    }
    for (auto it = m_checks.cbegin(); it != m_checks.cend(); ++it)
        v.insert(it.key(), it.value()->isChecked() ? 1 : 0);
    const QString last = m_lastUpdate->text();
    // The tests run left to right, so ToDate() is reached only for text that IsDate() accepts.
    // Blank text, text that is no date and the NoDate value all become Null.
    v.insert(QStringLiteral("last_update"),
             last.trimmed().isEmpty() || !qv::IsDate(last) || qv::IsNoDate(qv::ToDate(last)) ? QVariant() : QVariant(qv::ToDate(last)));
    // The key is present only after typing: an untouched box leaves the column out of the map,
    // while one typed in and emptied again sends Null.
    if (m_passwordTyped)
        v.insert(QStringLiteral("host_password"), m_password->text().isEmpty() ? QVariant() : QVariant(m_password->text()));
    return v;
}

void frmArmzem::Command1_Click()
{
    // The flag swallows one click and is then reset, so a later click goes through unless the date
    // box is left with a bad date again.
    if (m_blockClick) {
        m_blockClick = false; // the focus was held in the last-synchronisation box
        return;
    }
    if (m_boxes.value(QStringLiteral("descrit"))->text().isEmpty()) {
        qv::MsgBox(QStringLiteral("Tem de indicar uma descrição para o armazém."), qv::Mb::Information, Caption);
        return;
    }
    // The callback below holds copies, a weak pointer and the id, instead of the editor itself; if
    // the console is gone, RefillConsole() counts as done.
    const QPointer<QObject> console = m_parent;
    const qint32 id = m_id;
    const Outcome o = SaveWarehouse(Data::SqlServer(), m_id, values(), m_hadStocks, [console, id] {
        return RefillConsole(console, QStringLiteral("t_armazens"), QStringLiteral("Fill_Armazens"), 0, id);
    });
    if (!TellOutcome(o, Module, QStringLiteral("Command1_Click"), Caption))
        return;
    // Must come before close(): with the flag still set, closeEvent() would delete the row just
    // saved.
    m_isNew = false;
    close();
}

void frmArmzem::closeEvent(QCloseEvent* e)
{
    if (m_isNew && m_id != 0) {
        const Outcome o = DeleteWarehouseRow(Data::SqlServer(), m_id);
        TellOutcome(o, Module, QStringLiteral("Form_Unload"), Caption);
        // A successful delete clears the flag, so another close does not delete again; after a
        // failure it stays set and the next close retries. The window closes in both cases.
        m_isNew = !o.done();
    }
    ReactivateConsole(m_parent, this);
    e->accept();
}

bool frmArmzem::lastUpdateValid() const
{
    return qv::IsDate(m_lastUpdate->text());
}

bool frmArmzem::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_lastUpdate && e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Leaving for another control of the editor; not a window switch, a pop-up or the close box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible()) {
            // Assigned at each such exit, so a corrected date also lifts an earlier block.
            m_blockClick = !lastUpdateValid();
            if (m_blockClick) {
                qv::MsgBox(QStringLiteral("Tem de indicar uma data válida."), qv::Mb::Information, Caption);
                // The focus is still moving while this event is handled, so taking it back waits
                // for the event loop. The box is the timer's context object, which drops the call
                // if the box is destroyed first.
                QTimer::singleShot(0, m_lastUpdate, [box = m_lastUpdate] { box->setFocus(); });
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace qv::catalogs
