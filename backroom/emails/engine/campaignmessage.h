#pragma once
/** @file One recipient's campaign message made from an ".eml" template: four generated header lines
 *  (From, To, Subject, Date) in place of the template's own, then the template from its MIME header on,
 *  with its merge tokens ("<<name>>" and "&lt;&lt;name&gt;&gt;") replaced inside each text part, in
 *  that part's charset and transfer encoding. Bytes without tokens pass unchanged. */
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace emails {

/** One merge token and the text that replaces it (fillers already applied). */
struct MergeToken {
    QString name;
    QString value;
};

/** The values of one recipient, in the order the tokens are replaced. failed: the values could not be
 *  read, so every template line that holds a token goes out empty. */
struct MergeValues {
    QList<MergeToken> tokens;
    bool failed = false;
};

struct CampaignHeaders {
    QString senderName;  ///< display name of the From line
    QString fromAddress; ///< address of the From line
    QString to;          ///< the recipient's address
    QString subject;
    QDateTime date;      ///< local date and time of the Date line
};

/** The message for one recipient. merge == nullptr sends the template's lines unmerged. A template
 *  without a MIME header line gives an empty message. */
QByteArray BuildCampaignMessage(const QByteArray& templateBytes, const CampaignHeaders& headers,
                                const MergeValues* merge);

/** Replaces the tokens of values in text (bytes in a charset): each token in order, the "&lt;&lt;" form
 *  with its value HTML-escaped, then the "<<" form with the value as it stands; letters compared
 *  without regard to case; an empty value becomes one space; inserted text is not searched again for the
 *  same token. charset names the bytes' encoding; html puts characters outside the charset in as
 *  character references. */
QByteArray MergeText(const QByteArray& text, const MergeValues& values, const QByteArray& charset, bool html);

/** True when text holds "<<" or "&lt;&lt;" (any case). */
bool HasToken(const QByteArray& text);

} // namespace emails
