// Our own task counter editors, registered under the editors' class identities.
#include "taskeditors.h"
#include "datebox.h"
#include "components.h"
#include "connection.h"
#include "currency.h"
#include "parentlocks.h"
#include "prompter.h"
#include "qvvariant.h"
#include "values.h"
#include "vbruntime.h"
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace qv::outside {

namespace {

using ConnectionPtr = std::shared_ptr<qv::db::Connection>;

// One slot for the whole process, shared by all editors here. RegisterTaskCounterEditors fills it
// and openConnection() reads it at each Login.
EditorConnection& opener()
{
    static EditorConnection open;
    return open;
}

/** The connection an editor opens at its Login. */
ConnectionPtr openConnection()
{
    // The caller gets a connection object in every case, even when no opener is set; whether it is
    // usable is told by its State(), which Login checks.
    auto c = std::make_shared<qv::db::Connection>();
    if (opener())
        opener()(*c);
    return c;
}

/** A value as a list shows it: nothing for Null, dates day first. */
QString cell(const QVariant& v)
{
    if (qv::IsEmptyOrNull(v))
        return QString();
    // Midnight is taken as "no time given": 5 March 2024 00:00 shows as "05-03-2024", and 09:15
    // that day as "05-03-2024 09:15:00".
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time() == QTime(0, 0) ? QStringLiteral("dd-MM-yyyy") : QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    return qv::Format(v).trimmed();
}

/** Calls the caller's RemoteKey; errors are the caller's business. */
void callBack(QObject* caller, qint32 id, qint32 flag)
{
    // No caller is a normal case: the wizard passes none, and a caller held by a weak pointer may
    // have been destroyed while the window was open.
    if (!caller)
        return;
    QVariantList args{id, flag};
    qv::CallByName(caller, QStringLiteral("RemoteKey"), args);
}

QDialogButtonBox* buttons(QDialog* d, const QString& ok)
{
    auto* box = new QDialogButtonBox(d);
    QPushButton* accept = box->addButton(ok, QDialogButtonBox::AcceptRole);
    accept->setObjectName(QStringLiteral("Command1"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command2"));
    // accept() is virtual, so this connection reaches a subclass's override. EntryForm relies on
    // that to save first and to stay open when saving fails.
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}

QTreeWidget* pickList(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setMinimumSize(560, 260);
    return list;
}

/** A modal choice of one row of a query: its first column is the id returned, the others are shown. */
qint32 choose(const ConnectionPtr& c, const char* name, const QString& title, const QStringList& headers, const QString& sql)
{
    // Runs its own event loop until the user decides, and returns 0 both for Cancel and for OK
    // without a current row, so callers treat 0 as nothing chosen. The query needs the id first
    // and then one column per header, in header order.
    QDialog d;
    d.setObjectName(QString::fromLatin1(name));
    d.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&d);
    QTreeWidget* list = pickList(&d, "FXLista", headers);
    layout->addWidget(list);
    layout->addWidget(buttons(&d, QStringLiteral("OK")));
    if (qv::db::RecordsetPtr rs = c->OpenRecordset(sql)) {
        for (; !rs->EOF_(); rs->MoveNext()) {
            QStringList cells;
            // Starts at 1 to leave the id out of the visible cells. A query with five columns
            // therefore needs four headers.
            for (int i = 1; i < rs->FieldCount(); ++i)
                cells << cell(rs->Value(i));
            auto* item = new QTreeWidgetItem(list, cells);
            // The id travels with the row as hidden data on column 0, where the return below picks
            // it up.
            item->setData(0, Qt::UserRole, rs->Value(0));
        }
    }
    QObject::connect(list, &QTreeWidget::itemDoubleClicked, &d, &QDialog::accept);
    if (d.exec() != QDialog::Accepted || !list->currentItem())
        return 0;
    return list->currentItem()->data(0, Qt::UserRole).toInt();
}

/** A record's columns and values, read-only; closing reports back to the caller. */
class RecordView : public QDialog {
public:
    // Copies the row's names and values into the list while constructing, so the record set is not
    // needed afterwards. A null or finished record set gives an empty list, and closing still
    // reports to the caller.
    RecordView(const QString& title, const qv::db::RecordsetPtr& rs, QObject* caller, qint32 id, qint32 flag)
        : m_caller(caller), m_id(id), m_flag(flag)
    {
        setObjectName(QStringLiteral("frmRegisto"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
        auto* layout = new QVBoxLayout(this);
        QTreeWidget* fields = pickList(this, "FXCampos", {QStringLiteral("Campo"), QStringLiteral("Valor")});
        if (rs && !rs->EOF_())
            for (int i = 0; i < rs->FieldCount(); ++i)
                new QTreeWidgetItem(fields, {rs->FieldName(i), cell(rs->Value(i))});
        layout->addWidget(fields);
        auto* close = new QPushButton(QStringLiteral("Fechar"), this);
        close->setObjectName(QStringLiteral("Command1"));
        connect(close, &QPushButton::clicked, this, &QDialog::close);
        layout->addWidget(close);
    }
    // Reporting from the destructor covers every way the window can go, since WA_DeleteOnClose
    // turns a close into a deletion. The caller is told even though nothing can be changed here.
    ~RecordView() override { callBack(m_caller, m_id, m_flag); }

private:
    QPointer<QObject> m_caller;
    qint32 m_id, m_flag;
};

void showRecord(const QString& title, const QVariant& tRs, QObject* caller, qint32 id, qint32 flag)
{
    // The view has no parent and deletes itself on closing, so nobody keeps the pointer. It is not
    // modal: this returns at once and the callback comes later. A variant without a record set
    // yields a null pointer, which the view accepts.
    auto* view = new RecordView(title, tRs.value<qv::db::RecordsetPtr>(), caller, id, flag);
    view->show();
}

/** A new time entry or expense of a task for a lawyer. */
class EntryForm : public QDialog {
public:
    // NovoLancamento fills this by position, so the order of the members must stay contact,
    // dossier, task, lawyer; all four are plain integers and the compiler would not notice a swap.
    struct Target {
        qint32 contacto = 0, processo = 0, tarefa = 0, lawyer = 0;
    };
    // Holds a share of the editor's connection, so the form can still save if the editor is
    // released, or logs in again, while it is open.
    EntryForm(ConnectionPtr c, const Target& t, QObject* caller) : m_c(std::move(c)), m_t(t), m_caller(caller)
    {
        setObjectName(QStringLiteral("frmLancamento"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("Registar Lançamento/Despesa"));
        auto* form = new QFormLayout(this);
        FXPreco_ID = new QComboBox(this);
        FXPreco_ID->setObjectName(QStringLiteral("FXPreco_ID"));
        // Kinds with the highest counter come first, then by description. The text is what the
        // user sees; the item data carries the preco_id that save() reads back.
        if (qv::db::RecordsetPtr rs = m_c->OpenRecordset(QStringLiteral(
                "SELECT preco_id, descrit FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos ORDER BY counter DESC, descrit")))
            for (; !rs->EOF_(); rs->MoveNext())
                FXPreco_ID->addItem(cell(rs->Value(1)), rs->Value(0));
        FXData = qv::NewDateTimeBox(this);
        FXData->setObjectName(QStringLiteral("FXData"));
        FXData->setDisplayFormat(QStringLiteral("dd-MM-yyyy HH:mm"));
        FXData->setDateTime(QDateTime::currentDateTime());
        FXUnidades = new QSpinBox(this);
        FXUnidades->setObjectName(QStringLiteral("FXUnidades"));
        // The minimum of 1 keeps entries with zero or negative units from being entered.
        FXUnidades->setRange(1, 100000);
        form->addRow(QStringLiteral("Despesa:"), FXPreco_ID);
        form->addRow(QStringLiteral("Data:"), FXData);
        form->addRow(QStringLiteral("Unidades:"), FXUnidades);
        form->addRow(buttons(this, QStringLiteral("Gravar")));
    }
    // Closes only after a successful save; on failure the form stays open with the user's input
    // intact. The caller hears of the new id after the commit, so it can read the stored row.
    // Cancelling calls nobody, unlike closing a RecordView.
    void accept() override
    {
        const qint32 entry = save();
        if (entry == 0)
            return;
        callBack(m_caller, entry, kFlagEntry);
        QDialog::accept();
    }
    QComboBox* FXPreco_ID;
    QDateTimeEdit* FXData;
    QSpinBox* FXUnidades;

private:
    // Writes the entry and returns its new id, or 0 after telling the user why not. The amount
    // stored is the price per unit, not a total: 30 units at a price of 2 are stored as 30 and 2.
    qint32 save()
    {
        qv::db::Connection& c = *m_c;
        // An empty combo box has no current data, which becomes 0 here; the lookup below then has
        // to find a row or the user is asked to choose a kind.
        const qint32 preco = FXPreco_ID->currentData().toInt();
        qv::db::RecordsetPtr kind = c.OpenRecordset(
            QStringLiteral("SELECT base_id, preco, counter FROM tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos WHERE preco_id = ?"), {preco});
        if (!kind || kind->EOF_()) {
            qv::MsgBox(QStringLiteral("Escolha o tipo de despesa."), qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
            return 0;
        }
        // Timed entries carry the lawyer's price per minute; expenses the price of their kind.
        QVariant price = kind->Value(1);
        // A non-zero counter marks a timed kind. With counter 0 and a price of 15 the entry gets
        // 15; with counter 1 the 15 is ignored and the lawyer's own price is read instead.
        if (qv::IsNonZero(kind->Value(2)))
            price = c.Scalar(QStringLiteral("SELECT preco FROM tbAdvogados WHERE contacto_id = ?"), {m_t.lawyer});
        const qv::Currency amount = qv::MoneyOrZero(price);
        const qint32 trabalho = c.Scalar(QStringLiteral("SELECT trabalho_id FROM tbProcessos_Trabalhos_Tarefas WHERE tarefa_id = ?"),
                                         {m_t.tarefa}).toInt();
        const QDateTime when = FXData->dateTime();
        // Opened before the parent rows are checked, so that check, the insert and the reading of
        // the new id belong to one transaction.
        qv::db::Transaction tx(c);
        // the signed-in user books as the lawyer, with or without a lawyer's row (his price is then none)
        const bool kept = qv::db::ParentLocks::Keep(c, {{QStringLiteral("tbAdvogados"), QStringLiteral("contacto_id"), m_t.lawyer, true},
                                                       {QStringLiteral("tbProcessos_Trabalhos_Tarefas_Lancamentos_Precos"), QStringLiteral("preco_id"), preco}});
        // When Keep refuses, n becomes -1 and the insert is not run, so the n == 1 test below
        // sends it down the same path as a failed insert. The one moment in "when" fills start,
        // end and in-progress time, so the quantity lies in the units alone.
        const qint64 n = !kept ? -1 : c.Execute(
            QStringLiteral("INSERT INTO tbProcessos_Trabalhos_Tarefas_Lancamentos (tarefa_id, trabalho_id, processo_id, contacto_id, data, "
                           "data_fim, advogado_id, base_id, unidades, preco_id, preco, inprogress, closed, inprogress_time) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?)"),
            {m_t.tarefa, trabalho, m_t.processo, m_t.contacto, when, when, m_t.lawyer, kind->Value(0), FXUnidades->value(), preco,
             QVariant::fromValue(amount), when});
        // The identity has to be read on this connection straight after the insert, before another
        // statement can replace it.
        const qint32 id = n == 1 ? c.LastIdentity().toInt() : 0;
        // The commit is tried only when there is an id, and the id is handed out only when the
        // commit succeeded.
        if (id == 0 || !tx.commit()) {
            qv::MsgBox(QStringLiteral("Não foi possível gravar o lançamento: ") + c.LastErrorText(), qv::Mb::OkOnly | qv::Mb::Critical,
                       windowTitle());
            return 0;
        }
        return id;
    }
    ConnectionPtr m_c;
    Target m_t;
    QPointer<QObject> m_caller;
};

/** Login of every editor: its own connection as the profile's application login. */
class EditorBase : public QObject {
    Q_OBJECT
public:
    // Has to come before any call that uses the database. Each login makes a new connection, while
    // forms already open keep the one they were given. The user name is kept because the wizard
    // later looks up the lawyer with it.
    Q_INVOKABLE bool Login(QString& User, QString& Password)
    {
        Q_UNUSED(Password);
        m_user = User;
        m_c = openConnection();
        return m_c->State() == 1;
    }

protected:
    // Starts as an unopened connection rather than null, so a method called before Login still has
    // an object to work on.
    ConnectionPtr m_c = std::make_shared<qv::db::Connection>();
    QString m_user;
};

/** An editor whose ObjectOpen shows the record; closing reports back with the flag (and the key when the
 *  record is a task or a time entry). */
class RecordEditor : public EditorBase {
    Q_OBJECT
public:
    // With keyBack set, key 42 comes back as RemoteKey(42, flag); without it the caller gets
    // RemoteKey(0, flag).
    RecordEditor(const QString& title, qint32 flag, bool keyBack) : m_title(title), m_flag(flag), m_keyBack(keyBack) {}
    // Works from the record set handed in and does not touch the editor's connection. Of the other
    // arguments only the key is used, and only when it is to be reported back.
    Q_INVOKABLE void ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
    {
        Q_UNUSED(Tabela); Q_UNUSED(StrWhere); Q_UNUSED(clCurrentIndex); Q_UNUSED(clCurrentObject); Q_UNUSED(clLast_Related_ID);
        showRecord(m_title, tRs, Caller, m_keyBack ? PKey.toInt() : 0, m_flag);
    }

private:
    QString m_title;
    qint32 m_flag;
    bool m_keyBack;
};

// Adds the creation of entries to the viewing of them. Both report with kFlagEntry: the view when
// it closes, the form only after saving.
class TimeEntryEditor : public RecordEditor {
    Q_OBJECT
public:
    TimeEntryEditor() : RecordEditor(QStringLiteral("Lançamento"), kFlagEntry, true) {}
    // Returns as soon as the form is shown. The ids are copied into the form's target, so the
    // caller's variables may change or go afterwards.
    Q_INVOKABLE void NovoLancamento(qint32& Contacto_ID, qint32& Processo_ID, qint32& Tarefa_ID, qint32& Advogado_ID, QObject* Caller)
    {
        (new EntryForm(m_c, {Contacto_ID, Processo_ID, Tarefa_ID, Advogado_ID}, Caller))->show();
    }
};

class NewEntryWizard : public EditorBase {
    Q_OBJECT
public:
    // Only returns the chosen trabalho_id, or 0; nothing is written here. The left joins keep
    // works that lack a dossier, client or lawyer in the list, with blank cells in those columns.
    Q_INVOKABLE qint32 AtribuirTrabalho()
    {
        return choose(m_c, "frmTrabalhos", QStringLiteral("Atribuir novo Trabalho"),
                      {QStringLiteral("Dossier"), QStringLiteral("Cliente"), QStringLiteral("Trabalho"), QStringLiteral("Advogado")},
                      QStringLiteral("SELECT w.trabalho_id, p.processo_no_completo, c.nome_union, w.descrit, a.nome_union "
                                     "FROM tbProcessos_Trabalhos w LEFT JOIN tbProcessos p ON p.processo_id = w.Processo_ID "
                                     "LEFT JOIN tbContactos c ON c.contacto_id = p.Contacto_ID "
                                     "LEFT JOIN tbContactos a ON a.contacto_id = w.advogado_id "
                                     "ORDER BY p.processo_no_completo, w.descrit"));
    }
    // Two steps: a modal choice among tasks that are not closed, then the entry form for the
    // chosen one. The form gets no caller, so a saved entry is not reported to anyone.
    Q_INVOKABLE void AssistenteLancamento()
    {
        const qint32 tarefa = choose(m_c, "frmAssistente", QStringLiteral("Assistente de Novo Lançamento"),
                                     {QStringLiteral("Dossier"), QStringLiteral("Trabalho"), QStringLiteral("Tarefa")},
                                     QStringLiteral("SELECT tarefa_id, processo_no_completo, trabalho, descrit FROM vwProcessos_Trabalhos_Tarefas "
                                                    "WHERE closed = 0 ORDER BY processo_no_completo, trabalho, descrit"));
        if (tarefa == 0)
            return;
        EntryForm::Target t;
        t.tarefa = tarefa;
        // The choice returns just the task id, so its dossier and contact are read again here. If
        // no row comes back, both stay at their default of 0.
        if (qv::db::RecordsetPtr rs = m_c->OpenRecordset(
                QStringLiteral("SELECT processo_id, contacto_id FROM vwProcessos_Trabalhos_Tarefas WHERE tarefa_id = ?"), {tarefa});
            rs && !rs->EOF_()) {
            t.processo = rs->Value(0).toInt();
            t.contacto = rs->Value(1).toInt();
        }
        // Books for the signed-in user: the name given at Login is matched with tbUsers.descrit.
        // Without a match the lawyer id is 0.
        t.lawyer = m_c->Scalar(QStringLiteral("SELECT contacto_id FROM tbUsers WHERE descrit = ?"), {m_user}).toInt();
        (new EntryForm(m_c, t, nullptr))->show();
    }
};

class TaskEditor : public RecordEditor {
    Q_OBJECT
public:
    TaskEditor() : RecordEditor(QStringLiteral("Tarefa"), kFlagTask, true) {}
};

class DossierEditor : public RecordEditor {
    Q_OBJECT
public:
    DossierEditor() : RecordEditor(QStringLiteral("Dossier"), kFlagTask, false) {}
    Q_INVOKABLE void ObjectNew() {}
    // The same read-only view under another title. It reports 0 in place of the key, as ObjectOpen
    // does for this editor.
    Q_INVOKABLE void AbrirArquivo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                  qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
    {
        Q_UNUSED(PKey); Q_UNUSED(Tabela); Q_UNUSED(StrWhere); Q_UNUSED(clCurrentIndex); Q_UNUSED(clCurrentObject); Q_UNUSED(clLast_Related_ID);
        showRecord(QStringLiteral("Arquivo Documental"), tRs, Caller, 0, kFlagTask);
    }
};

class WorkEditor : public RecordEditor {
    Q_OBJECT
public:
    WorkEditor() : RecordEditor(QStringLiteral("Trabalho"), kFlagTask, false) {}
    Q_INVOKABLE void ObjectNew() {}
    /** The work's two deadlines, modal; true when they were saved. */
    Q_INVOKABLE bool ObjectOpenModal(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                                     qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
    {
        Q_UNUSED(Tabela); Q_UNUSED(StrWhere); Q_UNUSED(Caller); Q_UNUSED(clCurrentIndex); Q_UNUSED(clCurrentObject); Q_UNUSED(clLast_Related_ID);
        const qv::db::RecordsetPtr rs = tRs.value<qv::db::RecordsetPtr>();
        QDialog d;
        d.setObjectName(QStringLiteral("frmDatas"));
        d.setWindowTitle(QStringLiteral("Prazos do Trabalho"));
        auto* form = new QFormLayout(&d);
        // Builds one date box from a named column. A missing record set or an empty date is
        // offered as today, and OK saves that date even if the user never touched it.
        auto date = [&](const char* name, const char* column) {
            auto* e = qv::NewDateBox(&d);
            e->setObjectName(QString::fromLatin1(name));
            e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
            e->setCalendarPopup(true);
            const QVariant v = rs ? rs->Value(QString::fromLatin1(column)) : QVariant();
            e->setDate(qv::IsNoDate(v) ? QDate::currentDate() : qv::ToDate(v).date());
            return e;
        };
        QDateEdit* legal = date("FXData_Legal", "data_legal");
        QDateEdit* office = date("FXData_Escritorio", "data_escritorio");
        form->addRow(QStringLiteral("Data Legal:"), legal);
        form->addRow(QStringLiteral("Prazo de Escritório:"), office);
        form->addRow(buttons(&d, QStringLiteral("OK")));
        if (d.exec() != QDialog::Accepted)
            return false;
        // Both deadlines are written each time, at midnight, which cell() later shows as a plain
        // date. The row is found by PKey, not by the record set, and the result is true only when
        // exactly one row was updated.
        return m_c->Execute(QStringLiteral("UPDATE tbProcessos_Trabalhos SET data_legal = ?, data_escritorio = ? WHERE trabalho_id = ?"),
                            {QDateTime(legal->date(), QTime(0, 0)), QDateTime(office->date(), QTime(0, 0)), PKey.toInt()})
            == 1;
    }
};

} // namespace

// The opener is looked up at Login, not when an editor is created, so calling this again with
// another opener affects the later logins of existing editors too. Each factory returns a new
// object, so no two editors share a login or a connection.
void RegisterTaskCounterEditors(EditorConnection open)
{
    opener() = std::move(open);
    qv::Components::RegisterClass(kEntryEditorClass, [] { return new TimeEntryEditor; });
    qv::Components::RegisterClass(kWizardClass, [] { return new NewEntryWizard; });
    qv::Components::RegisterClass(kTaskEditorClass, [] { return new TaskEditor; });
    qv::Components::RegisterClass(kDossierEditorClass, [] { return new DossierEditor; });
    qv::Components::RegisterClass(kWorkEditorClass, [] { return new WorkEditor; });
}

} // namespace qv::outside

#include "taskeditors.moc"
