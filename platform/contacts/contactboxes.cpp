/*
 * Creates the boxes of a contact form, gives them a connection, loads or empties them together and
 * saves their content as one contact. SaveContactRecord checks the identity first, then writes the
 * person or organisation, the rows of the other boxes and the caller's extra data in one
 * transaction. A failure after the identity is written takes a new id back from the boxes that
 * were told it. After the commit the saved boxes are read again. The singular flag chooses the
 * person box over the organisation box.
 */
#include "contactboxes.h"
#include "prompter.h"
#include "qvaccessbox.h"
#include "qvchannelboxes.h"
#include "qvcontactchannelsbox.h"
#include "qvkindbox.h"
#include "qvlinksbox.h"
#include "qvorgbox.h"
#include "qvpersonbox.h"
#include "qvpicturebox.h"
#include "qvtiebox.h"

namespace qv::contacts {

ContactBoxes ContactBoxes::Create(QWidget* parent)
{
    ContactBoxes b;
    b.person = new QvPersonBox(parent);
    b.org = new QvOrgBox(parent);
    b.picture = new QvPictureBox(parent);
    b.address = new QvAddressBox(parent);
    b.phone = new QvPhoneBox(parent);
    b.email = new QvPostBox(parent);
    b.kind = new QvKindBox(parent);
    b.tie = new QvTieBox(parent);
    b.linkline = new QvContactChannelsBox(parent);
    b.notes = new QvNotesBox(parent);
    b.links = new QvLinksBox(parent);
    b.access = new QvAccessBox(parent);
    return b;
}

void ContactBoxes::SetConnection(Connection* c) const
{
    // Boxes that are not set are skipped here, whereas LoadAll and ResetForNew use theirs without
    // a check.
    for (ContactBox* box : std::initializer_list<ContactBox*>{person, org, address, phone, email, links, tie, notes,
                                                               access, kind, picture, linkline})
        if (box)
            box->setConnection(c);
}

bool ContactBoxes::LoadAll(qint32 id, bool singular, const QString& user, const QString& password) const
{
    bool ok = true;
    bool found = false;
    person->setVisible(singular);
    org->setVisible(!singular);
    ContactBox* identity = singular ? static_cast<ContactBox*>(person) : static_cast<ContactBox*>(org);
    // The nullptr leaves each box on the connection it has, so SetConnection comes first. The call
    // stands left of && so that the remaining boxes still load after one has failed; found is
    // overwritten each time and not passed on.
    for (ContactBox* box : std::initializer_list<ContactBox*>{identity, picture, address, phone, email, kind, tie, notes})
        ok = box->LoadContact(id, false, nullptr, found, user, password) && ok;
    // Reset so that a filter used for the previous contact does not carry over to this one.
    linkline->setStateFilter(0);
    linkline->setDaysBack(0);
    ok = linkline->LoadContact(id, false, nullptr, found, user, password) && ok;
    ok = links->LoadContact(id, false, nullptr, found, user, password) && ok;
    notes->setFontSize(12);
    return ok;
}

void ContactBoxes::ResetForNew(bool singular) const
{
    // Both identity boxes are reset, not just the one about to be shown, so either can be used
    // next.
    org->ResetForNew();
    person->ResetForNew();
    address->ResetForNew();
    phone->ResetForNew();
    email->ResetForNew();
    links->ResetForNew();
    person->setVisible(singular);
    org->setVisible(!singular);
    bool found = false;
    for (ContactBox* box : std::initializer_list<ContactBox*>{singular ? static_cast<ContactBox*>(person) : org, picture,
                                                               address, phone, email, kind, tie, linkline, notes})
        box->LoadContact(QVariant(), true, nullptr, found);
    // links is not in the loop above; SaveContactRecord sets this back to true once the contact is
    // committed.
    links->setRecordSaved(false);
}

namespace {

SaveOutcome failure(const QString& what, const QString& why, const QString& caption)
{
    SaveOutcome o;
    o.kind = qv::Outcome::Kind::Failed;
    // The reason is left out when it is empty or equal to what, so the same sentence is not shown
    // twice.
    o.message = why.isEmpty() || why == what ? what : what + QStringLiteral("\n\n") + why;
    o.title = caption;
    o.style = qv::Mb::OkOnly;
    return o;
}

} // namespace

SaveOutcome SaveContactRecord(Connection& c, const ContactBoxes& b, bool singular, qint32 contactId,
                              const QString& user, const QString& caption, const ExtraWrites& extra, bool withNotes)
{
    if (c.State() != 1)
        return failure(QStringLiteral("Erro na gravação."), QStringLiteral("A ligação à base de dados está fechada."), caption);
    const QString tax = singular ? b.person->TaxNumber() : b.org->TaxNumber();
    const QString name = singular ? b.person->ContactName() : b.org->ContactName();
    const QString key = singular ? b.person->ContactKey() : b.org->ContactKey();
    // Runs before the transaction starts, so a refusal has nothing to roll back. A check that
    // itself failed is reported as a save error; a refusal goes back with its own text.
    if (const auto refusal = CheckIdentity(c, singular, tax, name, key, contactId, caption)) {
        if (refusal->failed())
            return failure(QStringLiteral("Erro na gravação."), refusal->message, caption);
        SaveOutcome o;
        // Copies just the Outcome part; the id and created fields keep their defaults.
        static_cast<qv::Outcome&>(o) = *refusal;
        return o;
    }

    QList<ContactBox*> given; // boxes told a new contact's id, told 0 again when it is rolled back
    // Without this, boxes would keep an id whose contact was rolled back and write their next rows
    // against it. For an existing contact the list is empty and nothing happens.
    auto undo = [&] {
        for (ContactBox* box : given)
            box->setContactId(contactId);
    };
    // A return before commit() leaves the transaction to be rolled back, so no partly saved
    // contact remains.
    qv::db::Transaction t(c);
    const qint32 r = singular ? b.person->SaveContact(user) : b.org->SaveContact(user);
    if (r == 0)
        return failure(QStringLiteral("Erro na gravação."), singular ? b.person->lastError() : b.org->lastError(), caption);
    // A positive r is the id of a new contact, 0 is a failure and a negative r means an existing
    // one was saved: r = -1 with contactId 40 gives id 40.
    const qint32 id = r > 0 ? r : contactId;
    if (r > 0) {
        // These boxes need the new id before the SaveChanges calls below, since their rows are
        // written against it.
        for (ContactBox* box : std::initializer_list<ContactBox*>{b.picture, b.address, b.phone, b.email, b.kind, b.notes}) {
            box->setContactId(id);
            given << box;
        }
        // setContactId returns nothing, so the picture box's error text is how a failed image
        // write shows.
        if (!b.picture->lastError().isEmpty()) {
            undo();
            return failure(QStringLiteral("Erro: gravação da imagem"), b.picture->lastError(), caption);
        }
    }
    // Saved in this order up to the first failure. Without withNotes the last entry is nullptr and
    // is skipped.
    const struct {
        RowsBox* box;
        const char* what;
    } families[] = {{b.address, "Erro: gravação de moradas"},
                    {b.phone, "Erro: gravação de telefones"},
                    {b.email, "Erro: gravação de emails"},
                    {withNotes ? b.notes : nullptr, "Erro: gravação de observações"}};
    for (const auto& f : families)
        if (f.box && !f.box->SaveChanges(user)) {
            undo();
            return failure(QString::fromUtf8(f.what), f.box->lastError(), caption);
        }
    // Here -1 is the success value, unlike the true of the rows boxes.
    if (b.kind->HasChanges() && b.kind->SaveChanges(user) != -1) {
        undo();
        return failure(QStringLiteral("Erro: gravação de tipo de contacto"), QString(), caption);
    }
    QString why;
    // Runs inside the transaction with the final id, so the caller's writes stand or fall with the
    // contact.
    if (extra && !extra(id, r > 0, &why)) {
        undo();
        return failure(QStringLiteral("Erro na gravação."), why, caption);
    }
    if (!t.commit()) {
        undo();
        return failure(QStringLiteral("Erro na gravação."), c.LastErrorText(), caption);
    }

    bool found = false;
    ContactBox* identity = singular ? static_cast<ContactBox*>(b.person) : static_cast<ContactBox*>(b.org);
    // The contact is already committed, so the results of these loads are ignored and cannot turn
    // the save into a failure.
    QList<ContactBox*> reread{identity, b.picture, b.address, b.phone, b.email, b.kind};
    // Notes that were not saved are not read again, as that would replace the text still in the
    // box.
    if (withNotes)
        reread << b.notes;
    for (ContactBox* box : reread)
        box->LoadContact(id, false, nullptr, found);
    b.links->setRecordSaved(true);
    // For a new contact these three boxes now get its id; for an existing one they keep what they
    // show.
    if (r > 0) {
        b.links->LoadContact(id, false, nullptr, found);
        b.linkline->LoadContact(id, false, nullptr, found);
        b.tie->LoadContact(id, false, nullptr, found);
    }
    SaveOutcome o;
    o.id = id;
    o.created = r > 0;
    return o;
}

} // namespace qv::contacts
