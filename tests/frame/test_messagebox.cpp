// The boxes that may name a file: the text the operator selects and copies
// is the text as it is, a long path included, and every box, however much
// it holds, stays within its screen with its buttons in view.  Run offscreen
// (one screen of 800x600) and on an X server of each screen size, bare and
// under a window manager (on_screens.sh).
#include "box_check.h"
#include "look_check.h"
#include "messagebox.h"
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A configuration's path of length characters deep in folders, its name
// ending in ".zorcfg", no name over 255 bytes.
QString deepPath(int length)
{
    const QString folder = QStringLiteral("stand-3-acceptance-runs-of-the-bus-interface-module/");
    QString path = QStringLiteral("/home/operator/");
    while (path.size() + folder.size() + 120 < length)
        path += folder;
    path += QString(length - path.size() - 7, QLatin1Char('c')) + QStringLiteral(".zorcfg");
    return path;
}

// The start-up's refusal of a configuration another workbench holds.
QString heldRefusal(const QString &path)
{
    return utf8("Не удалось загрузить файл конфигурации %1\nФайл %1 занят другим запущенным рабочим местом "
                "(программа TARNEL, процесс 4242).\nБлокировка %2 снимется, когда оно закроется.")
        .arg(path, path + QStringLiteral(".lock"));
}

QString screenName()
{
    const QSize size = QGuiApplication::primaryScreen()->size();
    return QStringLiteral("%1x%2").arg(QString::number(size.width()), QString::number(size.height()));
}

} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void textIsCopiedAsItIs_data();
    void textIsCopiedAsItIs();
    void keysWorkOnAFreshBox_data();
    void keysWorkOnAFreshBox();
    void boxFitsTheScreen_data();
    void boxFitsTheScreen();
};

void TestMessageBox::textIsCopiedAsItIs_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path");
    const QString deep = deepPath(1300);
    QTest::newRow("a 1300-character path") << heldRefusal(deep) << deep;
    const QString odd = utf8("/home/operator/стенд 3/%2 <b>жирный</b>  два пробела/") + QString(200, QChar(0x0416))
                        + QStringLiteral(".zorcfg");
    QTest::newRow("a path of blanks, markup and Cyrillic")
        << utf8("Не могу записать данные в файл %1\nНовый файл в папке %2 не удаётся создать: нет прав доступа.")
               .arg(odd, odd.left(odd.lastIndexOf(QLatin1Char('/'))))
        << odd;
}

// Selected whole and copied, by the view's own calls and by the keys, the
// text comes out as it was given: the path in it names the file.
void TestMessageBox::textIsCopiedAsItIs()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    const std::unique_ptr<QMessageBox> box(
        zor::gui::makeMessageBox(nullptr, QMessageBox::Critical, utf8("Отказ"), text));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    QCOMPARE(box->text(), text);
    QTextEdit *view = zor::gui::messageTextView(box.get());
    QVERIFY(view != nullptr);
    QClipboard *clipboard = QGuiApplication::clipboard();

    clipboard->setText(QStringLiteral("(not copied)"));
    view->selectAll();
    view->copy();
    QTRY_COMPARE(clipboard->text(), text);
    QVERIFY(clipboard->text().contains(path));

    clipboard->setText(QStringLiteral("(not copied)"));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(clipboard->text(), text);
}

void TestMessageBox::keysWorkOnAFreshBox_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    // The line of buttons as Qt's own boxes copy it, without the marks of
    // their shortcut letters.
    QTest::addColumn<QString>("buttonLine");
    const int ok = int(QMessageBox::Ok);
    const int yes = int(QMessageBox::Yes);
    const int no = int(QMessageBox::No);
    const int yesNo = int(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("OK, Enter") << ok << ok << int(Qt::Key_Return) << ok << QStringLiteral("OK   ");
    QTest::newRow("OK, Esc") << ok << ok << int(Qt::Key_Escape) << ok << QStringLiteral("OK   ");
    QTest::newRow("Yes or No, Yes by default, Enter")
        << yesNo << yes << int(Qt::Key_Return) << yes << QStringLiteral("Yes   No   ");
    QTest::newRow("Yes or No, Yes by default, Esc")
        << yesNo << yes << int(Qt::Key_Escape) << no << QStringLiteral("Yes   No   ");
    QTest::newRow("Yes or No, No by default, Enter")
        << yesNo << no << int(Qt::Key_Return) << no << QStringLiteral("Yes   No   ");
}

// A box just shown, the keyboard at its default button and the text never
// clicked: Ctrl+C copies the whole box, Ctrl+A selects the text for Ctrl+C
// to copy as it is, and Enter and Esc still answer the box.
void TestMessageBox::keysWorkOnAFreshBox()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(QString, buttonLine);
    const QString title = utf8("Ошибка");
    const QString text = utf8("Не могу открыть файл /home/operator/стенд 3/a&b.zorcfg\nЭто устройство, а не файл.");
    QClipboard *clipboard = QGuiApplication::clipboard();
    QString whole;
    QString selected;
    QString keptBy;
    bool answered = false;
    zor::test::ModalAnswerer answerer;
    answerer.answerNextWith([&](QWidget *modal) {
        if (QTest::qWaitForWindowActive(modal)) {
            QWidget *keys = QApplication::focusWidget();
            clipboard->setText(QStringLiteral("(not copied)"));
            QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
            whole = clipboard->text();
            clipboard->setText(QStringLiteral("(not copied)"));
            QTest::keyClick(keys, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
            selected = clipboard->text();
            keptBy = QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className()
                                                            : QStringLiteral("(nothing)");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
        answered = !modal->isVisible();
        if (!answered)
            modal->close();
    });
    const int pressed = zor::gui::execMessageBox(nullptr, QMessageBox::Critical, title, text,
                                                 QMessageBox::StandardButtons(buttons),
                                                 QMessageBox::StandardButton(defaultButton));
    QCOMPARE(answerer.records().size(), 1);
    QVERIFY(answered);
    QCOMPARE(pressed, answer);
    const QString rule = QStringLiteral("---------------------------\n");
    QCOMPARE(whole, rule + title + QLatin1Char('\n') + rule + text + QLatin1Char('\n') + rule + buttonLine
                        + QLatin1Char('\n') + rule);
    QCOMPARE(selected, text);
    // The keys left the keyboard with the buttons.
    QCOMPARE(keptBy, QStringLiteral("QPushButton"));
}

void TestMessageBox::boxFitsTheScreen_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("buttons");
    const int ok = int(QMessageBox::Ok);
    const QString deep = deepPath(1300);
    QTest::newRow("refusal, a 1300-character path three times") << utf8("Отказ") << heldRefusal(deep) << ok;
    QTest::newRow("save failure, a 1300-character path")
        << utf8("Ошибка")
        << utf8("Не могу записать данные в файл %1\nНовый файл в папке %2 не удаётся создать: нет места на диске.")
               .arg(deep, deep.left(deep.lastIndexOf(QLatin1Char('/'))))
        << ok;
    const QString longest = utf8("/home/operator/configurations/bench-3/") + QString(255 - 7, QLatin1Char('n'))
                            + QStringLiteral(".zorcfg");
    QTest::newRow("a 255-byte name") << utf8("Ошибка") << utf8("Не могу открыть файл %1").arg(longest) << ok;
    QTest::newRow("a short text") << utf8("Ошибка") << utf8("Файл не найден.") << ok;
    QTest::newRow("a question about a 1300-character path")
        << utf8("Сохранить трассу") << utf8("%1 уже существует.\nЗаменить?").arg(deep)
        << int(QMessageBox::Yes | QMessageBox::No);
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << utf8("Регистр %1 не записан: модуль не отвечает").arg(i);
    QTest::newRow("300 lines") << utf8("Отказ") << lines.join(QLatin1Char('\n')) << ok;
}

// The box with its frame and buttons within the screen's free area, its
// text within the box, scrolling where it is taller than the room.
void TestMessageBox::boxFitsTheScreen()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, buttons);
    const std::unique_ptr<QMessageBox> box(
        zor::gui::makeMessageBox(nullptr, QMessageBox::Critical, title, text, QMessageBox::StandardButtons(buttons),
                                 buttons == int(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No));
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // A window manager frames the box a moment after it shows.
    QTRY_VERIFY2_WITH_TIMEOUT(zor::test::boxOutOfReach(box.get()).isEmpty(),
                              qPrintable(zor::test::boxOutOfReach(box.get())), 5000);
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(int(box->standardButtons()), buttons);
    QCOMPARE(zor::gui::messageTextView(box.get())->toPlainText(), text);
    const QString name = QStringLiteral("messagebox_%1_%2_%3")
                             .arg(screenName(), qEnvironmentVariable("ZOR_TEST_WM", QStringLiteral("offscreen")),
                                  QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), '_'));
    QVERIFY(zor::test::saveRender(box.get(), name));
}

QTEST_MAIN(TestMessageBox)
#include "test_messagebox.moc"
