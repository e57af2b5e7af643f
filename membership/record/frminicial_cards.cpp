// The member window's cards: the member card in the modal preview, the health-plan card (DoReport) opened
// through the prompter.
#include "frminicial.h"
#include "safefile.h"
#include "healthcard.h"
#include "membercard.h"
#include "membershiplibrary.h"
#include "moderrors.h"
#include "modfiles.h"
#include "modregistry.h"
#include "prompter.h"
#include "qvvariant.h"
#include "reportpreview.h"
#include "shell.h"
#include "telloutcome.h"
#include <QDir>

namespace qv::membership {

namespace {

// The card handlers share this report: module, form name and ErrCommand stay fixed, and the
// procedure name tells which card failed.
void reportCard(const QString& procedure, const QString& description)
{
    modErrors::ReportDescription(QStringLiteral("Associados"), QStringLiteral("Associados"), QStringLiteral("frmInicial"), procedure,
                                 {qv::db::ErrCommand, description});
}

} // namespace

// path works both ways: an empty one is filled with the default file under the reports folder, a
// given one is kept. The result is that path when the card was made, or an empty string when it
// failed or was refused.
QString frmInicial::DoReport(QString& path)
{
    setMousePointer(11);
    const QString reports = modDirectorios::GetSpecialFolder(0) + QStringLiteral("/QV Reports");
    qv::MakeFolder(reports, qv::PrivateDirMode);
    if (path.isEmpty())
        path = reports + QStringLiteral("/CartaoSaude.doc");
    // A missing, null or blank UserTemplates falls back to Templates under the program folder;
    // trimming serves this test alone, so a usable value is taken as stored. With D:/T stored, the
    // template is D:/T/Seguros/CartaoSaude.doc.
    const QVariant stored = modRegistry::ObterValorString(MainKey(), QStringLiteral("UserTemplates"));
    const QString folder = qv::IsEmptyOrNull(stored) || stored.toString().trimmed().isEmpty() ? qv::ProgramDir() + QStringLiteral("/Templates")
                                                                                                : stored.toString();
    const fund::CardResult r = fund::MakeHealthCard(m_c, Contacto_ID, folder + QStringLiteral("/Seguros/CartaoSaude.doc"), path);
    setMousePointer(0);
    // A failure is reported here and returns at once, so TellOutcome below sees just a finished or
    // refused card.
    if (r.failed()) {
        reportCard(QStringLiteral("DoReport"), r.message);
        return QString();
    }
    // the one refusal: the card another program still holds
    return qv::TellOutcome(r, objectName(), QStringLiteral("DoReport"), QStringLiteral("Impressões")) ? path
                                                                                                   : QString();
}

void frmInicial::mnImprimirCartaoPlanoSaude_Click()
{
    QString path;
    const QString made = DoReport(path);
    // Empty means DoReport has already told the user why, so there is nothing to open or say.
    if (!made.isEmpty())
        qv::OpenDocument(made, QStringLiteral("Impressões"));
}

void frmInicial::printMemberCard(bool secondCopy, const QString& procedure)
{
    setMousePointer(11);
    qv::report::Report card;
    QString error;
    const bool read = fund::MemberCard(m_c, Contacto_ID, secondCopy, &card, &error);
    // The pointer goes back before either the error report or the preview, so neither opens under
    // the busy pointer.
    setMousePointer(0);
    if (!read) {
        reportCard(procedure, error);
        return;
    }
    qv::report::ShowPreview(card, this);
}

void frmInicial::mnImprimirCartaoAssociado_Click()
{
    printMemberCard(false, QStringLiteral("mnImprimirCartaoAssociado_Click"));
}

void frmInicial::mnImprimirCartaoAssociado2_Click()
{
    printMemberCard(true, QStringLiteral("mnImprimirCartaoAssociado2_Click"));
}

} // namespace qv::membership
