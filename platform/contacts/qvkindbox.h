#pragma once
/** @file QvKindBox (ucQvKindBox1): the contact's group in an owner file: OwnerTable.tipo_id, one of the
 *  groups of TypesTable (e.g. tbAssociados and tbAssociados_Tipos). LoadTypes reads the groups; ShowChoices
 *  pops them up at a point of the box (menu mnTipos, without waiting); a choice is pending until SaveChanges
 *  (-1 done, 0 failure). TipoChanged(text) follows the group shown (a load too). A contact without a row in
 *  the owner file joins the file when a group chosen for it is saved (WriteOwnerGroup). Both table names must
 *  be existing "tb" tables. */
#include "contactbox.h"
#include "contactlinks.h"

class QMenu;
class QToolButton;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvKindBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(QString TypesTable READ TypesTable WRITE setTypesTable)
    Q_PROPERTY(QString OwnerTable READ OwnerTable WRITE setOwnerTable)
    Q_PROPERTY(bool HasChanges READ HasChanges)
public:
    explicit QvKindBox(QWidget* parent = nullptr);
    QString TypesTable() const { return m_typesTable; }
    void setTypesTable(const QString& t) { m_typesTable = t.trimmed(); }
    QString OwnerTable() const { return m_ownerTable; }
    void setOwnerTable(const QString& t) { m_ownerTable = t.trimmed(); }
    bool HasChanges() const { return m_changed; }

    /** Reads the groups of TypesTable; False (reported) when the table is not usable. */
    Q_INVOKABLE bool LoadTypes();
    /** Pops up the groups at (X, Y) of the box, in pixels; nothing when the contact is not in the file. */
    Q_INVOKABLE void ShowChoices(qint32 X, qint32 Y);
    /** Chooses a group by id (what a pick in the menu does); False for an unknown group. */
    Q_INVOKABLE bool ChooseGroup(qint32 TipoId);
    /** -1 when the choice is written (or there was none); 0 on failure. */
    Q_INVOKABLE qint32 SaveChanges(const QString& User);

    QMenu* menu() const { return m_menu; }

Q_SIGNALS:
    void TipoChanged(const QString& text);

protected:
    bool load(qint32 id, bool* found) override;

private:
    void showGroup();
    QString describe(const QVariant& id) const;
    QString m_typesTable, m_ownerTable, m_text;
    QVector<Group> m_groups;
    QVariant m_tipo;
    bool m_inFile = false, m_changed = false;
    QToolButton* m_button;
    QMenu* m_menu;
};

} // namespace qv::contacts
