#pragma once
/** @file QvPersonBox (ucQvPersonBox1): a person's identity: names, title, key, tax number, identity card,
 *  profession, sex, nationality, birth date, employer and driving licence. SaveContact writes the contact
 *  and its tbContactos_Singulares row (contactdata.h). NomeHasChanged(nome, apelido, titulo) follows every
 *  change of the three names, and a load. The box keeps room for one field of its host; the Extra*
 *  properties give where, in twips from the box's corner. */
#include "contactbox.h"
#include "contactdata.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvPersonBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(QString TaxNumber READ TaxNumber)
    Q_PROPERTY(QString ContactName READ ContactName)
    Q_PROPERTY(QString ContactKey READ ContactKey)
    Q_PROPERTY(qint32 ExtraLabel_Left READ ExtraLabel_Left)
    Q_PROPERTY(qint32 ExtraLabel_Top READ ExtraLabel_Top)
    Q_PROPERTY(qint32 ExtraLabel_Width READ ExtraLabel_Width)
    Q_PROPERTY(qint32 ExtraField_Left READ ExtraField_Left)
    Q_PROPERTY(qint32 ExtraField_Top READ ExtraField_Top)
    Q_PROPERTY(qint32 ExtraField_Width READ ExtraField_Width)
public:
    explicit QvPersonBox(QWidget* parent = nullptr);

    QString TaxNumber() const;
    /** The person's names as nome_union stores them. */
    QString ContactName() const;
    QString ContactKey() const;
    qint32 ExtraLabel_Left() const;
    qint32 ExtraLabel_Top() const;
    qint32 ExtraLabel_Width() const;
    qint32 ExtraField_Left() const;
    qint32 ExtraField_Top() const;
    qint32 ExtraField_Width() const;

    /** Empties every field for a new contact (no Changed). */
    Q_INVOKABLE void ResetForNew();
    /** > 0 the id of the contact just created, -1 saved, 0 failure (reported; text in lastError()). */
    Q_INVOKABLE qint32 SaveContact(const QString& User);
    /** Once after the host has shown a loaded contact: the name field takes the focus. */
    Q_INVOKABLE void AfterLoad();

    PersonFields fields() const;
    void setFields(const PersonFields& f);
    QString lastError() const { return m_error; }

Q_SIGNALS:
    void NomeHasChanged(const QString& nome, const QString& apelido, const QString& titulo);

protected:
    bool load(qint32 id, bool* found) override;

private:
    void nameEdited();
    void fillCatalogues();
    QLineEdit *m_nome, *m_apelido, *m_chave, *m_tax, *m_bi, *m_empresa, *m_cargo, *m_dep, *m_empresaNo, *m_carta;
    QComboBox *m_titulo, *m_profissao, *m_sexo, *m_nac;
    QDateEdit *m_nascimento, *m_dataCarta;
    QWidget *m_extraLabel, *m_extraField;
    QString m_error;
};

} // namespace qv::contacts
