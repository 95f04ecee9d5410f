// What the operator sees of the bit-field word editors: WgPwEdit and every
// page of CodDataEdit are rendered to PNG files in the test's working folder
// (bitfield_*.png) for a look by eye, and the pictures and texts a person
// relies on are checked.

#include "cod_data_edit.h"
#include "wg_pw_edit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>
#include <QtTest>

namespace {

// Lays the widget out at its size hint and lets pending events run, so that the grab shows the
// settled layout. The widget stays shown afterwards, and the callers' isVisible() checks depend on
// that.
QString rendered(QWidget &w, const QString &name)
{
    w.show();
    w.resize(w.sizeHint());
    QCoreApplication::processEvents();
    const QString path = QDir::current().absoluteFilePath(name);
    w.grab().save(path);
    return path;
}

// Only labels not hidden relative to w count, so text on a hidden page is left out. isVisibleTo()
// would give the same answer before w itself is shown.
QStringList labelTexts(const QWidget &w)
{
    QStringList texts;
    for (const QLabel *l : w.findChildren<QLabel *>())
        if (l->isVisibleTo(&w))
            texts << l->text();
    return texts;
}

} // namespace

// QtTest runs each private slot as a test and pairs it by name with its _data slot:
// pictureResourcesLoad() runs once per row of pictureResourcesLoad_data().
class TestBitFieldLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false")); }

    void pictureResourcesLoad_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("s_d_0") << ":/icons/s_d_0.png";
        QTest::newRow("k_s_o_s_1") << ":/icons/k_s_o_s_1.png";
        // Two cd values times six bn values (4 is not among them) give 12 paths, from cd0_bn1 to
        // cd1_bn7; with the two rows above that makes 14.
        for (int cd = 0; cd < 2; ++cd)
            for (int bn : {1, 2, 3, 5, 6, 7}) {
                const QString p = QStringLiteral(":/icons/cd%1_bn%2.png").arg(cd).arg(bn);
                QTest::newRow(qPrintable(p)) << p;
            }
    }

    void pictureResourcesLoad()
    {
        QFETCH(QString, path);
        const QImage img(path);
        // A null image means the resource is missing or cannot be decoded.
        QVERIFY2(!img.isNull(), qPrintable(path));
        QCOMPARE(img.width(), 2 * img.height());
    }

    // The committed pictures are exactly what the drawing script makes.
    void picturesAreReproducible()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        // The script is found through the source tree, so the variable must be set wherever
        // python3 is installed; otherwise the test fails rather than skips.
        const QString root = qEnvironmentVariable("ZOR_TEST_SOURCE_DIR");
        QVERIFY(!root.isEmpty());
        const QString gui = root + QStringLiteral("/TARNEL/shared/gui");
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QProcess p;
        p.start(python, {gui + QStringLiteral("/tools/draw_sync_patterns.py"), out.path()});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QStringList drawn = QDir(out.path()).entryList({"*.png"}, QDir::Files, QDir::Name);
        // The two single pictures plus 2 x 6 cd/bn ones. Without this count, a script that drew
        // nothing would pass, as the loop below would have nothing to compare.
        QCOMPARE(drawn.size(), 14);
        for (const QString &name : drawn) {
            QFile fresh(out.filePath(name)), resource(QStringLiteral(":/icons/") + name);
            QVERIFY(fresh.open(QIODevice::ReadOnly));
            QVERIFY2(resource.open(QIODevice::ReadOnly), qPrintable(name));
            // Whole files are compared, not pixels, so a different PNG encoding of the same
            // picture fails too.
            QVERIFY2(fresh.readAll() == resource.readAll(), qPrintable(name));
        }
    }

    void wgPwEditLook()
    {
        WgPwEdit w;
        rendered(w, QStringLiteral("bitfield_wgpw.png"));
        const QStringList texts = labelTexts(w);
        // contains() on a string list matches whole label texts, so the spaces and brackets count
        // as well.
        for (const char *t : {"Шина [ ch_b_a ]:", "Интервал [ gap ]", "От сегмента [ cou_aact ]:",
                              "По шине [ cou_alt_same_ ]:", "От", " [ cou_start_end ]", "Таймаут [ gap_lim ]", "мкс"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        auto *box = w.findChild<QGroupBox *>(QStringLiteral("pauseCountBox"));
        QVERIFY(box);
        QCOMPARE(box->title(), QStringLiteral("Отсчет паузы"));
        // Every row fits: no child is squeezed below its minimum size.
        for (QWidget *c : w.findChildren<QWidget *>())
            if (c->isVisible())
                QVERIFY2(c->width() >= c->minimumSizeHint().width(), qPrintable(c->objectName()));

        // A fresh widget, so that rt_mode() acts on the initial state; this one is only rendered,
        // with no checks.
        WgPwEdit rt;
        rt.rt_mode();
        rendered(rt, QStringLiteral("bitfield_wgpw_rt_mode.png"));
    }

    void codDataEditPages_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("file");
        QTest::newRow("no error") << 0x1234u << 0 << "bitfield_coddata_p0.png";
        // Each row packs its fields by shifting: here 0x08000000 | 0x00600000 | 0x00040000 =
        // 0x08640000. Across the rows, the value at bit 17 goes with the page: 0 with 0, 2 with 1,
        // 3 with 2, 5 with 3 and 7 with 4.
        QTest::newRow("word length +2") << ((2u << 26) | (6u << 20) | (2u << 17)) << 1 << "bitfield_coddata_p1.png";
        QTest::newRow("sync cd0") << ((5u << 20) | (3u << 17)) << 2 << "bitfield_coddata_p2_cd0.png";
        QTest::newRow("sync cd1") << ((2u << 20) | (3u << 17) | (1u << 16)) << 2 << "bitfield_coddata_p2_cd1.png";
        QTest::newRow("bit number") << ((12u << 20) | (5u << 17)) << 3 << "bitfield_coddata_p3.png";
        // The u suffix matters: 42 << 26 does not fit a signed 32-bit int.
        QTest::newRow("shift") << ((42u << 26) | (17u << 20) | (7u << 17)) << 4 << "bitfield_coddata_p4.png";
    }

    void codDataEditPages()
    {
        QFETCH(uint, word);
        QFETCH(int, page);
        QFETCH(QString, file);
        CodDataEdit w;
        w.setValue(word);
        rendered(w, file);
        auto *shown = w.findChild<QGroupBox *>(QStringLiteral("page%1").arg(page));
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // isVisible() needs the parents shown too, so these checks must follow rendered(). Exactly
        // one of the five pages may be showing.
        for (int other = 0; other < 5; ++other)
            if (other != page)
                QVERIFY(!w.findChild<QGroupBox *>(QStringLiteral("page%1").arg(other))->isVisible());
        // The sync radio buttons carry their pictures at the size the widget asked for.
        for (QRadioButton *b : w.findChildren<QRadioButton *>()) {
            QVERIFY(!b->icon().isNull());
            // The 1 allows for rounding: an icon 16 high may be 31 wide.
            QVERIFY(b->iconSize().width() >= 2 * b->iconSize().height() - 1);
        }
    }

    void syncComboItemsHavePictures()
    {
        // Never shown: the item icons can be read without rendering.
        CodDataEdit w;
        for (int cd = 0; cd < 2; ++cd) {
            auto *combo = w.findChild<QComboBox *>(QStringLiteral("syncCombo%1").arg(cd));
            QVERIFY(combo);
            QCOMPARE(combo->count(), 6);
            for (int i = 0; i < combo->count(); ++i)
                QVERIFY(!combo->itemIcon(i).isNull());
        }
    }
};

QTEST_MAIN(TestBitFieldLook)
#include "test_bitfieldlook.moc"
