// A Qt Test program for the test of the skipped cases' listing
// (test_skip_listing.sh), never run as a test itself: one data row skips,
// one function fails, the rest pass.  Given `rows` alone, it passes with
// its skip.
#include <QtTest>

class SkipFixture : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<bool>("runs");
        QTest::newRow("runs") << true;
        QTest::newRow("cannot") << false;
    }

    void rows()
    {
        QFETCH(bool, runs);
        if (!runs)
            QSKIP("the fixture's row that cannot run here");
    }

    void fails() { QFAIL("the fixture's failing case"); }

    void passes() { QVERIFY(true); }
};

QTEST_GUILESS_MAIN(SkipFixture)

#include "skip_fixture_qt.moc"
