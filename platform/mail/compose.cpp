/*
 * Holds the process-wide composer and transport as two pointers, each read through an accessor
 * that falls back to a built-in default while null.
 */
#include "compose.h"
#include <QFileInfo>

namespace qv::mail {

namespace {

class NoTransport : public Transport {
public:
    bool Send(const Message&, QString* error) override
    {
        if (error)
            *error = QStringLiteral("Não está configurado nenhum servidor de email.");
        return false;
    }
};

class DirectComposer : public Composer {
public:
    // Looks the transport up on every call, so a later setTransport takes effect; the refusal text
    // is dropped and only false returns.
    bool Compose(const Message& m) override { return transport().Send(m, nullptr); }
};

NoTransport g_noTransport;
DirectComposer g_directComposer;
Transport* g_transport = nullptr;
Composer* g_composer = nullptr;

} // namespace

QString AttachmentName(const Message& m, int i)
{
    // a given name is a name, never a path
    const QString given = QFileInfo(m.attachmentNames.value(i).trimmed()).fileName();
    // An index past either list yields an empty string; "docs/" also reduces to "", so the path's
    // file name is used.
    return given.isEmpty() ? QFileInfo(m.attachments.value(i)).fileName() : given;
}

Composer& composer() { return g_composer ? *g_composer : g_directComposer; }
void setComposer(Composer* c) { g_composer = c; }
Transport& transport() { return g_transport ? *g_transport : g_noTransport; }
void setTransport(Transport* t) { g_transport = t; }

} // namespace qv::mail
