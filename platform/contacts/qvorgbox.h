#pragma once
/** @file QvOrgBox (ucQvOrgBox1): an institution's identity: name, key, tax number, activity code, employees,
 *  capital, turnover, business area and company type. SaveContact writes the contact and its
 *  tbContactos_Institucionais row. NomeHasChanged(name) follows the name (and a load); a failure is told to
 *  the host through Error(number, message) rather than reported. */
#include "contactbox.h"
#include "contactdata.h"

class QComboBox;
class QLineEdit;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvOrgBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(QString TaxNumber READ TaxNumber)
    Q_PROPERTY(QString ContactName READ ContactName)
    Q_PROPERTY(QString ContactKey READ ContactKey)
public:
    explicit QvOrgBox(QWidget* parent = nullptr);

    QString TaxNumber() const;
    QString ContactName() const;
    QString ContactKey() const;

    Q_INVOKABLE void ResetForNew();
    /** > 0 the id of the contact just created, -1 saved, 0 failure (Error raised). */
    Q_INVOKABLE qint32 SaveContact(const QString& User);

    /** The fields; *ok false when a money field holds no number. */
    InstitutionFields fields(bool* ok = nullptr) const;
    void setFields(const InstitutionFields& f);
    QString lastError() const { return m_error; }

Q_SIGNALS:
    void NomeHasChanged(const QString& name);
    void Error(qint32 number, const QString& message);

protected:
    bool load(qint32 id, bool* found) override;

private:
    void fail(int number, const QString& message);
    QLineEdit *m_nome, *m_chave, *m_tax, *m_cae, *m_empregados, *m_capital, *m_volume;
    QComboBox *m_area, *m_tipo;
    QString m_error;
};

} // namespace qv::contacts
