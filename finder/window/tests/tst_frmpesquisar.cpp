#include <QtTest>
class tst_frmPesquisar : public QObject { Q_OBJECT };
QTEST_MAIN(tst_frmPesquisar)
#include "tst_frmpesquisar.moc"
