/*
 * Lets a caller wait for a modeless editor as it would for a modal dialog, and gives the security
 * windows the session's user, the policy check and error reporting. RunWaited shows the editor,
 * disables the caller and spins a local event loop, which HideWatch quits when the editor hides or
 * is destroyed.
 */
#include "editorrun.h"
#include "console.h"
#include "dataenv.h"
#include "faultlog.h"
#include "modcheckpermissions.h"
#include "prompter.h"
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace qv::security {

namespace {

/** Ends the loop when the watched window hides or goes away. */
class HideWatch : public QObject {
public:
    HideWatch(QWidget* w, QEventLoop& loop) : m_loop(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide || e->type() == QEvent::Destroy)
            m_loop.quit();
        // False passes the event on, so the editor still handles its own hide.
        return false;
    }

private:
    QEventLoop& m_loop;
};

} // namespace

void RunWaited(QWidget* editor, const std::function<void(bool)>& setCallerEnabled)
{
    // Being a destructor, this enables the caller again on an exception too; an empty callback is
    // skipped.
    struct Enable {
        const std::function<void(bool)>& f;
        ~Enable()
        {
            if (f)
                f(true);
        }
    } again{setCallerEnabled};
    QPointer<QWidget> w(editor);
    QEventLoop loop;
    HideWatch watch(editor, loop);
    editor->show();
    if (setCallerEnabled)
        setCallerEnabled(false);
    // Loading inside show can already have hidden or deleted the editor. A quit sent before exec
    // is lost, so entering the loop then would wait forever.
    if (w && w->isVisible())
        loop.exec();
}

QString CurrentUser()
{
    return qv::console::BackroomSession::instance().CurrentUser;
}

QString CurrentPassword()
{
    return qv::console::BackroomSession::instance().CurrentPassword;
}

void SetCurrentPassword(const QString& scrambled)
{
    qv::console::BackroomSession::instance().CurrentPassword = scrambled;
}

bool HoldsPolicy(const QString& policy, const QString& refusal)
{
    if (modCheckPermissions::CheckSecurityPolicy(Data::SqlServer(), CurrentUser(), policy))
        return true;
    qv::MsgBox(refusal, qv::Mb::Critical | 4096, QStringLiteral("Sistema de Segurança"));
    return false;
}

void ReportFailure(const QString& module, const QString& procedure, const QString& description)
{
    qv::ReportErrorText(module, procedure, description);
}

} // namespace qv::security
