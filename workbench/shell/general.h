#pragma once
/** @file The desktop's public classes: General (Show) and OwnerForm (GetForm). */
#include "frmloading.h"
#include "iworkbenchgeneral.h"
#include <QObject>
#include <QPointer>

namespace qv::workbench {


/** "QvWorkbench.General": receives the session from the launcher. */
class General : public QObject, public qv::IWorkbenchGeneral {
    Q_OBJECT
public:
    explicit General(QObject* parent = nullptr);
    Q_INVOKABLE void Show(QString& ConnString, QString& Dbase, QString& CUser, QString& CPassword, QObject* Caller,
                          QString& strREGKEY) override;
    FrmLoading* Loading() const { return m_loading; }

private:
    QPointer<FrmLoading> m_loading;
};

/** "QvWorkbench.OwnerForm": the desktop's main window for components that need an owner. */
class OwnerForm : public QObject, public qv::IWorkbenchOwnerForm {
    Q_OBJECT
public:
    explicit OwnerForm(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QObject* GetForm() override;
};

} // namespace qv::workbench
