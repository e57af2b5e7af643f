#pragma once
/** @file Sending a document by e-mail from a window (bank statement, archive, member printing): one
 *  compose seam. A window fills a Message and calls Compose; the installed composer shows it to the
 *  user, who sends or drops it; sending goes through the installed transport (the suite's SMTP client).
 *  Tests install a recording composer or transport. Nothing here holds or logs a password. */
#include <QString>
#include <QStringList>

namespace qv::mail {

struct Message {
    QString to;               ///< recipient address; may be empty (the user types it in the dialog)
    QString toName;           ///< optional display name of the recipient, while to is the one address given with it
    QString subject;
    QString text;             ///< plain text body, line breaks as the caller wrote them
    QStringList attachments;  ///< absolute paths of files to attach
    bool returnReceipt = false; ///< ask for a return receipt (Disposition-Notification-To)
    QString fromName;         ///< optional display name of the sender
    QStringList attachmentNames; ///< names the attachments go by, one per path ("" or missing: the file's own)
};

/** The name attachment i goes by: its attachmentNames entry without any folder, else the file's own name. */
QString AttachmentName(const Message& m, int i);

/** Delivers a composed message. */
class Transport {
public:
    virtual ~Transport() = default;
    /** True when the server accepted the message; else false with a Portuguese reason in *error. */
    virtual bool Send(const Message& m, QString* error) = 0;
};

/** Shows a message to the user, who sends it (through transport()) or drops it. */
class Composer {
public:
    virtual ~Composer() = default;
    /** True when the message was sent; false when dropped or when sending failed (the user was told). */
    virtual bool Compose(const Message& m) = 0;
};

/** The process composer; until one is installed, a composer that sends through transport() at once. */
Composer& composer();
/** Installs c (not owned); nullptr restores the default. */
void setComposer(Composer* c);

/** The process transport; until one is installed, a transport that refuses with a message. */
Transport& transport();
/** Installs t (not owned); nullptr restores the default. */
void setTransport(Transport* t);

/** Shorthand for composer().Compose(m). */
inline bool Compose(const Message& m) { return composer().Compose(m); }

} // namespace qv::mail
