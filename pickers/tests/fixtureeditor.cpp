// An editor made for the picker's save sequence: Alt+F opens "Ficheiro" with nothing chosen, its fourth
// entry saves as, the name box takes a pasted path, an existing file is overwritten after a question
// whose "Sim" is one Left away, and Alt+F4 closes it.
//   qvfixtureeditor <file>        edits file
//   qvfixtureeditor --clipboard   prints the clipboard's text and ends
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

/** Tells on the error stream every key the editor gets and where it goes (for a failing test's log). */
class KeyTrace : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
            auto* k = static_cast<QKeyEvent*>(e);
            std::fprintf(stderr, "key %x mods %x to %s %s\n", k->key(), unsigned(k->modifiers()), o->metaObject()->className(),
                         qPrintable(static_cast<QWidget*>(o)->window()->windowTitle()));
        }
        return false;
    }
};

/** "O ficheiro já existe. Substituir?" with "Sim" and "Não"; "Não" has the focus, Left moves to "Sim". */
class Overwrite : public QDialog {
public:
    explicit Overwrite(QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Guardar como"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("O ficheiro já existe. Substituir?")));
        auto* row = new QHBoxLayout;
        yes = new QPushButton(QStringLiteral("Sim"));
        no = new QPushButton(QStringLiteral("Não"));
        row->addWidget(yes);
        row->addWidget(no);
        l->addLayout(row);
        connect(yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(no, &QPushButton::clicked, this, &QDialog::reject);
        no->setFocus();
    }
    QPushButton* yes;
    QPushButton* no;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Left)
            yes->setFocus();
        else if (e->key() == Qt::Key_Right)
            no->setFocus();
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            (yes->hasFocus() ? yes : no)->click();
        else
            QDialog::keyPressEvent(e);
    }
};

class Editor : public QWidget {
public:
    explicit Editor(const QString& file) : m_file(file)
    {
        setWindowTitle(QStringLiteral("Editor de teste"));
        auto* l = new QVBoxLayout(this);
        m_text = new QPlainTextEdit;
        l->addWidget(m_text);
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            m_text->setPlainText(QString::fromUtf8(f.readAll()));
        m_menu = new QMenu(QStringLiteral("Ficheiro"), this);
        m_menu->addAction(QStringLiteral("Novo"));
        m_menu->addAction(QStringLiteral("Abrir"));
        m_menu->addAction(QStringLiteral("Guardar"));
        m_menu->addAction(QStringLiteral("Guardar como..."), this, [this] { QTimer::singleShot(0, this, [this] { saveAs(); }); });
        auto* alt = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F), this);
        connect(alt, &QShortcut::activated, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, 0))); });
        auto* close = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F4), this);
        close->setContext(Qt::ApplicationShortcut);
        connect(close, &QShortcut::activated, qApp, &QCoreApplication::quit);
        resize(500, 400);
        move(50, 50);
    }

private:
    void saveAs()
    {
        QDialog box(this);
        box.setWindowTitle(QStringLiteral("Guardar como"));
        auto* l = new QVBoxLayout(&box);
        auto* name = new QLineEdit;
        l->addWidget(new QLabel(QStringLiteral("Nome do ficheiro:")));
        l->addWidget(name);
        connect(name, &QLineEdit::returnPressed, &box, &QDialog::accept);
        name->setFocus();
        // Without a window manager nobody gives the focus back when a dialog goes: the editor takes it.
        const bool named = box.exec() == QDialog::Accepted && !name->text().isEmpty();
        activateWindow();
        if (!named)
            return;
        if (QFile::exists(name->text())) {
            Overwrite ask(this);
            const bool yes = ask.exec() == QDialog::Accepted;
            activateWindow();
            if (!yes)
                return;
        }
        QFile out(name->text());
        if (out.open(QIODevice::WriteOnly))
            out.write(("guardado pelo editor\n" + m_text->toPlainText()).toUtf8());
    }

    QString m_file;
    QPlainTextEdit* m_text;
    QMenu* m_menu;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--clipboard") {
        // Ask the owner of the clipboard once the connection is up.
        QTimer::singleShot(200, &app, [] {
            std::printf("[%s]\n", QApplication::clipboard()->text().toUtf8().constData());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
        return app.exec();
    }
    KeyTrace trace;
    app.installEventFilter(&trace);
    Editor editor(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    editor.show();
    editor.activateWindow();
    return app.exec();
}
