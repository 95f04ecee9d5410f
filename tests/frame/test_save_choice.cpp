// The save dialog of every save that adds a file's ending itself: which file
// a typed name becomes, and that a taken file is asked about, in Qt's own
// Russian words, before anything replaces it.
#include "look_check.h"
#include "modal_answerer.h"
#include "qtrussian.h"
#include "save_dialog.h"
#include "savefilechoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using zor::core::SaveFileChoice;
using zor::core::SaveFileKind;
using zor::test::ModalAnswerer;

namespace {

// Runs chooseSaveFile() on a temporary folder while a ModalAnswerer plays the operator. The
// answers are queued before the call, in the order the dialogs will open, because the call returns
// only after the last of them is closed. Afterwards the tests compare the chosen path and kind,
// and the questions that the answerer recorded. The Russian texts are installed once, before the
// first test, since the expected questions and button texts depend on them.
const QString kCaption = QStringLiteral("Сохранить трассу как");
const QString kTraceFilter = QStringLiteral("Трассу (*.zort)");
const QString kPageFilter = QStringLiteral("Веб-страницу (*.html *.htm)");
const QString kTextFilter = QStringLiteral("Обычный текст (*.txt)");

// The order counts: SaveFileChoice::kind is an index into this list, and the first kind applies
// when no filter was chosen. Within a kind the first ending is the one added, so "a" with the page
// filter becomes a.html, not a.htm.
QVector<SaveFileKind> kinds()
{
    return {{kTraceFilter, {QStringLiteral(".zort")}},
            {kPageFilter, {QStringLiteral(".html"), QStringLiteral(".htm")}},
            {kTextFilter, {QStringLiteral(".txt")}}};
}

// Holds the bare file name, not the path. The same words are expected whether Qt's dialog asks
// about the typed name or the question is about the completed one.
QString question(const QString &fileName)
{
    return fileName + QStringLiteral(" уже существует.\nЗаменить его?");
}

} // namespace

class TestSaveChoice : public QObject
{
    Q_OBJECT

private slots:
    // If this fails, Qt Test runs none of the tests below.
    void initTestCase() { QVERIFY(installQtRussian(qApp)); }

    void typedNames_data();
    void typedNames();
    void takenFiles_data();
    void takenFiles();
    void questionLooks();
};

void TestSaveChoice::typedNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("kind");
    QTest::newRow("no ending, filter as opened") << "a" << QString() << "a.zort" << 0;
    QTest::newRow("no ending, text chosen") << "a" << kTextFilter << "a.txt" << 2;
    QTest::newRow("no ending, page chosen") << "a" << kPageFilter << "a.html" << 1;
    // A known ending decides the kind as well: the text filter is kind 2, yet the result is kind
    // 1.
    QTest::newRow("the ending wins over the filter") << "a.html" << kTextFilter << "a.html" << 1;
    QTest::newRow("second ending of a kind") << "a.htm" << QString() << "a.htm" << 1;
    // No kind has the ending .bak, so it counts as part of the name and the filter's ending goes
    // after it.
    QTest::newRow("another ending gets the filter's") << "a.bak" << kTextFilter << "a.bak.txt" << 2;
    // ".TXT" is not ".txt" here, so the name gets the ending of the first kind.
    QTest::newRow("endings compared in their case") << "a.TXT" << QString() << "a.TXT.zort" << 0;
}

void TestSaveChoice::typedNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QString, expected);
    QFETCH(int, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    ModalAnswerer answerer;
    answerer.answerNextWith(zor::test::typeSaveName(typed, filter));
    const SaveFileChoice choice = zor::core::chooseSaveFile(nullptr, kCaption, dir.path(), kinds());
    QCOMPARE(answerer.unexpected(), 0);
    // The one record is the save dialog itself; the folder is empty, so no question follows.
    QCOMPARE(answerer.records().size(), 1);
    QCOMPARE(choice.path, QDir(dir.path()).filePath(expected));
    QCOMPARE(choice.kind, kind);
}

// Steps: "type <name>" answers the dialog, "yes" or "no" the question
// whether to replace, "cancel" the dialog.
void TestSaveChoice::takenFiles_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("questions"); // the files asked about, in order
    QTest::addColumn<QString>("expected");      // empty: nothing chosen
    const QStringList none;
    // The typed "a" does not exist, so Qt's dialog accepts it without asking; the question comes
    // only once the name has become a.zort.
    QTest::newRow("completed name taken, yes")
        << QStringList{"a.zort"} << QStringList{"type a", "yes"} << QStringList{"a.zort"} << "a.zort";
    QTest::newRow("completed name taken, no, cancel")
        << QStringList{"a.zort"} << QStringList{"type a", "no", "cancel"} << QStringList{"a.zort"} << QString();
    // "No" leads back to the save dialog, so the third step answers a dialog again and not a
    // question.
    QTest::newRow("completed name taken, no, another name")
        << QStringList{"a.zort"} << QStringList{"type a", "no", "type b"} << QStringList{"a.zort"} << "b.zort";
    // The typed name is already complete, so Qt's own question settles it; a second one about the
    // same file would add to the list of questions.
    QTest::newRow("typed name taken: Qt asks, once")
        << QStringList{"a.zort"} << QStringList{"type a.zort", "yes"} << QStringList{"a.zort"} << "a.zort";
    // Qt keeps its dialog open after "No"; the answer to it cancels it.
    QTest::newRow("typed name taken: Qt asks, no")
        << QStringList{"a.zort"} << QStringList{"type a.zort", "no"} << QStringList{"a.zort"} << QString();
    // Qt asks about "a" as it was typed, then the completed a.zort needs a "yes" of its own.
    QTest::newRow("both names taken: each asked about")
        << QStringList{"a", "a.zort"} << QStringList{"type a", "yes", "yes"} << QStringList{"a", "a.zort"} << "a.zort";
    QTest::newRow("only the typed name taken: the completed one is free")
        << QStringList{"a"} << QStringList{"type a", "yes"} << QStringList{"a"} << "a.zort";
    QTest::newRow("a free name: no question") << none << QStringList{"type a"} << none << "a.zort";
}

void TestSaveChoice::takenFiles()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, questions);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : existing) {
        QFile file(QDir(dir.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Known content, compared at the end to show that a "yes" alone changes no file.
        file.write("precious");
    }
    ModalAnswerer answerer;
    for (const QString &step : steps) {
        // The name starts after the five characters of "type ": "type a.zort" gives "a.zort".
        if (step.startsWith(QLatin1String("type ")))
            answerer.answerNextWith(zor::test::typeSaveName(step.mid(5)));
        else if (step == QLatin1String("cancel"))
            answerer.answerNextWith(zor::test::rejectDialog());
        else
            answerer.answerNext(step == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No);
    }
    const SaveFileChoice choice = zor::core::chooseSaveFile(nullptr, kCaption, dir.path(), kinds());
    QCOMPARE(answerer.unexpected(), 0);
    // An answer left over would mean that a dialog or question the row expects never opened.
    QCOMPARE(answerer.pending(), 0);
    // An empty name has to stay empty: joined to the folder, it would give the folder's own path.
    QCOMPARE(choice.path, expected.isEmpty() ? QString() : QDir(dir.path()).filePath(expected));

    QStringList asked;
    for (const zor::test::ModalRecord &record : answerer.records()) {
        // The save dialogs are recorded as well; only the message boxes are questions.
        if (record.className != QLatin1String("QMessageBox"))
            continue;
        asked << record.text;
        QCOMPARE(record.title, kCaption);
        QCOMPARE(record.icon, QMessageBox::Warning);
        QCOMPARE(record.buttons, QMessageBox::Yes | QMessageBox::No);
        // "No" is the default button, so a stray Enter does not agree to replacing the file.
        QCOMPARE(record.defaultButton, QMessageBox::No);
        QCOMPARE(record.buttonTexts, (QStringList{QStringLiteral("&Да"), QStringLiteral("&Нет")}));
    }
    QStringList expectedTexts;
    for (const QString &name : questions)
        expectedTexts << question(name);
    // Compares number and order too, so a question asked twice or left out fails the row.
    QCOMPARE(asked, expectedTexts);
    // Nothing here writes: every file is as it was.
    for (const QString &name : existing) {
        QFile file(QDir(dir.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("precious"));
    }
}

// The question, rendered for a look by eye, shows its whole text.
void TestSaveChoice::questionLooks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // The inner block closes the file before the dialogs open. It can stay empty, as its
        // existence alone brings up the question.
        QFile file(QDir(dir.path()).filePath(QStringLiteral("precious.zort")));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    ModalAnswerer answerer;
    // Starts with a text in it, so the last check fails if the second answer never ran and the
    // question was not looked at.
    QStringList clipped{QStringLiteral("(not shown)")};
    // Typed without its ending, so the question rendered is the one about the completed name,
    // precious.zort.
    answerer.answerNextWith(zor::test::typeSaveName(QStringLiteral("precious")));
    bool rendered = false;
    answerer.answerNextWith([&clipped, &rendered](QWidget *w) {
        clipped = zor::test::clippedTexts(w);
        rendered = zor::test::saveRender(w, QStringLiteral("save_choice_question"), true);
        // Whatever window came up must be closed, or chooseSaveFile() would not return; a window
        // that is no message box has no "Yes" to click.
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::Yes)->click();
        else
            w->close();
    });
    const SaveFileChoice choice = zor::core::chooseSaveFile(nullptr, kCaption, dir.path(), kinds());
    QCOMPARE(answerer.unexpected(), 0);
    QVERIFY(rendered);
    QCOMPARE(choice.path, QDir(dir.path()).filePath(QStringLiteral("precious.zort")));
    QCOMPARE(clipped, QStringList());
}

QTEST_MAIN(TestSaveChoice)
#include "test_save_choice.moc"
