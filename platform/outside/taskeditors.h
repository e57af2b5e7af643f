#pragma once
/** @file The task counter's editors: outside record editors created by class identity. The counter calls
 *  their members by name, so any replacement that honours the members below works, in this process or over
 *  the bus. RegisterTaskCounterEditors registers our own small editors under those identities: record views
 *  for ObjectOpen and AbrirArquivo, an entry form for NovoLancamento and AssistenteLancamento, a list of
 *  works for AtribuirTrabalho and a date editor for ObjectOpenModal. Each calls its caller's RemoteKey back
 *  when it closes after a change (4003 with a task, 4004 with a time entry). */
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace qv::db {
class Connection;
}

namespace qv::outside {

inline const QString kEntryEditorClass = QStringLiteral("{993F2E41-9354-4024-ADCE-C05D698102CC}");
inline const QString kWizardClass = QStringLiteral("{F37AC64C-D1FA-4BCC-A2AC-76D45B1713CC}");
inline const QString kTaskEditorClass = QStringLiteral("{D4EA334D-C2ED-4E63-A0C7-C583757C2317}");
inline const QString kDossierEditorClass = QStringLiteral("{53E73AA4-8C81-4E27-AA94-FFC67C6A96BE}");
inline const QString kWorkEditorClass = QStringLiteral("{23E6AB47-B0A2-4958-AE2B-614814059ACF}");

/** Flags of RemoteKey: a task changed, a time entry changed. */
constexpr qint32 kFlagTask = 4003;
constexpr qint32 kFlagEntry = 4004;

/** The members of each editor, in the order of its interface (the counter calls them by name):
 *  - time-entry editor (interface {3F58ED65-D050-45BD-AB68-138DF2103210}): Login, ObjectOpen, NovoLancamento;
 *  - new-entry wizard ({E36F4542-FE1A-4C31-A683-3B3F7673CFB2}): Login, AtribuirTrabalho, AssistenteLancamento;
 *  - task editor ({146824AF-3395-4193-A7FA-85F5B8E2A09E}): Login, ObjectOpen;
 *  - dossier editor ({2746B7F2-912E-4E76-A77B-C5B8B5020E10}): Login, ObjectOpen, ObjectNew (never called),
 *    AbrirArquivo;
 *  - work editor ({C8974F35-92B2-493F-A709-E7C9F4E823DD}): Login, ObjectOpen, ObjectNew (never called),
 *    ObjectOpenModal.
 *  Login(User, Password) takes the user and the scrambled password by reference; ObjectOpen, AbrirArquivo and
 *  ObjectOpenModal take (tRs, PKey, Tabela, StrWhere, Caller, clCurrentIndex, clCurrentObject,
 *  clLast_Related_ID); NovoLancamento (Contacto_ID, Processo_ID, Tarefa_ID, Advogado_ID, Caller). */

/** Opens an editor's own connection at its Login (the counter's: the profile's application login). */
using EditorConnection = std::function<bool(qv::db::Connection&)>;

/** Registers the counter's own editors under the five class identities; each opens its connection with open. */
void RegisterTaskCounterEditors(EditorConnection open);

} // namespace qv::outside

