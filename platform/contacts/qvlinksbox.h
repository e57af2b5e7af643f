#pragma once
/** @file QvLinksBox (ucQvLinksBox1): the contact's relations with other contacts, both ways (rows it owns and
 *  rows that name it). "Adicionar..." (btAdicionarRelacao) picks the other contact in the search window
 *  (QvFinder.General in pick mode over SearchKey, logged in with the user and scrambled password given to
 *  LoadContact) and adds a relation of the chosen type (FXTipo_ID, which must fit the two kinds of contact),
 *  with the note FXObs and the default mark FXPredef; it is refused until RecordSaved. "Remover"
 *  (btRemoverRelacao) removes the selected relation. Relations are written at once. A double click asks the
 *  host to open the related contact: RequestOpen(contact id). */
#include "contactbox.h"
#include "contactlinks.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QTreeView;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvLinksBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(bool RecordSaved READ RecordSaved WRITE setRecordSaved)
    Q_PROPERTY(QString SearchKey READ SearchKey WRITE setSearchKey)
public:
    explicit QvLinksBox(QWidget* parent = nullptr);
    bool RecordSaved() const { return m_saved; }
    void setRecordSaved(bool s) { m_saved = s; }
    QString SearchKey() const { return m_searchKey; }
    void setSearchKey(const QString& k) { m_searchKey = k; }

    Q_INVOKABLE void ResetForNew();
    /** Picks the other contact in the search window and adds the relation of the chosen type. */
    Q_INVOKABLE bool AddRelation();
    /** Adds the relation of the chosen type with a known contact (what a pick leads to). */
    Q_INVOKABLE bool AddRelationTo(qint32 OtherId);
    Q_INVOKABLE bool RemoveSelected();
    /** Chooses the relation type by id (what the combo does). */
    Q_INVOKABLE bool ChooseType(qint32 TipoId);

    const QVector<Relation>& relations() const { return m_items; }
    QTreeView* view() const { return m_view; }

Q_SIGNALS:
    void RequestOpen(qint32 ContactId);

protected:
    bool load(qint32 id, bool* found) override;

private:
    bool refuseUnsaved();
    QVariant pick();
    void fill();
    QVector<Relation> m_items;
    QStandardItemModel* m_model;
    QTreeView* m_view;
    QComboBox* m_tipo;
    QLineEdit* m_obs;
    QCheckBox* m_predef;
    QString m_searchKey = QStringLiteral("CONTACTOS01");
    bool m_saved = false;
};

} // namespace qv::contacts
