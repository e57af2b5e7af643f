// Qt's own texts in Portuguese: what a program shows in standard menus and buttons after it loads them.
#include "programsupport.h"
#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

// Loads Qt's translations first, then builds a line edit's context menu and a button box, whose
// texts are looked up as they are created, and checks that no English is left.
class TestQtTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void standardTextsArePortuguese()
    {
        QVERIFY2(qv::InstallQtTranslations(), "qt6-translations-l10n is not installed");
        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        // Drops the shortcut after the tab and the mnemonic mark, so "&Undo\tCtrl+Z" would be
        // compared as "Undo".
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                texts << a->text().section(u'\t', 0, 0).remove(u'&');
        // An empty list would pass every check for absent English words below.
        QVERIFY2(!texts.isEmpty(), "no context menu");
        for (const char* english : {"Undo", "Redo", "Copy", "Paste", "Delete", "Select All"})
            QVERIFY2(!texts.contains(QString::fromLatin1(english)), qPrintable(texts.join(u',')));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Cancelar"));
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
