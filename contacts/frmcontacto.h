#pragma once
/** @file frmContacto ("Contacto"): the contact record window over the contact boxes. One per open or new
 *  call; it moves over the caller's record set, saves the identification, notes and kind in one transaction
 *  (SaveContactRecord), removes the contact with spDELETE_CONTACTO, asks the save question before anything
 *  that drops changes, and calls its opener back when it closes: RemoteActivate(id, cell) when it was
 *  opened from a desktop cell, else RemoteKey(id). No permissions tab. */
#include "contactboxes.h"
#include "recordset.h"
#include <QPointer>
#include <optional>
#include <QWidget>

class QAction;
class QLabel;
class QStatusBar;
class QTabWidget;
class QToolBar;
class frmMainChilds;

namespace qv::contacts {

class frmContacto : public QWidget {
    Q_OBJECT
public:
    struct Opener {
        QPointer<QObject> caller;
        qint32 index = 0, instance = 0, listId = 0;
        frmMainChilds* host = nullptr;
    };
    frmContacto(qv::db::Connection& c, const Opener& opener, QWidget* parent = nullptr);
    ~frmContacto() override;

    /** Shows the contact of the record set's current row (or id when there is no row). */
    void OpenRecord(qv::db::RecordsetPtr rs, qint32 id);
    /** An empty record for a new person (singular) or institution. */
    void NewRecord(bool singular);

    /** The save of the toolbar's "Gravar": True when saved. */
    Q_INVOKABLE bool Gravar();
    /** "Novo": asks the save question, then person or company, then an empty record. */
    Q_INVOKABLE void Novo();
    /** "Apagar": asks and removes the contact, then closes. */
    Q_INVOKABLE bool Apagar();
    Q_INVOKABLE void MovePrimeiro();
    Q_INVOKABLE void MoveAnterior();
    Q_INVOKABLE void MoveSeguinte();
    Q_INVOKABLE void MoveUltimo();
    /** The save question: 0 nothing to save, 6 saved, 7 not saved, 2 cancel. */
    Q_INVOKABLE int AskForSavings();

    qint32 Contacto_ID() const { return m_id; }
    bool isNew() const { return m_isNew; }
    bool isSingular() const { return m_singular; }
    bool prpAlteracoes() const { return m_changed && isVisible(); }
    const ContactBoxes& boxes() const { return m_boxes; }
    QString descrit1() const;
    QAction* action(const QString& name) const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildLayout();
    void wire();
    void load();
    void setChanged(bool on);
    void personName(const QString& nome, const QString& apelido, const QString& titulo);
    void orgName(const QString& name);
    void fillModified();
    void move(int how);
    void openRelated(qint32 id);
    void callBack();

    qv::db::Connection& m_c;
    Opener m_opener;
    ContactBoxes m_boxes;
    qv::db::RecordsetPtr m_rs;
    qint32 m_id = 0;
    bool m_isNew = false, m_singular = true, m_changed = false, m_deleted = false, m_calledBack = false;
    QTabWidget* m_tabs = nullptr;
    QLabel *m_descrit1 = nullptr, *m_descrit2 = nullptr;
    QToolBar* m_toolbar = nullptr;
    QStatusBar* m_status = nullptr;
};

} // namespace qv::contacts
