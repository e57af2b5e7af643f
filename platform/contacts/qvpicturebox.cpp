/*
 * Shows one contact's picture and lets the user replace or remove it. LoadPicture asks for a path,
 * SetPictureFile reads the file and take prepares the bytes; from there a positive ContactId leads
 * to a write at once, otherwise m_pending holds them until setContactId gets a real id. m_picture
 * is what show draws from, so a change of the bytes has to be followed by show. ready must have
 * answered true before db() is dereferenced.
 */
#include "qvpicturebox.h"
#include "settingskey.h"
#include "boxwidgets.h"
#include "contactlinks.h"
#include "prompter.h"
#include "registrystore.h"
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace qv::contacts {

namespace {
QString settingsKey(const QString& section)
{
    return qv::SettingsKey({section, QStringLiteral("Contactos")}, qv::SettingsHive::User);
}
} // namespace

QvPictureBox::QvPictureBox(QWidget* parent) : ContactBox(parent)
{
    setObjectName(QStringLiteral("ucQvPictureBox1"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    m_image->setFixedSize(120, 150);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFrameShape(QFrame::StyledPanel);
    v->addWidget(m_image);
    auto* pick = ui::button(this, "btImagem", QStringLiteral("Imagem..."));
    auto* drop = ui::button(this, "btRemoverImagem", QStringLiteral("Remover"));
    v->addWidget(pick);
    v->addWidget(drop);
    v->addStretch(1);
    connect(pick, &QPushButton::clicked, this, [this] { LoadPicture(); });
    connect(drop, &QPushButton::clicked, this, [this] { RemovePicture(); });
}

void QvPictureBox::show()
{
    QPixmap pm;
    // Empty bytes, or bytes that do not decode, clear the label. The label's fixed size bounds the
    // scaling: a 480 x 320 picture shrinks by 4 to 120 x 80 inside 120 x 150.
    if (!m_picture.isEmpty() && pm.loadFromData(m_picture))
        m_image->setPixmap(pm.scaled(m_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_image->clear();
}

bool QvPictureBox::load(qint32 id, bool* found)
{
    // a held picture is dropped by a new record and replaced by what a saved contact has
    m_pending = false;
    m_picture.clear();
    m_format.clear();
    // A new record (id 0 or less) needs no connection: it shows an empty box, succeeds and leaves
    // *found as the caller set it.
    if (id > 0) {
        if (!ready(QStringLiteral("LoadContact"))) {
            show();
            return false;
        }
        QString why;
        // The namespace is spelled out because the member LoadPicture() would otherwise hide the
        // function that reads the database.
        const auto pic = qv::contacts::LoadPicture(*db(), id, &why);
        if (!pic) {
            report(QStringLiteral("LoadContact"), why);
            show();
            return false;
        }
        m_picture = *pic;
        *found = true;
    }
    show();
    return true;
}

void QvPictureBox::setContactId(qint32 id)
{
    ContactBox::setContactId(id);
    m_error.clear();
    // The held picture stays held until a load: a save rolled back writes it again the next time.
    if (!m_pending || id <= 0)
        return;
    if (!ready(QStringLiteral("ContactId"))) {
        m_error = QStringLiteral("A ligação à base de dados não está definida ou está fechada.");
        return;
    }
    if (!WritePicture(*db(), id, m_picture, m_format, user(), &m_error))
        report(QStringLiteral("ContactId"), m_error);
}

bool QvPictureBox::take(const QByteArray& bytes)
{
    QString format;
    const QByteArray prepared = PreparePicture(bytes, &format);
    if (prepared.isEmpty()) {
        qv::MsgBox(QStringLiteral("O ficheiro escolhido não é uma imagem que possa ser guardada."),
                   qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
        return false;
    }
    // The write comes before m_picture is replaced, so when it fails the box goes on showing the
    // picture it had.
    if (ContactId() > 0) {
        if (!ready(QStringLiteral("LoadPicture")))
            return false;
        QString why;
        if (!WritePicture(*db(), ContactId(), prepared, format, user(), &why)) {
            report(QStringLiteral("LoadPicture"), why);
            return false;
        }
    } else {
        m_pending = true;
        markChanged();
    }
    m_picture = prepared;
    m_format = format;
    show();
    return true;
}

bool QvPictureBox::SetPictureFile(const QString& Path)
{
    QFile f(Path);
    // Checked by size before readAll, so a huge file is not pulled into memory; exactly
    // MaxPictureFileBytes still passes.
    if (!f.exists() || f.size() > MaxPictureFileBytes || !f.open(QIODevice::ReadOnly)) {
        qv::MsgBox(QStringLiteral("O ficheiro escolhido não existe ou é demasiado grande."),
                   qv::Mb::OkOnly | qv::Mb::Information, window()->windowTitle());
        return false;
    }
    return take(f.readAll());
}

bool QvPictureBox::LoadPicture()
{
    const QString key = settingsKey(m_section.isEmpty() ? QString(qv::MainSettingsSection) : m_section);
    const auto last = qv::RegistryStore::Query(key, QStringLiteral("PictureFolder"));
    const QString folder = last && last->kind == qv::RegKind::Text ? last->text : QString();
    const QString path = qv::prompter().OpenFile(QStringLiteral("Imagem do contacto"), folder,
                                                 QStringLiteral("Imagens (*.jpg *.jpeg *.png *.bmp *.gif)|*.jpg;*.jpeg;*.png;*.bmp;*.gif"));
    if (path.isEmpty())
        return false;
    // Remembered before the file is examined, so the next dialog opens in this folder even when
    // the picture is refused.
    qv::RegistryStore::SetText(key, QStringLiteral("PictureFolder"), QFileInfo(path).absolutePath());
    return SetPictureFile(path);
}

bool QvPictureBox::RemovePicture()
{
    if (m_picture.isEmpty())
        return true;
    if (ContactId() > 0) {
        if (!ready(QStringLiteral("RemovePicture")))
            return false;
        QString why;
        // Empty bytes with an empty format are how the removal is passed to WritePicture.
        if (!WritePicture(*db(), ContactId(), QByteArray(), QString(), user(), &why)) {
            report(QStringLiteral("RemovePicture"), why);
            return false;
        }
    }
    // Dropping the hold keeps a later setContactId from writing a picture that is gone.
    m_pending = false;
    m_picture.clear();
    show();
    return true;
}

} // namespace qv::contacts
