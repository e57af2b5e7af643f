/*
 * Shows and edits one contact, a person or an institution, in a window of its own. OpenRecord and
 * NewRecord are the two ways in: the first takes an id from the recordset's row or its argument
 * and fills the boxes through load(), the second empties them and sets the id to 0. The boxes'
 * Changed signal enables saving, and a load or a save disables it again. A move, a new record and
 * a close first go through AskForSavings, where Cancel stops them. Closing detaches the boxes from
 * the connection before the opener is told the id.
 */
#include "frmcontacto.h"
#include "settingskey.h"
#include "components.h"
#include "deletecontact.h"
#include "faultlog.h"
#include "frmnovo.h"
#include "general.h"
#include "modparentsform.h"
#include "prompter.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "qvtiebox.h"
#include "values.h"
#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace qv::contacts {

namespace {
const QString Caption = QStringLiteral("Contacto");
const QString CaptionSuffix = QStringLiteral(" (Contacto)");

QWidget* group(const QString& title, QWidget* inner, QWidget* parent)
{
    auto* g = new QGroupBox(title, parent);
    auto* v = new QVBoxLayout(g);
    v->addWidget(inner);
    return g;
}
} // namespace

// The window keeps a reference to the connection, not a copy, so the connection must outlive it.
// As the window deletes itself on closing, it has to be created with new.
frmContacto::frmContacto(qv::db::Connection& c, const Opener& opener, QWidget* parent)
    : QWidget(parent, Qt::Window), m_c(c), m_opener(opener)
{
    setObjectName(QStringLiteral("frmContacto"));
    setWindowTitle(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    m_boxes = ContactBoxes::Create(this);
    m_boxes.SetConnection(&m_c);
    // Both table names must be set before LoadTypes, which reads the types through the connection
    // given just above.
    m_boxes.kind->setTypesTable(QStringLiteral("tbOutros_Contactos_Tipos"));
    m_boxes.kind->setOwnerTable(QStringLiteral("tbOutros_Contactos"));
    m_boxes.kind->LoadTypes();
    const ContactsLibrary& lib = ContactsLibrary::instance();
    m_boxes.tie->setUserName(lib.CurrentUser);
    m_boxes.picture->setSettingsSection(QString(qv::MainSettingsSection));
    buildLayout();
    wire();
    resize(900, 680);
}

frmContacto::~frmContacto() = default;

QAction* frmContacto::action(const QString& name) const
{
    for (QAction* a : m_toolbar->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void frmContacto::buildLayout()
{
    auto* root = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    // The helper takes slots that return void. Gravar and Apagar return bool, so they are
    // connected through lambdas instead.
    auto add = [&](const char* name, const QString& caption, void (frmContacto::*slot)()) {
        QAction* a = m_toolbar->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* save = m_toolbar->addAction(QStringLiteral("Gravar"));
    save->setObjectName(QStringLiteral("btGravar"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] { Gravar(); });
    add("btNovo", QStringLiteral("Novo"), &frmContacto::Novo);
    m_toolbar->addSeparator();
    add("btPrimeiro", QStringLiteral("Primeiro"), &frmContacto::MovePrimeiro);
    add("btAnterior", QStringLiteral("Anterior"), &frmContacto::MoveAnterior);
    add("btSeguinte", QStringLiteral("Seguinte"), &frmContacto::MoveSeguinte);
    add("btUltimo", QStringLiteral("Último"), &frmContacto::MoveUltimo);
    m_toolbar->addSeparator();
    QAction* del = m_toolbar->addAction(QStringLiteral("Apagar"));
    del->setObjectName(QStringLiteral("btApagar"));
    connect(del, &QAction::triggered, this, [this] { Apagar(); });
    m_toolbar->addSeparator();
    QAction* quit = m_toolbar->addAction(QStringLiteral("Sair"));
    quit->setObjectName(QStringLiteral("btSair"));
    connect(quit, &QAction::triggered, this, &QWidget::close);
    root->addWidget(m_toolbar);

    auto* band = new QWidget(this);
    band->setObjectName(QStringLiteral("BarraFundo"));
    auto* hb = new QHBoxLayout(band);
    m_descrit1 = new QLabel(band);
    m_descrit1->setObjectName(QStringLiteral("Descrit1"));
    QFont bold = m_descrit1->font();
    bold.setBold(true);
    m_descrit1->setFont(bold);
    m_descrit2 = new QLabel(band);
    m_descrit2->setObjectName(QStringLiteral("Descrit2"));
    m_descrit2->setFont(bold);
    hb->addWidget(m_descrit1, 1);
    hb->addWidget(m_descrit2);
    hb->addWidget(m_boxes.kind);
    root->addWidget(band);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    auto* ident = new QWidget(m_tabs);
    ident->setObjectName(QStringLiteral("Frame_Identificacao"));
    auto* ig = new QGridLayout(ident);
    // The person and organisation boxes share one cell, since a record is one or the other. The
    // singular flag given to LoadAll and ResetForNew tells the boxes which it is.
    ig->addWidget(m_boxes.person, 0, 0);
    ig->addWidget(m_boxes.org, 0, 0);
    ig->addWidget(m_boxes.picture, 0, 1);
    auto* channels = new QTabWidget(ident);
    channels->setObjectName(QStringLiteral("TabCanais"));
    channels->addTab(m_boxes.address, QStringLiteral("Moradas"));
    channels->addTab(m_boxes.phone, QStringLiteral("Telefones"));
    channels->addTab(m_boxes.email, QStringLiteral("E-mails"));
    ig->addWidget(channels, 1, 0, 1, 2);
    ig->setRowStretch(1, 1);
    m_tabs->addTab(ident, QStringLiteral("Identificação"));
    auto* other = new QWidget(m_tabs);
    other->setObjectName(QStringLiteral("Frame_Outras"));
    auto* og = new QGridLayout(other);
    og->addWidget(group(QStringLiteral("Observações"), m_boxes.notes, other), 0, 0);
    og->addWidget(group(QStringLiteral("Relações"), m_boxes.links, other), 0, 1);
    og->addWidget(group(QStringLiteral("Comunicações"), m_boxes.linkline, other), 1, 0);
    og->addWidget(group(QStringLiteral("Ficheiros"), m_boxes.tie, other), 1, 1);
    m_tabs->addTab(other, QStringLiteral("Outras Informações"));
    root->addWidget(m_tabs, 1);
    m_boxes.access->hide(); // no permissions tab in the contact record

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(m_status);
}

void frmContacto::wire()
{
    // Only the boxes listed here mark the record as changed. The links, linkline and tie boxes are
    // not among them, so work done there does not enable Gravar.
    for (ContactBox* box : std::initializer_list<ContactBox*>{m_boxes.person, m_boxes.org, m_boxes.address, m_boxes.phone,
                                                               m_boxes.email, m_boxes.notes, m_boxes.kind, m_boxes.picture})
        connect(box, &ContactBox::Changed, this, [this] { setChanged(true); });
    connect(m_boxes.person, &QvPersonBox::NomeHasChanged, this, &frmContacto::personName);
    connect(m_boxes.org, &QvOrgBox::NomeHasChanged, this, &frmContacto::orgName);
    connect(m_boxes.org, &QvOrgBox::Error, this, [this](qint32, const QString& message) {
        qv::MsgBox(message, qv::Mb::OkOnly, windowTitle());
    });
    connect(m_boxes.kind, &QvKindBox::TipoChanged, this, [this](const QString& t) { m_descrit2->setText(t); });
    connect(m_boxes.links, &QvLinksBox::RequestOpen, this, &frmContacto::openRelated);
}

QString frmContacto::descrit1() const
{
    return m_descrit1->text();
}

void frmContacto::setChanged(bool on)
{
    m_changed = on;
    // Disabling the action also switches off its save shortcut, so an unchanged record cannot be
    // saved from the keyboard either.
    if (QAction* a = action(QStringLiteral("btGravar")))
        a->setEnabled(on);
}

void frmContacto::personName(const QString& nome, const QString& apelido, const QString& titulo)
{
    // With titulo "Dr.", apelido "Silva" and nome "Ana" the result is "Dr. Silva, Ana". The nome
    // is added only behind an apelido.
    QString d;
    if (!titulo.isEmpty())
        d += titulo;
    if (!apelido.isEmpty()) {
        d += QLatin1Char(' ') + apelido;
        if (!nome.isEmpty())
            d += QStringLiteral(", ") + nome;
    }
    m_descrit1->setText(d);
    setWindowTitle(d + CaptionSuffix);
}

void frmContacto::orgName(const QString& name)
{
    m_descrit1->clear();
    // An empty name clears the label but leaves the window title as it was.
    if (name.isEmpty())
        return;
    m_descrit1->setText(name);
    setWindowTitle(name + CaptionSuffix);
}

void frmContacto::fillModified()
{
    auto rs = qv::contacts::OpenContactAudit(m_c, m_id);
    if (!rs || rs->EOF_()) {
        m_status->showMessage(QStringLiteral("Não foi possível abrir as definições deste registo."));
        return;
    }
    // the system's date separator is "-" under the suite's settings
    const QString stamp = QStringLiteral("dd-MM-yyyy H:mm:ss");
    QString line = QStringLiteral("Modificado por ");
    // The columns are read by position: modified by, modified at, created by, created at. The
    // creation part is added only when there is also a modifier, and a null date leaves its place
    // blank.
    const QVariant by = rs->Value(0), at = rs->Value(1), cby = rs->Value(2), cat = rs->Value(3);
    if (!by.isNull()) {
        line += by.toString() + QStringLiteral(" em ");
        if (!at.isNull())
            line += at.toDateTime().toString(stamp);
        if (!cby.isNull()) {
            line += QStringLiteral(", Criado por ") + cby.toString() + QStringLiteral(" em ");
            if (!cat.isNull())
                line += cat.toDateTime().toString(stamp);
        }
    }
    m_status->showMessage(line);
}

void frmContacto::load()
{
    // Read before anything is touched, because the kind decides which boxes LoadAll fills.
    // Anything but GeneroInstitution counts as a person.
    const auto genero = ReadGenero(m_c, m_id);
    if (!genero)
        return; // no such contact: the window keeps what it shows
    m_singular = *genero != GeneroInstitution;
    m_isNew = false;
    const ContactsLibrary& lib = ContactsLibrary::instance();
    m_descrit2->clear();
    m_boxes.LoadAll(m_id, m_singular, lib.CurrentUser, lib.CurrentPassword);
    fillModified();
    // Comes after LoadAll so that a Changed sent while the boxes were being filled does not leave
    // a freshly loaded record marked as edited.
    setChanged(false);
    // Queued, so it runs when control is back in the event loop, after this load and its caller
    // have finished.
    QMetaObject::invokeMethod(m_boxes.person, "AfterLoad", Qt::QueuedConnection);
}

void frmContacto::OpenRecord(qv::db::RecordsetPtr rs, qint32 id)
{
    m_rs = rs;
    m_id = id;
    // When the recordset stands on a row, that row's contacto_id wins over the id argument. The
    // argument counts when there is no recordset or it is before the first or past the last row.
    if (m_rs && !m_rs->BOF() && !m_rs->EOF_())
        m_id = ContactIdOf(m_rs->Value(QStringLiteral("contacto_id")));
    m_tabs->setCurrentIndex(0);
    load();
}

void frmContacto::NewRecord(bool singular)
{
    m_isNew = true;
    m_singular = singular;
    // 0 stands for a record not saved yet; Apagar refuses it and Gravar replaces it with the id it
    // gets back. The recordset is left alone, so the move buttons go on from its current row.
    m_id = 0;
    m_boxes.ResetForNew(singular);
    m_descrit1->clear();
    m_descrit2->clear();
    m_status->clearMessage();
    setWindowTitle(Caption);
    m_tabs->setCurrentIndex(0);
    setChanged(false);
}

bool frmContacto::Gravar()
{
    const ContactsLibrary& lib = ContactsLibrary::instance();
    const SaveOutcome out = SaveContactRecord(m_c, m_boxes, m_singular, m_id, lib.CurrentUser, windowTitle());
    if (!out.done()) {
        qv::MsgBox(out.message, out.style, out.title);
        // A save can be turned down without having failed. The user is told in both cases, but
        // only a failure also goes to the error report.
        if (out.failed())
            qv::ReportErrorText(QStringLiteral("frmContacto"), QStringLiteral("Gravar"), out.message);
        return false;
    }
    m_id = qint32(out.id);
    m_isNew = false;
    fillModified();
    setChanged(false);
    return true;
}

int frmContacto::AskForSavings()
{
    // 0 means there was nothing to ask. Callers test only for Cancel, so they go on as they do
    // after Yes or No.
    if (!prpAlteracoes())
        return 0;
    const int answer = qv::MsgBox(QStringLiteral("Foram feitas alterações a esta ficha.\n\r\n\rDeseja gravar as alterações efectuadas?"),
                                  qv::Mb::YesNoCancel | qv::Mb::Question, windowTitle());
    if (answer == qv::Mb::Yes)
        Gravar();
    return answer;
}

void frmContacto::Novo()
{
    if (AskForSavings() == qv::Mb::Cancel)
        return;
    const auto kind = AskContactKind(this);
    if (kind)
        NewRecord(*kind);
}

bool frmContacto::Apagar()
{
    if (m_isNew || m_id <= 0)
        return false;
    auto rs = qv::contacts::OpenContactRemoval(m_c, m_id);
    if (!rs) {
        qv::MsgBox(m_c.LastErrorText(), qv::Mb::OkOnly | qv::Mb::Information, windowTitle());
        return false;
    }
    if (rs->EOF_())
        return false;
    const QVariant protect = rs->Value(0);
    // A null counts as protected, so a contact can be removed only when the column holds an
    // explicit 0.
    if (protect.isNull() || protect.toLongLong() != 0) {
        qv::MsgBox(QStringLiteral("Não é possível remover esta ficha porque está protegida pelo sistema."),
                   qv::Mb::OkOnly | qv::Mb::Information);
        return false;
    }
    const QString name = qv::TextOrEmpty(rs->Value(1));
    if (qv::MsgBox(QStringLiteral("Deseja apagar o contacto ") + name + QStringLiteral("?"), qv::Mb::YesNo | qv::Mb::Question,
                   windowTitle())
        != qv::Mb::Yes)
        return false;
    qv::db::Transaction t(m_c);
    const DeleteOutcome d = DeleteContact(m_c, m_id);
    if (!d.done()) {
        // Rolled back before the message box, so the transaction is not held open while the user
        // reads.
        t.rollback();
        qv::MsgBox(QStringLiteral("Erro: não é possível eliminar o registo porque ") + d.message,
                   qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Remover Ficha"));
        return false;
    }
    if (!t.commit()) {
        qv::MsgBox(QStringLiteral("Erro: não é possível eliminar o registo porque ") + m_c.LastErrorText(),
                   qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Remover Ficha"));
        return false;
    }
    // Set before close(), which runs closeEvent at once: a removed record must not raise the
    // question about saving.
    m_deleted = true;
    setChanged(false);
    close();
    return true;
}

void frmContacto::move(int how)
{
    if (!m_rs)
        return;
    if (AskForSavings() == qv::Mb::Cancel)
        return;
    switch (how) {
    case 0:
        if (m_rs->RecordCount() == 0)
            return;
        m_rs->MoveFirst();
        break;
    case 1:
        if (m_rs->BOF())
            return;
        m_rs->MovePrevious();
        // On the first of five rows MovePrevious lands before the start. MoveNext brings the
        // cursor back to row 1, and the return leaves the shown record as it is, without a reload.
        // The next case mirrors this at the end.
        if (m_rs->BOF()) {
            m_rs->MoveNext();
            return;
        }
        break;
    case 2:
        if (m_rs->EOF_())
            return;
        m_rs->MoveNext();
        if (m_rs->EOF_()) {
            m_rs->MovePrevious();
            return;
        }
        break;
    default:
        if (m_rs->RecordCount() == 0)
            return;
        m_rs->MoveLast();
        break;
    }
    // Reached only with the cursor on a row; the cases above return when there is none to go to.
    m_id = ContactIdOf(m_rs->Value(QStringLiteral("contacto_id")));
    load();
}

void frmContacto::MovePrimeiro() { move(0); }
void frmContacto::MoveAnterior() { move(1); }
void frmContacto::MoveSeguinte() { move(2); }
void frmContacto::MoveUltimo() { move(3); }

void frmContacto::openRelated(qint32 id)
{
    if (!ReadGenero(m_c, id))
        return;
    // The related contact gets an empty Opener and no recordset, so its move buttons do nothing
    // and its closing calls nobody back. It has no parent and frees itself on closing.
    auto* w = new frmContacto(m_c, Opener{}, nullptr);
    w->OpenRecord(nullptr, id);
    w->show();
}

void frmContacto::callBack()
{
    if (m_calledBack || !m_opener.caller)
        return;
    // Set before the call, so a second close, even one caused by the caller's own handler, does
    // not report again.
    m_calledBack = true;
    QVariantList args;
    // An index other than 0 sends four values to RemoteActivate: id, index, instance and list id.
    // With index 0 the caller gets just the id through RemoteKey.
    if (m_opener.index != 0) {
        args = {m_id, m_opener.index, m_opener.instance, m_opener.listId};
        qv::CallByName(m_opener.caller, QStringLiteral("RemoteActivate"), args); // errors ignored
    } else {
        args = {m_id};
        qv::CallByName(m_opener.caller, QStringLiteral("RemoteKey"), args);
    }
}

void frmContacto::closeEvent(QCloseEvent* e)
{
    if (!m_deleted && AskForSavings() == qv::Mb::Cancel) {
        e->ignore();
        return;
    }
    // From here the close can no longer be cancelled. The boxes lose the connection before the
    // opener is called, so they no longer hold it whatever the opener does.
    m_boxes.SetConnection(nullptr);
    callBack();
    if (m_opener.host)
        modParentsForm::SetToDeletion(m_opener.host);
    e->accept();
}

} // namespace qv::contacts
