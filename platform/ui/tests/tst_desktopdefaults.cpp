// What every program sets before its first window, seen through real widgets under LANG=C: Portuguese
// month and day names, Portuguese file dialogs that open where the user expects, and the design font
// whose widths the windows' twips positions were made for.
#include "desktopdefaults.h"
#include "qtprompter.h"
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>

namespace {

/** Runs look on the file dialog the prompter shows, then closes it choosing pick (cancels when empty). */
void WhenDialogShows(const std::function<void(QFileDialog*)>& look, const QString& pick = QString())
{
    QTimer::singleShot(0, [look, pick] {
        QFileDialog* d = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())), 5000);
        look(d);
        if (pick.isEmpty()) {
            d->reject();
        } else {
            d->selectFile(pick);
            QMetaObject::invokeMethod(d, "accept");
        }
    });
}

} // namespace

class TestDesktopDefaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The test command runs under a C locale: what the programs set must not come from LANG.
        QVERIFY2(QLocale::system().language() != QLocale::Portuguese, qPrintable(QLocale::system().name()));
        QVERIFY(m_home.isValid());
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Documents")));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("cartas/arquivo")));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("modelos")));
        QFile f(m_home.filePath(QStringLiteral("cartas/minuta.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    void calendarSpeaksPortuguese()
    {
        QCOMPARE(QLocale().name(), QStringLiteral("pt_PT"));
        QCalendarWidget calendar;
        calendar.setSelectedDate(QDate(2025, 12, 1));
        calendar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&calendar));
        auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), QStringLiteral("dezembro"));
        auto* view = calendar.findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(view);
        // Row 0 holds the day names, Monday first.
        QStringList days;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            days << view->model()->index(0, c).data().toString().toLower();
        for (const char* day : {"domingo", "segunda", "sábado"})
            QVERIFY2(days.contains(QString::fromUtf8(day)), qPrintable(days.join(u'|')));
    }

    void fileDialogSpeaksPortuguese()
    {
        QStringList shown;
        WhenDialogShows([&shown](QFileDialog* d) {
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisibleTo(d))
                    shown << l->text().remove(u'&');
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            d->setViewMode(QFileDialog::Detail);
            if (tree)
                for (int c = 0; c < tree->model()->columnCount(); ++c)
                    shown << tree->model()->headerData(c, Qt::Horizontal).toString();
            // The kind of a folder, once the folder is read.
            if (tree) {
                const QModelIndex root = tree->rootIndex();
                QTRY_VERIFY(tree->model()->rowCount(root) > 0);
                for (int r = 0; r < tree->model()->rowCount(root); ++r)
                    if (tree->model()->index(r, 0, root).data().toString() == QLatin1String("arquivo"))
                        shown << tree->model()->index(r, 2, root).data().toString();
            }
        });
        qv::QtPrompterInstance().OpenFile(QStringLiteral("Escolha"), m_home.filePath(QStringLiteral("cartas")), QStringLiteral("Texto|*.txt"));
        QVERIFY2(shown.contains(QStringLiteral("Pasta")), qPrintable(shown.join(u'|')));
        for (const char* english : {"Look in:", "File name:", "Files of type:", "Name", "Size", "Type", "Date Modified", "Folder"})
            QVERIFY2(!shown.contains(QLatin1String(english)), qPrintable(shown.join(u'|')));
    }

    void fileListSpeaksPortuguese()
    {
        // A file with a long name and a known date, in a folder of its own.
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("lista")));
        const QString name = QStringLiteral("Relatório de quotas pagas em dezembro de 2025.csv");
        QFile f(m_home.filePath(QStringLiteral("lista/") + name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(QByteArray(434, 'x')), 434);
        QVERIFY(f.flush());
        const QDateTime when(QDate(2025, 12, 17), QTime(9, 5));
        QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
        f.close();
        QString date, native;
        QStringList cut;
        const auto look = [&](QFileDialog* d) {
            native = d->testOption(QFileDialog::DontUseNativeDialog) ? QString() : QStringLiteral("nativo");
            d->setViewMode(QFileDialog::Detail);
            auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            QVERIFY(tree);
            QTRY_VERIFY(tree->model()->rowCount(tree->rootIndex()) > 0);
            QModelIndex row;
            for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r)
                if (tree->model()->index(r, 0, tree->rootIndex()).data().toString() == name)
                    row = tree->model()->index(r, 0, tree->rootIndex());
            QVERIFY(row.isValid());
            date = row.siblingAtColumn(3).data().toString();
            QTest::qWait(100);
            // At the size it opens at, no caption and no entry of the row cut, by its column or by the list's
            // edge, and the dialog inside the screen's free area.
            if (!d->screen()->availableGeometry().contains(d->frameGeometry()))
                cut << QStringLiteral("diálogo fora do ecrã");
            QHeaderView* header = tree->header();
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 0; c < header->count(); ++c) {
                if (header->isSectionHidden(c))
                    continue;
                const QString caption = tree->model()->headerData(c, Qt::Horizontal).toString();
                if (header->fontMetrics().horizontalAdvance(caption) + 2 * margin > header->sectionSize(c)
                    || header->sectionPosition(c) + header->sectionSize(c) > tree->viewport()->width())
                    cut << caption;
                const QModelIndex i = row.siblingAtColumn(c);
                QStyleOptionViewItem option;
                option.initFrom(tree);
                option.widget = tree;
                const int need = tree->itemDelegateForIndex(i)->sizeHint(option, i).width();
                if (need > header->sectionSize(c) || header->sectionPosition(c) + need > tree->viewport()->width())
                    cut << i.data().toString();
            }
        };
        // Opened again on the folder the first one read, too.
        for (int round = 1; round <= 2; ++round) {
            cut.clear();
            WhenDialogShows(look);
            qv::QtPrompterInstance().OpenFile(QStringLiteral("Escolha"), m_home.filePath(QStringLiteral("lista")), QString());
            QCOMPARE(date, QStringLiteral("17-12-2025 09:05"));
            QVERIFY2(cut.isEmpty(), qPrintable(QString::number(round) + u' ' + cut.join(u'|')));
            QVERIFY(native.isEmpty());
        }
    }

    // On a fresh machine (no size kept from an earlier dialog) the dialog opens wide enough for each file
    // type of its list, whole, and inside the screen's free area.
    void fileTypesWholeAtOpening()
    {
        QStringList cut;
        WhenDialogShows([&cut](QFileDialog* d) {
            auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            QTest::qWait(100);
            if (!d->screen()->availableGeometry().contains(d->frameGeometry()))
                cut << QStringLiteral("diálogo fora do ecrã");
            QStyleOptionComboBox option;
            option.initFrom(types);
            const QRect room = types->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, types);
            for (int i = 0; i < types->count(); ++i)
                if (types->fontMetrics().horizontalAdvance(types->itemText(i)) > room.width())
                    cut << types->itemText(i);
        });
        // The longest type of the suite: the archive's import of a folder.
        qv::QtPrompterInstance().OpenFile(QStringLiteral("Importar ficheiros de um directório"), m_home.filePath(QStringLiteral("modelos")),
                                          QStringLiteral("Todos os ficheiros (apenas a raíz do directório)|*.*|*.*|*.*"));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'|')));
    }

    void fileDialogStartFolder()
    {
        const QString documents = QDir(m_home.filePath(QStringLiteral("Documents"))).canonicalPath();
        const QString cartas = QDir(m_home.filePath(QStringLiteral("cartas"))).canonicalPath();
        const QString modelos = QDir(m_home.filePath(QStringLiteral("modelos"))).canonicalPath();
        QString opened;
        auto where = [&opened](QFileDialog* d) { opened = QDir(d->directory().absolutePath()).canonicalPath(); };
        // No folder named and nothing chosen yet: the documents folder, not the program's.
        WhenDialogShows(where);
        qv::QtPrompterInstance().OpenFile(QStringLiteral("Escolha"), QString(), QStringLiteral("Texto|*.txt"));
        QCOMPARE(opened, documents);
        // A named folder stays; the file chosen there makes its folder the last one used.
        WhenDialogShows(where, cartas + QStringLiteral("/minuta.txt"));
        QCOMPARE(qv::QtPrompterInstance().OpenFile(QStringLiteral("Escolha"), cartas, QStringLiteral("Texto|*.txt")),
                 cartas + QStringLiteral("/minuta.txt"));
        QCOMPARE(opened, cartas);
        WhenDialogShows(where);
        qv::QtPrompterInstance().SaveFile(QStringLiteral("Gravar"), QString(), QStringLiteral("Texto|*.txt"), QStringLiteral("lista.txt"));
        QCOMPARE(opened, cartas);
        WhenDialogShows(where);
        qv::QtPrompterInstance().Folder(QStringLiteral("Pasta"), modelos);
        QCOMPARE(opened, modelos);
        // A cancelled dialog changes nothing.
        WhenDialogShows(where);
        qv::QtPrompterInstance().OpenFile(QStringLiteral("Escolha"), QStringLiteral(" "), QStringLiteral("Texto|*.txt"));
        QCOMPARE(opened, cartas);
    }

    // A typed name of a file that does not exist: the open-any dialog answers its full path.
    void typedNameOfNewFile()
    {
        const QString folder = QDir(m_home.filePath(QStringLiteral("modelos"))).canonicalPath();
        bool stayed = true;
        QTimer::singleShot(0, [&stayed] {
            QFileDialog* d = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())), 5000);
            auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("nova.txt"));
            QMetaObject::invokeMethod(d, "accept");
            stayed = d->isVisible();
            if (stayed)
                d->reject();
        });
        QCOMPARE(qv::QtPrompterInstance().OpenAnyFile(QStringLiteral("Escolha"), folder, QStringLiteral("Texto|*.txt")),
                 folder + QStringLiteral("/nova.txt"));
        QVERIFY(!stayed);
    }

    void designFont()
    {
        QLabel label(QStringLiteral("Situação Laboral:"));
        QCOMPARE(QFontInfo(label.font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(label.font()).pixelSize(), 11);
        // The member window's label of 1,290 twips (86 pixels) holds its caption.
        QVERIFY(label.fontMetrics().horizontalAdvance(label.text()) <= 86);
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestDesktopDefaults)
#include "tst_desktopdefaults.moc"
