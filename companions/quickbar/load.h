#pragma once
/** @file QvQuickBar.Load (QuickBarLoad), the shortcut bar's public class, and the action runner QvShortcutRunner.General. */
#include "frmatalhos.h"
#include "iquickbarload.h"
#include <QObject>
#include <QPointer>

namespace quickbar {

class QuickBarLoad : public QObject, public qv::IQuickBarLoad {
    Q_OBJECT
    Q_INTERFACES(qv::IQuickBarLoad)
public:
    explicit QuickBarLoad(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE bool Login(QString& User, QString& Password, QString& Current_User) override;
    Q_INVOKABLE bool Load() override;
    Q_INVOKABLE bool ShutDown() override;
    Q_INVOKABLE QVariant StarCountDown() override;
    Q_INVOKABLE QVariant StopCountDown() override;

    /** Makes every new bar with these (tests: pointer and clock). */
    static void SetBarSetup(std::function<void(frmAtalhos*)> setup);
};

/** Carries out "program[|title]": starts the program of that name in the program folder, without a
 *  shell and without arguments, and answers title. A name holding "/" or ".." starts nothing. */
class ShortcutRunner : public QObject, public qv::IShortcutRunner {
    Q_OBJECT
    Q_INTERFACES(qv::IShortcutRunner)
public:
    explicit ShortcutRunner(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void Run(QString& Action) override;
};

} // namespace quickbar
