#pragma once
/** @file QvLauncher.General: the launcher's public class, published on the session bus. Holds no state. */
#include "ilaunchergeneral.h"
#include <QObject>
#include <QVariant>

namespace launcher {

class General : public QObject, public qv::ILauncherGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::ILauncherGeneral)
public:
    explicit General(QObject* parent = nullptr);

    Q_INVOKABLE bool MakeLogin(QVariant& Username, QVariant& Password) override;
    Q_INVOKABLE void Start() override;
    Q_INVOKABLE void RunEntry(QString& Str) override;
    Q_INVOKABLE void NovaVersao_Alert() override;
    Q_INVOKABLE void NotNovaVersao_Alert() override;
    Q_INVOKABLE void RetornoQVNotify(qint16& Retorno, QString& ProcedureCode) override;
};

/** A read-only view of the launcher's state for whoever started it (published as
 *  "QvLauncher.Status"): which launcher window is showing. */
class Status : public QObject {
    Q_OBJECT
public:
    explicit Status(QObject* parent = nullptr) : QObject(parent) {}
    /** The objectName of the visible launcher window ("frmLogin", "frmInstallDemo", "frmStartUP",
     *  "frmDefinicoes"), "" when none is visible. */
    Q_INVOKABLE QString ShownWindow();
};

} // namespace launcher
