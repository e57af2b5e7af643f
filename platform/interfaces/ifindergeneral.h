#pragma once
/** @file QvFinder.General, early binding: the search library's public class. Members in the order callers
 *  rely on. Arguments that the class writes back are references; a left-out optional argument is an
 *  Empty QVariant (or 0 / "" for the typed ones). */
#include "qvpublished.h"
#include <QObject>
#include <QString>
#include <QVariant>

namespace qv {

class QV_PUBLISHED IFinderGeneral {
public:
    virtual ~IFinderGeneral() = default;
    /** 1. Opens a search as a window of its own; pick mode returns the picked key. */
    virtual QVariant AppShow(QVariant& RegistryEntry, QVariant& overRegisto, QVariant& oClass, QVariant& oTable,
                             QVariant& oStrWhere, QVariant& oHideMenus, QVariant& oExpandir) = 0;
    /** 2. Pick search that returns the record set of the list (a qv::db::RecordsetPtr), Empty when none. */
    virtual QVariant GetRecordset(QVariant& RegistryEntry, QVariant& oTable, QVariant& oStrWhere,
                                  QVariant& oHideMenus, QVariant& oExpandir) = 0;
    /** 3. Prepares and loads the window without showing it. */
    virtual QVariant AppLoad(QString& RegistryEntry, qint32& overRegisto, QString& oClass, QString& oTable,
                             QString& oStrWhere, qint32& oHideMenus, bool& oExpandir) = 0;
    /** 4. Keeps the user and scrambled password for the library; true. */
    virtual bool Login(const QString& extUser = QString(), const QString& extPassword = QString()) = 0;
    /** 5. Closes the window and releases its record objects. */
    virtual void ShutDown() = 0;
    /** 6. Opens a search for a key; pick mode (overRegisto False or left out on a new window) waits for the
     *  window and returns the picked key (Empty when none), writing the last list statement into oStrWhere
     *  and its table into oTable. */
    virtual QVariant OpenSearch(QVariant& RegistryEntry, QVariant& overRegisto, QVariant& oClass, QVariant& oTable,
                                QVariant& oStrWhere, QVariant& oHideMenus, QVariant& oExpandir, QObject* Caller,
                                qint32 clCurrentIndex, qint32 clCurrentObject, qint32 clLast_Related_ID) = 0;
};

} // namespace qv

#define QvIFinderGeneral_iid "org.quorvel.QvFinder.IGeneral/1"
Q_DECLARE_INTERFACE(qv::IFinderGeneral, QvIFinderGeneral_iid)
