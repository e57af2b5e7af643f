#pragma once
/** @file Early-binding interface of "QvQuickBar.Load", the shortcut bar's public class. Members in their
 *  fixed order. The calling order: Login once, then Load; StarCountDown and StopCountDown while the bar is
 *  shown; ShutDown at the end. */
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv {

class IQuickBarLoad {
public:
    virtual ~IQuickBarLoad() = default;
    /** 1. Records Current_User and the stored connection values and tests User's log-in (Password
     *  scrambled with EncriptSerial). Omitted arguments are empty. */
    virtual bool Login(QString& User, QString& Password, QString& Current_User) = 0;
    /** 2. Shows the bar without waiting; false. */
    virtual bool Load() = 0;
    /** 3. Releases the action runner and closes the bar; false. */
    virtual bool ShutDown() = 0;
    /** 4. Starts the slide-out at once; Empty. */
    virtual QVariant StarCountDown() = 0;
    /** 5. Stops the hide countdown and brings the bar back; Empty. */
    virtual QVariant StopCountDown() = 0;
};

/** The shortcut action runner ("QvShortcutRunner.General"). Of the maker's runner the bar uses one member
 *  only, the third of its interface; that member is all this interface holds. */
class IShortcutRunner {
public:
    virtual ~IShortcutRunner() = default;
    /** Carries out an action text; Action then holds the title of a window to bring to the front, or "". */
    virtual void Run(QString& Action) = 0;
};

} // namespace qv

#define QvQuickBarLoad_iid "org.quorvel.QvQuickBar.Load/1"
Q_DECLARE_INTERFACE(qv::IQuickBarLoad, QvQuickBarLoad_iid)
#define QvShortcutRunner_iid "org.quorvel.QvShortcutRunner.General/1"
Q_DECLARE_INTERFACE(qv::IShortcutRunner, QvShortcutRunner_iid)
