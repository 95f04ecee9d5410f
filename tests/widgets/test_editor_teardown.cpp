// Every editor of the widget library destroyed while it (or a part of it)
// has the keyboard focus: destroying a widget clears the focus, a line edit
// that loses it finishes its editing, and an editor that forwarded that to
// its own slots would run them on a half-destroyed object and emit to its
// listeners.  Nothing may reach a listener once destruction has begun.
#include "BinWordEdit.h"
#include "CmdWordFieldsEdit.h"
#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"
#include "Num5BitEdit.h"
#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "StatWordFieldsEdit.h"
#include "cod_data_edit.h"
#include "edit_struct_data.h"
#include "hexeditor.h"
#include "rt_select_addr.h"
#include "wg_pw_edit.h"

#include <QApplication>
#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_METATYPE(std::function<QWidget *()>)

namespace {

// The first widget of the editor (itself included) that takes the focus
// from the keyboard, the one an operator would be typing into.
QWidget *typingPart(QWidget *editor)
{
    if (editor->focusPolicy() & Qt::TabFocus)
        return editor->focusProxy() ? editor->focusProxy() : editor;
    for (QWidget *w : editor->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(editor) && w->isEnabled())
            return w;
    return nullptr;
}

} // namespace

class TestEditorTeardown : public QObject
{
    Q_OBJECT
private slots:
    void destroyedWithTheFocusEmitsNothing_data();
    void destroyedWithTheFocusEmitsNothing();
};

void TestEditorTeardown::destroyedWithTheFocusEmitsNothing_data()
{
    QTest::addColumn<std::function<QWidget *()>>("make");
    const std::vector<std::pair<const char *, std::function<QWidget *()>>> editors = {
        {"Num5BitEdit", [] { return new Num5BitEdit(7, 0, 31, nullptr); }},
        {"IntEdit", [] { return new IntEdit; }},
        {"HexWordEdit", [] { return new HexWordEdit; }},
        {"BinWordEdit", [] { return new BinWordEdit; }},
        {"DoubleByIntEdit", [] { return new DoubleByIntEdit; }},
        {"MultiBaseIntEdit", [] { return new MultiBaseIntEdit; }},
        {"CmdWordFieldsEdit", [] { return new CmdWordFieldsEdit(quint16(0x0822), nullptr); }},
        {"StatWordFieldsEdit", [] { return new StatWordFieldsEdit(quint16(0x0800), nullptr); }},
        {"EditStructData", [] { return new EditStructData; }},
        {"WgPwEdit", [] { return new WgPwEdit; }},
        {"CodDataEdit", [] { return new CodDataEdit; }},
        {"HexEditor", [] { return new HexEditor; }},
        {"SmartyLineEdit16", [] { return new SmartyLineEdit16; }},
        {"SmartyLineEdit32", [] { return new SmartyLineEdit32; }},
        {"RtSelectAddr", [] { return new RtSelectAddr; }},
    };
    for (const auto &e : editors)
        QTest::newRow(e.first) << e.second;
}

void TestEditorTeardown::destroyedWithTheFocusEmitsNothing()
{
    QFETCH(std::function<QWidget *()>, make);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QPointer<QWidget> editor = make();
    layout->addWidget(editor);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QWidget *part = typingPart(editor);
    QVERIFY2(part, "the editor has a part that takes the focus");
    part->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == part, 60000);
    // An edit left as an operator leaves it, typed and acceptable: the last
    // character typed again (a line edit finishes only what was edited).
    if (auto *line = qobject_cast<QLineEdit *>(part)) {
        const QString text = line->text();
        if (!text.isEmpty()) {
            QTest::keyClick(line, Qt::Key_End);
            QTest::keyClick(line, Qt::Key_Backspace);
            QTest::keyClicks(line, text.right(1));
        }
    }

    // A listener on every signal the editor's classes add to QObject's.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QMetaObject *meta = editor->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            spies.push_back(std::make_unique<QSignalSpy>(editor.data(), method));
    }
    QVERIFY(!spies.empty());

    delete editor.data();
    QVERIFY(editor.isNull());
    for (const auto &spy : spies)
        QVERIFY2(spy->isEmpty(), spy->signal().constData());
}

QTEST_MAIN(TestEditorTeardown)
#include "test_editor_teardown.moc"
