#pragma once
/** @file Early-binding interface of the suite's progress window, the maker's component that long runs
 *  (mailings, letters, imports, batch runs, reports) create by class identity. */
#include <QObject>
#include <QString>

namespace qv {

/** The class identity the callers create it by, and the readable name it is registered under too. */
inline const QString ProgressWindowClassId = QStringLiteral("{AB18F605-1698-492B-A195-CD70DDB6BC37}");
inline const QString ProgressWindowClassName = QStringLiteral("QvProgress.General");

/** One instance per run: Start once, Advance per processed row, Close at the end (and on the failure
 *  path when the instance exists), then release it. Arguments are by reference and left unchanged. */
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    /** 1. Shows the window with the message, the title and a bar of Maximum steps (Flag: callers pass 0). */
    virtual void Start(int& Maximum, QString& Message, QString& Title, int& Flag) = 0;
    /** 2. Moves the bar by Step (callers pass 1) and keeps the window painted while the caller does not
     *  return to its event loop; user input is not processed. */
    virtual void Advance(int& Step) = 0;
    /** 3. Removes the window. Harmless without Start, and when repeated. */
    virtual void Close() = 0;
};

} // namespace qv

#define QvProgressWindow_iid "org.quorvel.QvProgress.General/1"
Q_DECLARE_INTERFACE(qv::IProgressWindow, QvProgressWindow_iid)
