#pragma once
// SANE for the tests: its configuration comes from one private folder whose dll.conf names the "test"
// backend (Debian's default leaves it commented out), and nothing else: no trailing ":" in
// SANE_CONFIG_DIR, so no system folder is read and no real hardware or network is probed. SANE takes the
// folder from the environment once per process, so the folder lives as long as the process; dll.conf is
// read again at each sane_init, so an empty one gives the no-scanner case.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class SaneDevices {
public:
    /** With the "test" devices, or (false) with none, until the object goes. */
    explicit SaneDevices(bool testDevices)
    {
        write(testDevices ? "test\n" : "");
    }
    ~SaneDevices() { write(""); }

private:
    static QString folder()
    {
        static QTemporaryDir* dir = [] {
            auto* d = new QTemporaryDir; // kept for the process: SANE keeps the path
            qputenv("SANE_CONFIG_DIR", QFile::encodeName(d->path()));
            return d;
        }();
        return dir->path();
    }
    static void write(const QByteArray& dllConf)
    {
        QFile f(folder() + QStringLiteral("/dll.conf"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(dllConf);
    }
};
