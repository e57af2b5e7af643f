// Builds the shortcut bar's file from its SQL text and draws the pictures its rows name:
//   qvmenubuild <menu.sql> <Menu.mdb> <Images folder>
// Pictures are 32 × 32 on a magenta ground (the bar's transparent colour); the "2" picture of a pair,
// shown under the pointer, is the lighter one.
#include "connection.h"
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {

// The picture depends on its name alone, so building again gives the same colours and shapes.
void draw(const QString& name, const QString& file)
{
    // The hash leaves out the extension and the character before it: "tool1.png" and "tool2.png"
    // both hash "tool", so a pair shares one colour and one shape.
    const QByteArray h = QCryptographicHash::hash(name.left(name.lastIndexOf(u'.') - 1).toUtf8(), QCryptographicHash::Md5);
    // Each channel lies between 60 and 199 (a byte of 255 gives 60 + 115 = 175), so the base
    // colour can't equal the magenta ground.
    QColor base(60 + quint8(h[0]) % 140, 60 + quint8(h[1]) % 140, 60 + quint8(h[2]) % 140);
    const bool over = name.contains(QStringLiteral("2."));
    if (over)
        base = base.lighter(140);
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    // Antialiasing stays off. Blended edge pixels would be neither outline nor exact magenta, and
    // would no longer match the transparent colour.
    QPainter p(&img);
    p.setPen(base.darker(150));
    p.setBrush(base);
    p.drawRoundedRect(3, 3, 25, 25, 5, 5);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    const int shape = quint8(h[3]) % 3;
    if (shape == 0)
        p.drawEllipse(10, 10, 12, 12);
    else if (shape == 1)
        p.drawRect(9, 9, 14, 14);
    else
        p.drawPolygon(QPolygon({QPoint(16, 8), QPoint(24, 23), QPoint(8, 23)}));
    p.end();
    img.save(file, "PNG");
}

} // namespace

// Returns 2 for a wrong number of arguments, 1 when the SQL can't be read or the database can't be
// built or put in place, and 0 otherwise.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "uso: qvmenubuild <menu.sql> <Menu.mdb> <pasta Images>\n");
        return 2;
    }
    QFile sql(QString::fromLocal8Bit(argv[1]));
    if (!sql.open(QIODevice::ReadOnly))
        return 1;
    const QString out = QString::fromLocal8Bit(argv[2]);
    // The database is built beside its final place and renamed at the end, so an SQL error leaves
    // an existing file as it was.
    const QString temp = out + QStringLiteral(".tmp");
    QFile::remove(temp);
    bool ok = true;
    QStringList pictures;
    {
        QFile empty(temp);
        // SQLite takes a file of no length as an empty database.
        ok = empty.open(QIODevice::WriteOnly) && empty.flush();
        empty.close();
        qv::db::ConnectionValues values;
        values.dataSource = QStringLiteral("sqlite:") + QFileInfo(temp).absoluteFilePath();
        values.initialCatalog = QStringLiteral("Menu");
        // The connection and its recordset live inside this block, so both are gone before the
        // file is renamed.
        qv::db::Connection db;
        ok = ok && db.Open(values);
        if (!ok)
            std::fprintf(stderr, "%s\n", qPrintable(db.LastErrorText()));
        QString statement;
        // A statement ends only where a line ends with a semicolon; one in mid-line does not split
        // it. Lines starting with two dashes are dropped, even inside a statement.
        for (const QString& line : QString::fromUtf8(sql.readAll()).split(u'\n')) {
            if (line.trimmed().startsWith(QStringLiteral("--")))
                continue;
            statement += line + u'\n';
            if (!line.trimmed().endsWith(u';'))
                continue;
            // After the first failure the remaining statements are skipped, since ok stays false.
            if (ok && db.Execute(statement) < 0) {
                std::fprintf(stderr, "%s\n", qPrintable(db.LastErrorText()));
                ok = false;
            }
            statement.clear();
        }
        const qv::db::RecordsetPtr rs = ok ? db.OpenRecordset(QStringLiteral("SELECT image1, image2 FROM tbShortcuts")) : nullptr;
        if (ok && !rs) {
            std::fprintf(stderr, "%s\n", qPrintable(db.LastErrorText()));
            ok = false;
        }
        // With no recordset neither MoveFirst nor the loop body runs. The names are collected here
        // and drawn once the database is in place.
        for (rs ? rs->MoveFirst() : void(); rs && !rs->EOF_(); rs->MoveNext())
            pictures << rs->Value(0).toString() << rs->Value(1).toString();
        db.Close();
    }
    if (!ok)
        return 1;
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(out);
    if (!QFile::rename(temp, out))
        return 1;
    QFile(out).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    const QDir images(QString::fromLocal8Bit(argv[3]));
    QDir().mkpath(images.path());
    for (const QString& p : pictures)
        draw(p, images.filePath(p));
    return 0;
}
