#pragma once
/** @file QvPictureBox (ucQvPictureBox1): the contact's picture, kept in tbContactos_Fotos (so every user of the
 *  database sees it), scaled and compressed to at most MaxPictureBytes. "Imagem..." (btImagem) asks for a file,
 *  "Remover" (btRemoverImagem) takes the picture away. For a saved contact the change is written at once; for
 *  a new contact the picture is held until the host gives the box its ContactId. SettingsSection names the
 *  settings section under which the folder of the last picture is remembered. */
#include "contactbox.h"

class QLabel;

namespace qv::contacts {

class QV_CONTACTS_EXPORT QvPictureBox : public ContactBox {
    Q_OBJECT
    Q_PROPERTY(QString SettingsSection READ SettingsSection WRITE setSettingsSection)
public:
    explicit QvPictureBox(QWidget* parent = nullptr);
    QString SettingsSection() const { return m_section; }
    void setSettingsSection(const QString& s) { m_section = s; }
    /** Writes a picture held for a new contact once the contact has its id. */
    void setContactId(qint32 id) override;

    /** Asks for a picture file (the prompter's open-file dialog) and takes it. */
    Q_INVOKABLE bool LoadPicture();
    /** Takes a picture file by its path; False (with a message) when it is not a picture or too big. */
    Q_INVOKABLE bool SetPictureFile(const QString& Path);
    Q_INVOKABLE bool RemovePicture();
    /** The stored (or held) picture's bytes. */
    QByteArray picture() const { return m_picture; }
    bool pending() const { return m_pending; }
    /** Why the last write of a held picture failed; "" when it did not. */
    QString lastError() const { return m_error; }

protected:
    bool load(qint32 id, bool* found) override;

private:
    bool take(const QByteArray& bytes);
    void show();
    QLabel* m_image;
    QByteArray m_picture;
    QString m_format;
    QString m_section;
    QString m_error;
    bool m_pending = false;
};

} // namespace qv::contacts
