// A window titled "Janela de Teste" that a shortcut starts; it ends by itself after a minute.
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Janela de Teste"));
    w.resize(300, 200);
    w.move(400, 300);
    w.show();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
