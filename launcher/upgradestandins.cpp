// Stand-ins for the maker's upgrade checker and notification popup.
#include "upgradestandins.h"
#include "components.h"
#include "prompter.h"
#include <QTimer>

namespace launcher {

namespace {
// Stays -1 until the first Check; every checker in the process shares it.
int g_lastVersion = -1;
}

int UpgradeChecker::LastCheckedVersion()
{
    return g_lastVersion;
}

void UpgradeChecker::Check(QObject* callback, int version)
{
    g_lastVersion = version;
    QPointer<QObject> target = callback;
    // The zero timer lets Check return before the answer arrives. If callback is destroyed in
    // between, the QPointer reads null and the answer is dropped; a null callback ends the same
    // way.
    QTimer::singleShot(0, [target] {
        if (!target)
            return;
        QVariantList none;
        qv::CallByName(target, QStringLiteral("NotNovaVersao_Alert"), none);
    });
}

void UpgradeChecker::Install(int version)
{
    Q_UNUSED(version);
    qv::MsgBox(QStringLiteral("A instalação automática de novas versões não está disponível nesta plataforma."),
               qv::Mb::Information, QStringLiteral("Upgrades"));
}

void NotifyPopup::Show(int kind, const QString& title, const QString& text, QObject* owner,
                       const QString& procedureCode, bool flag)
{
    Q_UNUSED(kind);
    Q_UNUSED(owner);
    Q_UNUSED(procedureCode);
    Q_UNUSED(flag);
    // MsgBox takes the text before the title, the reverse of this method's own order.
    qv::MsgBox(text, qv::Mb::Information, title);
}

void RegisterUpgradeStandIns()
{
    // Each creation gives a new object without a parent.
    qv::Components::RegisterClass(QStringLiteral("QvUpgrade.General"), [] { return new UpgradeChecker(); });
    qv::Components::RegisterClass(QStringLiteral("QvNotify.General"), [] { return new NotifyPopup(); });
}

} // namespace launcher
