#pragma once
/** @file Our own notification popup and communications record class, created by class identity as the
 *  desktop's notices expect. */
#include "recordset.h"
#include <QFrame>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace qv::workbench {

/** Class names under which RegisterStandIns registers them (the notice pop-up and the communication record). */
inline const QString NotifyPopupClass = QStringLiteral("QvNotify.General");
inline const QString CommRecordClass = QStringLiteral("QvComunicacoes.General");

/** Registers both classes with the component registry (once per process). */
void RegisterStandIns();

/** A notice in the bottom-right corner of the screen; a click calls the owner's RetornoQVNotify(0, code)
 *  by name and closes the notice. It closes on its own after some seconds. */
class NotifyPopup : public QFrame {
    Q_OBJECT
public:
    explicit NotifyPopup(QWidget* parent = nullptr);
    /** Shows the notice and returns at once. Number and Flag are not used. */
    Q_INVOKABLE void ShowNotify(int& Number, QString& Title, QString& Text, QObject* Owner, QString& Code, bool& Flag);
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QString code() const { return m_code; }
    /** What a click does (tests call it directly). */
    void Click();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_title, m_text, m_code;
    QPointer<QObject> m_owner;
};

/** The communications record class: Login, then Registo shows the one communication. */
class CommRecord : public QObject {
    Q_OBJECT
public:
    explicit CommRecord(QObject* parent = nullptr);
    ~CommRecord() override;
    Q_INVOKABLE bool Login(QString& User, QString& Password);
    Q_INVOKABLE void Registo(QVariant& Rs, QVariant& Key, QString& Table, QString& LastSql, QObject* Caller);
    QString user() const { return m_user; }
    QString shownKey() const { return m_key; }
    QString shownSubject() const { return m_subject; }

private:
    QString m_user, m_key, m_subject;
    QPointer<QWidget> m_window;
};

} // namespace qv::workbench
