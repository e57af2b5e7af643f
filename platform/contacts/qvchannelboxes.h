#pragma once
/** @file The row boxes: QvAddressBox (ucQvAddressBox1, tbContactos_Moradas), QvPhoneBox (ucQvPhoneBox1,
 *  tbContactos_Telefones; AddNumber adds a number the host was given), QvPostBox (ucQvPostBox1,
 *  tbContactos_Emails) and QvNotesBox (ucQvNotesBox1, tbContactos_Obs; FontSize is the editor's point size).
 *  An address whose typed postal code is in the catalogue is stored by its cpostal_id and shows the
 *  catalogue's locality; otherwise code and locality are stored as typed. Country 173 when none is chosen. */
#include "rowsbox.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvAddressBox : public RowsBox {
    Q_OBJECT
public:
    explicit QvAddressBox(QWidget* parent = nullptr);

protected:
    bool load(qint32 id, bool* found) override;
    std::optional<Row> editorRow(QString* error) override;
    void showInEditor(const Row& row) override;
    void clearEditor() override;

private:
    void codeEdited();
    QLineEdit *m_descrit, *m_morada, *m_codigo, *m_localidade;
    QComboBox* m_pais;
};

class QV_CONTACTS_EXPORT QvPhoneBox : public RowsBox {
    Q_OBJECT
public:
    explicit QvPhoneBox(QWidget* parent = nullptr);
    /** Adds a number (its kind guessed: 3 for a mobile number, else 1); a repeat is not added. The number
     *  comes back trimmed. True when the box holds it afterwards. */
    Q_INVOKABLE bool AddNumber(QString& Number);

protected:
    std::optional<Row> editorRow(QString* error) override;
    void showInEditor(const Row& row) override;
    void clearEditor() override;

private:
    QLineEdit* m_numero;
    QComboBox* m_tipo;
};

class QV_CONTACTS_EXPORT QvPostBox : public RowsBox {
    Q_OBJECT
public:
    explicit QvPostBox(QWidget* parent = nullptr);

protected:
    std::optional<Row> editorRow(QString* error) override;
    void showInEditor(const Row& row) override;
    void clearEditor() override;

private:
    QLineEdit* m_email;
};

class QV_CONTACTS_EXPORT QvNotesBox : public RowsBox {
    Q_OBJECT
    Q_PROPERTY(qint32 FontSize READ FontSize WRITE setFontSize)
public:
    explicit QvNotesBox(QWidget* parent = nullptr);
    qint32 FontSize() const;
    void setFontSize(qint32 points);

protected:
    std::optional<Row> editorRow(QString* error) override;
    void showInEditor(const Row& row) override;
    void clearEditor() override;

private:
    QPlainTextEdit* m_obs;
};

} // namespace qv::contacts
