#pragma once
/** A public class for the component tests: served from a plugin and from a program on the bus. */
#include "components.h"
#include "currency.h"
#include "qvvariant.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

class TestGeneral : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
public:
    using QObject::QObject;

    QString caption() const { return m_caption; }
    void setCaption(const QString& c) { m_caption = c; }

    Q_INVOKABLE QString Echo(const QString& text) { return text; }
    Q_INVOKABLE int Add(int a, int b = 10) { return a + b; }
    Q_INVOKABLE double Half(double x) { return x / 2; }
    /** By-reference arguments: each one is changed for the caller. */
    Q_INVOKABLE bool Fill(QVariant& value, QString& text, int& count)
    {
        value = QStringLiteral("cheio");
        text += QStringLiteral("!");
        count += 1;
        return true;
    }
    /** What arrived: "Empty", "Null" or the type name and value. */
    Q_INVOKABLE QString Describe(const QVariant& v)
    {
        if (qv::IsEmpty(v))
            return QStringLiteral("Empty");
        if (qv::IsNull(v))
            return QStringLiteral("Null");
        return QString::fromLatin1(v.typeName()) + u':' + v.toString();
    }
    Q_INVOKABLE QString Optional(const QString& a, const QVariant& b = QVariant(), int c = 7)
    {
        return a + u'|' + Describe(b) + u'|' + QString::number(c);
    }
    Q_INVOKABLE QString Money(const qv::Currency& c) { return c.toString(); }
    Q_INVOKABLE qint64 Pid() { return QCoreApplication::applicationPid(); }
    /** Calls the caller back by name, the way out-of-process helpers notify their creator. */
    Q_INVOKABLE QString CallBack(QObject* target, const QString& text)
    {
        QVariantList args{text};
        QVariant result;
        const qv::ComponentError e = qv::CallByName(target, QStringLiteral("Notify"), args, &result);
        return e ? QStringLiteral("erro %1").arg(e.number) : result.toString();
    }
    Q_INVOKABLE void Quit() { QCoreApplication::exit(0); }

private:
    QString m_caption = QStringLiteral("Teste");
};
