/*
 * Lists a contact's communications and adds new ones from a small form under the list. load()
 * fills m_items through the two filters and fill() draws it; AddCommunication() writes to the
 * database and then loads again, so the list is never patched by hand. The filter setters only
 * store their number, which takes effect at the next load.
 */
#include "qvcontactchannelsbox.h"
#include "boxwidgets.h"
#include "prompter.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace qv::contacts {

QvContactChannelsBox::QvContactChannelsBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvLinkline1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_view = ui::listView(this, v, {QStringLiteral("Data"), QStringLiteral("Assunto"), QStringLiteral("Estado")}, &m_model);
    auto* g = new QGridLayout;
    m_subject = ui::lineEdit(this, "FXAssunto", 200);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("FXTexto"));
    m_text->setMaximumHeight(60);
    m_pending = new QCheckBox(QStringLiteral("Pendente"), this);
    m_pending->setObjectName(QStringLiteral("FXPendente"));
    m_pending->setChecked(true);
    ui::addField(g, 0, 0, QStringLiteral("Assunto:"), m_subject);
    g->addWidget(m_pending, 0, 2);
    g->addWidget(m_text, 1, 0, 1, 3);
    v->addLayout(g);
    auto* add = ui::button(this, "btAdicionarComunicacao", QStringLiteral("Adicionar"));
    v->addWidget(add, 0, Qt::AlignLeft);
    connect(add, &QPushButton::clicked, this, [this] {
        // The fields are emptied only on success, so a refused text stays for another try.
        if (AddCommunication(m_subject->text(), m_text->toPlainText(), m_pending->isChecked())) {
            m_subject->clear();
            m_text->clear();
        }
    });
}

void QvContactChannelsBox::fill()
{
    m_model->removeRows(0, m_model->rowCount());
    for (const Communication& c : std::as_const(m_items)) {
        // A communication without a state counts as pending, as does any state below CommClosed.
        const bool pending = c.estadoId.isNull() || c.estadoId.toInt() < CommClosed;
        m_model->appendRow({new QStandardItem(c.datahora.toString(QStringLiteral("dd-MM-yyyy HH:mm"))),
                            new QStandardItem(c.assunto),
                            new QStandardItem(pending ? QStringLiteral("Pendente") : QStringLiteral("Concluído"))});
    }
}

bool QvContactChannelsBox::load(qint32 id, bool* found)
{
    // Emptied first, so an early return cannot leave another contact's items on show. An id of 0
    // or less then gives an empty list and true, with found left as it was.
    m_items.clear();
    bool ok = true;
    if (id > 0) {
        if (!ready(QStringLiteral("LoadContact"))) {
            fill();
            return false;
        }
        QString why;
        ok = LoadCommunications(*db(), id, m_state, m_days, &m_items, &why);
        // found follows the query's success, not the number of items: a contact with no
        // communications still counts as found.
        if (!ok)
            report(QStringLiteral("LoadContact"), why);
        *found = ok;
    }
    fill();
    return ok;
}

bool QvContactChannelsBox::AddCommunication(const QString& Subject, const QString& Text, bool Pending)
{
    if (!ready(QStringLiteral("AddCommunication")))
        return false;
    QString why;
    if (!qv::contacts::AddCommunication(*db(), ContactId(), Subject, Text, Pending, user(), &why)) {
        qv::MsgBox(why, qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
        return false;
    }
    bool found = false;
    // The new item goes through the filters like the others, so with StateFilter 2 a pending one
    // is saved but not listed. The reload's outcome doesn't alter the answer, since the
    // communication is already written.
    LoadContact(ContactId(), false, nullptr, found);
    return true;
}

} // namespace qv::contacts
