// Qt's own Russian texts as both programs load them at start-up, and a
// machine without them.
#include "qt_texts.h"
#include "qtrussian.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Installs Qt's Russian translation into the application, first from an empty folder and then from
// Qt's own, and reads Qt's standard texts after each attempt. Qt Test runs the slots in the order
// they are declared, and a successful install changes the texts of the whole application, so the
// failing case has to stay in front.
class TestQtRussian : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing is installed yet.
    void withoutTheFileQtStaysEnglishAndSaysSo()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        // Must be registered before the call that logs it; the test also fails if this warning
        // never comes.
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("Нет русского перевода текстов Qt (qtbase_ru.qm в %1): "
                                                       "стандартные кнопки и диалоги выбора файла останутся "
                                                       "английскими")
                                            .arg(empty.path())));
        QVERIFY(!installQtRussian(qApp, empty.path()));
        const QStringList texts = zor::test::qtStandardTexts();
        QCOMPARE(texts.mid(0, 2), (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    }

    void qtsOwnFolderHoldsTheRussianTexts()
    {
        QVERIFY(installQtRussian(qApp));
        QCOMPARE(zor::test::qtStandardTexts(),
                 (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет"), QStringLiteral("Перейти к:"),
                              QStringLiteral("&Имя файла:"), QStringLiteral("&Сохранить")}));
    }
};

QTEST_MAIN(TestQtRussian)
#include "test_qtrussian.moc"
