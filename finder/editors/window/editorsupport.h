#pragma once
/** @file What the editor windows share: their error report, the opener's members read by name, the
 *  pictures of their image lists and the tool-window look. */
#include <QIcon>
#include <QString>
#include <QVariant>

class QObject;
class QWidget;

namespace qv::finder::editors {

/** Reports under the editors' convention: "Pesquisas", "QvFinderApp.EXE", form, procedure and the
 *  description alone; number 0 and 3709 are not reported. */
void ReportEditorError(const QString& form, const QString& procedure, int number, const QString& description,
                       const QString& label = QStringLiteral("QvFinderApp.EXE"));

/** A member of the opener read by name (`Pesquisa_ID`, `strWhere`, ...); Empty when it has none. */
QVariant MainMember(QObject* mainClass, const QString& member);
/** Calls a member of the opener by name; failures are reported for form/procedure. */
void CallMain(QObject* mainClass, const QString& member, const QVariantList& args, const QString& form,
              const QString& procedure);

/** Picture n (1 field, 2 table or chosen, 3 order) of the editors' image lists. */
QIcon EditorPicture(int n);

/** A fixed tool window (no minimise or maximise, not in the task bar) owned by owner, of size w x h twips. */
void MakeToolWindow(QWidget* w, QWidget* owner, int twWidth, int twHeight, const QString& caption);
/** Centres w over its owner (or the screen when it has none). */
void CentreOnOwner(QWidget* w);
/** Centres w on the screen. */
void CentreOnScreen(QWidget* w);

} // namespace qv::finder::editors
