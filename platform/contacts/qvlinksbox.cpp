/*
 * Lists a contact's relations and lets the user add or remove them, writing each change to the
 * database at once. m_items holds the relations and the model is rebuilt from it by fill(), so a
 * row number in the view is also an index into m_items. Adding goes from AddRelation() through the
 * search window to AddRelationTo(). After a successful add or removal the contact is loaded again,
 * so the list comes from the database and is not patched by hand.
 */
#include "qvlinksbox.h"
#include "boxwidgets.h"
#include "components.h"
#include "prompter.h"
#include "contactrows.h"
#include <QCheckBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv::contacts {

QvLinksBox::QvLinksBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvLinksBox1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_view = ui::listView(this, v, {QStringLiteral("Contacto"), QStringLiteral("Relação"), QStringLiteral("Observações"),
                                          QStringLiteral("Predefinida")}, &m_model);
    auto* g = new QGridLayout;
    m_tipo = ui::combo(this, "FXTipo_ID");
    m_obs = ui::lineEdit(this, "FXObs", 200);
    m_predef = new QCheckBox(QStringLiteral("Predefinida"), this);
    m_predef->setObjectName(QStringLiteral("FXPredef"));
    ui::addField(g, 0, 0, QStringLiteral("Relação:"), m_tipo);
    g->addWidget(m_predef, 0, 2);
    ui::addField(g, 1, 0, QStringLiteral("Observações:"), m_obs);
    v->addLayout(g);
    auto* buttons = new ui::ButtonRow(this);
    auto* add = ui::button(this, "btAdicionarRelacao", QStringLiteral("Adicionar..."));
    auto* rem = ui::button(this, "btRemoverRelacao", QStringLiteral("Remover"));
    buttons->add(add);
    buttons->add(rem);
    v->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, [this] { AddRelation(); });
    connect(rem, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    // The row is checked against m_items before it is used as an index, and a relation whose other
    // contact has no positive id opens nothing.
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.row() < m_items.size() && m_items.at(i.row()).otherId > 0)
            Q_EMIT RequestOpen(m_items.at(i.row()).otherId);
    });
}

void QvLinksBox::fill()
{
    m_model->removeRows(0, m_model->rowCount());
    // Rows are appended in the order of m_items, and the code that handles rows depends on that.
    // "Sim" needs both flags: a default relation that this contact does not own shows an empty
    // cell.
    for (const Relation& r : std::as_const(m_items))
        m_model->appendRow({new QStandardItem(r.otherName), new QStandardItem(r.tipo), new QStandardItem(r.note),
                            new QStandardItem(r.predef && r.owned ? QStringLiteral("Sim") : QString())});
}

bool QvLinksBox::load(qint32 id, bool* found)
{
    m_items.clear();
    // Without an open connection the list is emptied, so no rows of the previous contact remain.
    // An id of 0 or less then still succeeds, because there is nothing to read for it.
    if (!db() || db()->State() != 1) {
        fill();
        return id <= 0 || ready(QStringLiteral("LoadContact"));
    }
    QString why;
    // A failed type list is reported but does not stop the load; the relations are still read and
    // shown.
    if (!ui::fillCombo(*db(), m_tipo, PickerSql(ContactPick::LinkTypes), &why))
        report(QStringLiteral("LoadContact"), why);
    bool ok = true;
    if (id > 0) {
        ok = LoadRelations(*db(), id, &m_items, &why);
        if (!ok)
            report(QStringLiteral("LoadContact"), why);
        *found = ok;
        // A contact loaded by id already exists, so relations can be added without the host
        // setting RecordSaved first.
        m_saved = true;
    }
    fill();
    return ok;
}

// Clears both things refuseUnsaved() looks at, the id and the saved mark. The chosen relation type
// is left as it is.
void QvLinksBox::ResetForNew()
{
    whileLoading([&] {
        m_items.clear();
        setContactId(0);
        m_saved = false;
        m_obs->clear();
        m_predef->setChecked(false);
        fill();
    });
}

bool QvLinksBox::refuseUnsaved()
{
    // Both conditions count: with RecordSaved set to true but the contact id still 0, the user is
    // told to save first.
    if (m_saved && ContactId() > 0)
        return false;
    qv::MsgBox(QStringLiteral("Tem de gravar primeiro o contacto."), qv::Mb::OkOnly | qv::Mb::Information,
               window()->windowTitle());
    return true;
}

QVariant QvLinksBox::pick()
{
    qv::ComponentError e;
    QObject* finder = qv::Components::CreateObject(QStringLiteral("QvFinder.General"), &e);
    if (!finder) {
        report(QStringLiteral("AddRelation"), e.description);
        return QVariant();
    }
    // The login comes before the search is opened. Its own result is not examined here; only
    // errors from creating the finder and from OpenSearch are reported.
    QVariantList login{user(), password()};
    qv::CallByName(finder, QStringLiteral("Login"), login);
    QVariantList args{m_searchKey, false, QString(), QString(), QString(), false, true};
    QVariant key;
    e = qv::CallByName(finder, QStringLiteral("OpenSearch"), args, &key);
    if (e)
        report(QStringLiteral("AddRelation"), e.description);
    // Reached after a failed search as well, so the finder is shut down and released either way.
    // deleteLater() leaves the deletion to the event loop, after the finder's own pending calls
    // have returned.
    QVariantList none;
    qv::CallByName(finder, QStringLiteral("ShutDown"), none);
    finder->deleteLater();
    return key;
}

bool QvLinksBox::AddRelation()
{
    if (refuseUnsaved())
        return false;
    // Checked before the search window opens, so the user does not pick a contact only to be told
    // that the type is missing.
    if (ui::chosenId(m_tipo).isNull()) {
        qv::MsgBox(QStringLiteral("Tem de indicar o tipo de relação."), qv::Mb::OkOnly | qv::Mb::Information,
                   window()->windowTitle());
        return false;
    }
    const qint32 other = ContactIdOf(pick());
    if (other <= 0)
        return false;
    return AddRelationTo(other);
}

bool QvLinksBox::AddRelationTo(qint32 OtherId)
{
    if (refuseUnsaved() || !ready(QStringLiteral("AddRelation")))
        return false;
    const QVariant tipo = ui::chosenId(m_tipo);
    QString why;
    // The qualified name is needed: inside this class a plain AddRelation would find the member
    // without parameters and hide the namespace function. A missing type is passed as 0.
    if (!qv::contacts::AddRelation(*db(), ContactId(), OtherId, tipo.isNull() ? 0 : tipo.toLongLong(), m_obs->text(),
                                   m_predef->isChecked(), &why)) {
        qv::MsgBox(why, qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
        return false;
    }
    // The note and the default mark are cleared only after success, so a refused relation can be
    // corrected and tried again. The type stays chosen for the next one.
    m_obs->clear();
    m_predef->setChecked(false);
    bool found = false;
    LoadContact(ContactId(), false, nullptr, found);
    return true;
}

bool QvLinksBox::RemoveSelected()
{
    const QModelIndex i = m_view->currentIndex();
    if (!i.isValid() || i.row() >= m_items.size() || !ready(QStringLiteral("RemoveSelected")))
        return false;
    QString why;
    // The relation is named by its linkId and not by the other contact, which keeps two relations
    // with the same contact apart.
    if (!RemoveRelation(*db(), ContactId(), m_items.at(i.row()).linkId, &why)) {
        report(QStringLiteral("RemoveSelected"), why);
        return false;
    }
    bool found = false;
    LoadContact(ContactId(), false, nullptr, found);
    return true;
}

bool QvLinksBox::ChooseType(qint32 TipoId)
{
    // The answer is read back from the combo, so true means that a type is chosen there after the
    // call.
    ui::selectId(m_tipo, TipoId);
    return !ui::chosenId(m_tipo).isNull();
}

} // namespace qv::contacts
