#pragma once
/** @file QvContactChannelsBox (ucQvLinkline1): the contact's communications (tbContactos_Comunicacoes), newest
 *  first, and a new one added at once ("Adicionar", btAdicionarComunicacao) as the user given to LoadContact.
 *  StateFilter: 0 all, 1 pending, 2 closed; DaysBack: 0 any date, n the last n days. */
#include "contactbox.h"
#include "contactlinks.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QStandardItemModel;
class QTreeView;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvContactChannelsBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(qint32 StateFilter READ StateFilter WRITE setStateFilter)
    Q_PROPERTY(qint32 DaysBack READ DaysBack WRITE setDaysBack)
public:
    explicit QvContactChannelsBox(QWidget* parent = nullptr);
    qint32 StateFilter() const { return m_state; }
    void setStateFilter(qint32 s) { m_state = s; }
    qint32 DaysBack() const { return m_days; }
    void setDaysBack(qint32 d) { m_days = d; }

    /** Adds a communication for the contact shown; False (with a message) before the contact is saved. */
    Q_INVOKABLE bool AddCommunication(const QString& Subject, const QString& Text, bool Pending);
    const QVector<Communication>& communications() const { return m_items; }

protected:
    bool load(qint32 id, bool* found) override;

private:
    void fill();
    QVector<Communication> m_items;
    QStandardItemModel* m_model;
    QTreeView* m_view;
    QLineEdit* m_subject;
    QPlainTextEdit* m_text;
    QCheckBox* m_pending;
    qint32 m_state = 0, m_days = 0;
};

} // namespace qv::contacts
