/*
 * Offers the check as a yes or no answer and as a form for installing what is missing.
 */
#pragma once
/** @file QvSetupCheck.General: the installation check's public class. */
#include "frmmain.h"
#include "installcheck.h"
#include "isetupcheckgeneral.h"
#include <QObject>
#include <QPointer>

namespace setupcheck {

class General : public QObject, public qv::ISetupCheckGeneral {
    Q_OBJECT
    Q_INTERFACES(qv::ISetupCheckGeneral)
public:
    explicit General(QObject* parent = nullptr);
    ~General() override;
    Q_INVOKABLE bool CheckInstall() override;
    Q_INVOKABLE void Show() override;
    frmMain* window() const { return m_window; }

private:
    QList<SupportProgram> m_table;
    // Turns null when the form deletes itself on closing, which tells Show to make a new one.
    QPointer<frmMain> m_window;
};

} // namespace setupcheck
