#pragma once
/** @file QvTimeKeeper.General, the counter's public class, published on the session bus: Run performs
 *  the start-up. QvTimeKeeper.Status is a read-only view of the counter for whoever started it. */
#include "itimekeepergeneral.h"
#include <QObject>
#include <QStringList>
#include <functional>

namespace timekeeper {

class General : public QObject, public qv::ITimeKeeperGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::ITimeKeeperGeneral)
public:
    explicit General(QObject* parent = nullptr) : QObject(parent) {}
    /** Runs the start-up and returns when it has ended; a bus caller waits meanwhile. */
    Q_INVOKABLE void Run() override;
    /** Called after every Run (the program ends when no counter window was left). */
    void SetAfterRun(std::function<void()> after) { m_afterRun = std::move(after); }

private:
    std::function<void()> m_afterRun;
};

class Status : public QObject {
    Q_OBJECT
public:
    explicit Status(QObject* parent = nullptr) : QObject(parent) {}
    /** The objectName of the visible counter window ("frmCounter", "frmLogin"), "" when none is visible. */
    Q_INVOKABLE QString ShownWindow();
    /** The pending-task rows: key, "1" when ticked else "0", and the "Contador" text, joined by "|". */
    Q_INVOKABLE QStringList TaskRows();
};

} // namespace timekeeper
