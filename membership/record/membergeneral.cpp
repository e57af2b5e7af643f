/*
 * Turns the calls of the class's clients into member windows. Every open variant ends in open and
 * every new variant in create; both stop when the library is not logged in, then check the user's
 * right, and only then build a window through newForm. The context is set on the window before
 * Form_Load runs, and everything after the load depends on the window having survived it. The
 * MembershipLibrary singleton is shared state: it holds the login flag and the table name of the
 * latest call.
 */
#include "membergeneral.h"
#include "contactbox.h"
#include "frminicial.h"
#include "membershiplibrary.h"
#include "moderrors.h"
#include "modtestconnection.h"
#include "modparentsform.h"
#include "prompter.h"
#include "qvvariant.h"
#include "recordrights.h"
#include "outside.h"
#include "values.h"

namespace qv::membership {

namespace {

// what is a Portuguese infinitive that completes the sentence, such as "abrir" or "criar". The box
// only informs; the caller must still return.
void refuse(const QString& what)
{
    qv::MsgBox(QStringLiteral("Não tem permissões para %1 este registo, contacte o administrador do sistema para que este lhe "
                              "estabeleça as permissões necessárias.")
                   .arg(what),
               qv::Mb::OkOnly | qv::Mb::Critical, QStringLiteral("Sistema de Segurança"));
}

// For conditions detected here rather than raised by a call: the number and text are made into an
// error pair and reported under the name of the procedure passed in.
void reportError(const QString& procedure, int number, const QString& description)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("General"), procedure,
                                 {number, description});
}

} // namespace

General::General(QObject* parent) : QObject(parent)
{
    qv::outside::RegisterOutsideComponents();
    SetRetryPrompt(&modTestConnection::AskRetry);
}

frmInicial* General::lastForm() const
{
    // Null before the first window and again once that window is destroyed, because m_last is a
    // QPointer. A refused call leaves the previous window here.
    return qobject_cast<frmInicial*>(m_last.data());
}

bool General::Login(QVariant& User, QVariant& Password)
{
    return LibraryLogin(User, Password);
}

frmInicial* General::newForm(const QVariant& table, QObject* caller, qint32 index, qint32 instance, qint32 listId)
{
    // Created without a parent and neither loaded nor shown; that is left to open and create.
    auto* form = new frmInicial;
    m_last = form;
    // Library-wide, so the next open or new call overwrites it, whichever General object makes it.
    MembershipLibrary::instance().OpenTable = qv::TextOrEmpty(table);
    form->MainClass = this;
    form->CallBackClass = caller;
    form->clCurrentIndex = index;
    form->clCurrentObject = instance;
    form->clLast_Related_ID = listId;
    return form;
}

void General::open(const QVariant& rsValue, const QVariant& key, const QVariant& table, QObject* caller, qint32 index,
                   qint32 instance, qint32 listId)
{
    MembershipLibrary& lib = MembershipLibrary::instance();
    if (!lib.LoggedIn)
        return;
    // A variant holding something else yields a null pointer, which is why the next test checks rs
    // before using it.
    qv::db::RecordsetPtr rs = rsValue.value<qv::db::RecordsetPtr>();
    if (!rs || !rs->IsOpen() || rs->RecordCount() == 0) {
        reportError(QStringLiteral("ObjectOpen"), 3021, QStringLiteral("Não existe registo actual."));
        return;
    }
    // Without a key the caller's current row is kept. A key for contact 502 searches
    // contacto_id=502 from the first row, and if that finds nothing the first row is shown
    // instead.
    if (!qv::IsEmpty(key)) {
        rs->MoveFirst();
        if (!rs->Find(QStringLiteral("contacto_id=") + QString::number(qv::contacts::ContactIdOf(key))))
            rs->MoveFirst();
    }
    // Reached when no key was given and the caller's cursor stood before the first or after the
    // last row.
    if (rs->BOF() || rs->EOF_()) {
        reportError(QStringLiteral("ObjectOpen"), 3021, QStringLiteral("Não existe registo actual."));
        return;
    }
    // the right is checked on the member about to be shown
    const qint32 id = qv::contacts::ContactIdOf(rs->Value(QStringLiteral("contacto_id")));
    // The id comes from the row, not from key: after a failed search the two differ.
    if (!CheckMemberRight(id, Operation::Open)) {
        refuse(QStringLiteral("abrir"));
        return;
    }
    frmInicial* form = newForm(table, caller, index, instance, listId);
    form->RsNavi = rs;
    form->Contacto_ID = id;
    modParentsForm::UnloadDeletions();
    form->frmParent = modParentsForm::GetNewParent(caller);
    // Form_Load may destroy the window; the guard then turns null, while form would dangle.
    QPointer<frmInicial> guard(form);
    form->Form_Load();
    if (!guard)
        return;
    modParentsForm::ShowOwned(form, form->frmParent);
    if (qv::TextOrEmpty(table) == QLatin1String("Quotas"))
        form->selectTab(5);
}

void General::create(const QVariant& table, const QVariant& key, QObject* caller, qint32 index, qint32 instance, qint32 listId,
                     const QString& telephone)
{
    MembershipLibrary& lib = MembershipLibrary::instance();
    if (!lib.LoggedIn)
        return;
    // Checked before newForm, so a refusal changes neither OpenTable nor m_last.
    if (!CheckMemberRight(qv::contacts::ContactIdOf(key), Operation::Create)) {
        refuse(QStringLiteral("criar"));
        return;
    }
    frmInicial* form = newForm(table, caller, index, instance, listId);
    // Set before the load; empty for the calls that bring no telephone.
    form->NewTelefone = telephone;
    QPointer<frmInicial> guard(form);
    form->Form_Load();
    if (guard)
        form->Novo();
}

// The arguments arrive by reference but are passed on by value or as const, so the caller's
// variables stay as they were.
void General::ObjectOpen(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller,
                         qint32& clCurrentIndex, qint32& clCurrentObject, qint32& clLast_Related_ID)
{
    Q_UNUSED(StrWhere);
    open(tRs, PKey, Tabela, Caller, clCurrentIndex, clCurrentObject, clLast_Related_ID);
}

// Same path as ObjectOpen, with zero for the index, instance and list id.
void General::Registo(QVariant& tRs, QVariant& PKey, QVariant& Tabela, QVariant& StrWhere, QObject* Caller)
{
    Q_UNUSED(StrWhere);
    open(tRs, PKey, Tabela, Caller, 0, 0, 0);
}

void General::ObjectNew(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller, qint32& clCurrentIndex,
                        qint32& clCurrentObject, qint32& clLast_Related_ID)
{
    Q_UNUSED(Contacto_ID);
    create(Table, PKey, Caller, clCurrentIndex, clCurrentObject, clLast_Related_ID, QString());
}

void General::NovoRegisto(QVariant& Table, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller)
{
    Q_UNUSED(Contacto_ID);
    create(Table, PKey, Caller, 0, 0, 0, QString());
}

void General::NovoRegistoTelefone(QVariant& Table, QVariant& strTelefone, QVariant& PKey, QVariant& Contacto_ID, QObject* Caller)
{
    Q_UNUSED(Contacto_ID);
    create(Table, PKey, Caller, 0, 0, 0, qv::TextOrEmpty(strTelefone));
}

bool General::ApagaRegisto(QVariant& Rs, QVariant& PKey, QVariant& Tabela)
{
    Q_UNUSED(Rs);
    Q_UNUSED(PKey);
    Q_UNUSED(Tabela);
    return false;
}

void General::EditarTabelas(QVariant& Tabela)
{
    Q_UNUSED(Tabela);
}

} // namespace qv::membership
