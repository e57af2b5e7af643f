#pragma once
/** @file Early-binding interface of "QvTimeKeeper.General", the task counter's public class. */
#include <QObject>

namespace qv {

class ITimeKeeperGeneral {
public:
    virtual ~ITimeKeeperGeneral() = default;
    /** 1. Runs the counter's start-up (login, lawyer check, counter window) and returns when it has ended. */
    virtual void Run() = 0;
};

} // namespace qv

#define QvTimeKeeperGeneral_iid "org.quorvel.QvTimeKeeper.General/1"
Q_DECLARE_INTERFACE(qv::ITimeKeeperGeneral, QvTimeKeeperGeneral_iid)
