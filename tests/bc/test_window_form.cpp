// The bus controller window's form on a bare widget: what setupUi leaves,
// every widget's class, parent and texts, the exclusive buttons, the ranges
// of the number editors, and the pictures.
#include "bcwindowform.h"
#include "look_check.h"
#include "messageeditor.h"

#include <QtTest>

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

// Tries each widget base class in turn and reads the text the user would see: a button's or
// label's text, a group box's title, a line edit's contents. Because qobject_cast also matches
// subclasses, check boxes and radio buttons go through the button branch, and an IntEdit row that
// expects "10" relies on the line edit branch. Combo boxes, text edits and spin boxes fall through
// to the null string, which compares equal to the empty text in their rows, so the text column
// proves nothing about them.
QString textOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    return QString();
}

// num5() expects this string as both the tool tip and the What's This text.
const char *const kNum5Tip = "5-bit number editor";

// Base names of the pictures under :/bc/icons. looks() lays them out with a literal count of nine,
// so a name added or removed here also needs the sheet width and the loop bound changed there.
const char *const kIcons[] = {"expandright", "shrinkleft", "new",      "delete",    "copy",
                              "paste",       "moveup",     "movedown", "stop_block"};

} // namespace

// Qt Test calls init() and cleanup() around each test function and around each data row of
// widgets(), so every check starts from a newly built form. Tests may therefore click buttons and
// change values freely without putting them back.
class TestWindowForm : public QObject
{
    Q_OBJECT

private slots:
    // initBcIcons() comes before setupUi(), ahead of the form that gives its buttons pictures and
    // ahead of any test that loads from :/bc/icons. The bare QWidget has no object name yet, which
    // theWindow() depends on.
    void init()
    {
        initBcIcons();
        window = std::make_unique<QWidget>();
        ui = std::make_unique<Ui_BcWindow>();
        ui->setupUi(window.get());
    }
    // The form object holds plain pointers to widgets that the window owns as their ancestor.
    // Dropping the form first means its pointers never outlive the widgets.
    void cleanup()
    {
        ui.reset();
        window.reset();
    }

    void theWindow()
    {
        // The bare widget had no name, so setupUi() supplied this one. The top-level rows of
        // widgets_data() use it as their parent name.
        QCOMPARE(window->objectName(), QStringLiteral("BcWindow"));
        QCOMPARE(window->windowTitle(), QStringLiteral("КШ"));
        QCOMPARE(window->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(window->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);

        // A window that already has a name keeps it.
        QWidget named;
        // The name has to be set before setupUi(), since the rule under test is about a name that
        // is already there when the form is built.
        named.setObjectName(QStringLiteral("mine"));
        Ui_BcWindow other;
        other.setupUi(&named);
        QCOMPARE(named.objectName(), QStringLiteral("mine"));
    }

    // Pins the state the form has by itself, before any other code fills it with values. Code that
    // builds on the form can count on these defaults, so changing one here changes the starting
    // point for that code too.
    void straightAfterSetup()
    {
        QCOMPARE(ui->cbxFormat->currentIndex(), 1);
        QCOMPARE(ui->cbxFormat->currentText(), QStringLiteral("КШОУ"));
        QCOMPARE(ui->srvModeSelect->currentText(), QStringLiteral("00"));
        // The visible page and the checked button are separate facts: the stack opens on index 1,
        // pageCodData, while the button checked below is bselWgPw. Neither can be worked out from
        // the other right after setup.
        QCOMPARE(ui->boxWordParam->currentIndex(), 1);
        QCOMPARE(ui->boxWordParam->currentWidget(), ui->pageCodData);
        QVERIFY(ui->bselWgPw->isChecked());
        QVERIFY(!ui->bselCodData->isChecked());
        QVERIFY(ui->singleFrame->isChecked());
        QVERIFY(!ui->limitedRepeat->isChecked());
        QVERIFY(!ui->unlimitedRepeat->isChecked());
        // Both channel buttons start unchecked, which an exclusive group allows only until the
        // first click. After that, clicking can move the check but not remove it, as
        // exclusiveButtons() shows.
        QVERIFY(!ui->selChnA->isChecked());
        QVERIFY(!ui->selChnB->isChecked());
        QVERIFY(ui->cbDetails->isChecked());
        QVERIFY(ui->minPause_cb->isChecked());
        QVERIFY(ui->timeout_cb->isChecked());
        // One check serves five buttons, so the message carries the object name to tell which of
        // them failed.
        for (QAbstractButton *b :
             {static_cast<QAbstractButton *>(ui->grp), static_cast<QAbstractButton *>(ui->dw_cou_cb),
              static_cast<QAbstractButton *>(ui->deferred_start_cb), static_cast<QAbstractButton *>(ui->cbOverlay),
              static_cast<QAbstractButton *>(ui->cbWaitResponse)})
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
        // These two editors start disabled to match minPause_cb and timeout_cb, which start
        // checked.
        QVERIFY(!ui->minPause->isEnabled());
        QVERIFY(!ui->timeout->isEnabled());
        QCOMPARE(ui->boxWordParam->count(), 2);
        QCOMPARE(ui->boxWordParam->widget(0), ui->pageWgPw);
    }

    // The order matters as much as the texts, because the format is also selected by index: index
    // 1 must stay "КШОУ", the entry straightAfterSetup() expects to be current.
    void comboItems()
    {
        const QStringList formats = {"НФ", "КШОУ", "ОУКШ", "ОУОУ", "КУ"};
        QCOMPARE(ui->cbxFormat->count(), formats.size());
        for (int i = 0; i < formats.size(); ++i)
            QCOMPARE(ui->cbxFormat->itemText(i), formats.at(i));
        QCOMPARE(ui->cbxFormat->font().pointSize(), 8);
        QCOMPARE(ui->srvModeSelect->count(), 2);
        QCOMPARE(ui->srvModeSelect->itemText(1), QStringLiteral("31"));
    }

    // Supplies the rows for widgets(), which Qt Test pairs with this function by the _data suffix.
    // Each row's tag is the widget's object name, so a new widget in the form needs a row here to
    // be checked at all.
    void widgets_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toolTip");
        QTest::addColumn<QString>("whatsThis");

        // Omitted arguments are still checked: they default to "", so a short row asserts that the
        // widget has no text, tool tip or What's This. The row for srvCmd_b, for example, fails if
        // that button gains a tool tip. The strings go through fromUtf8() because many of them are
        // Cyrillic.
        auto row = [](const char *name, const char *cls, const char *parent, const char *text = "",
                      const char *tip = "", const char *whatsThis = "") {
            QTest::newRow(name) << QString::fromUtf8(cls) << QString::fromUtf8(parent) << QString::fromUtf8(text)
                                << QString::fromUtf8(tip) << QString::fromUtf8(whatsThis);
        };
        // The 5-bit editors differ only in name and parent, so this fills in the class and the
        // shared tip for them.
        auto num5 = [&row](const char *name, const char *parent) {
            row(name, "Num5BitEdit", parent, "", kNum5Tip, kNum5Tip);
        };

        row("topPanel", "QWidget", "BcWindow");
        row("frameView", "QListView", "BcWindow");
        row("cbDetails", "QCheckBox", "BcWindow", "Детально");
        row("frameEditor", "QFrame", "BcWindow");
        row("frameButtons", "QFrame", "frameEditor");
        // The buttons in this frame show pictures only, so the expected text is empty and the tool
        // tip is what tells the user their purpose.
        row("frameIncrement", "QToolButton", "frameButtons", "", "Шире");
        row("frameDecrement", "QToolButton", "frameButtons", "", "Уже");
        row("new_msg", "QToolButton", "frameButtons", "", "Создать сообщение");
        row("del_msg", "QToolButton", "frameButtons", "", "Удалить");
        row("copy_msg", "QToolButton", "frameButtons", "", "Копировать");
        row("paste_msg", "QToolButton", "frameButtons", "", "Вставить");
        row("msg_up", "QToolButton", "frameButtons", "", "Сдвинуть вверх");
        row("msg_down", "QToolButton", "frameButtons", "", "Сдвинуть вниз");

        row("gboxMdgEd", "QGroupBox", "frameEditor", "Сообщение");
        row("x23", "QLabel", "gboxMdgEd", "Формат");
        row("cbxFormat", "QComboBox", "gboxMdgEd");
        row("xRxRt", "QLabel", "gboxMdgEd", "Принимает ОУ");
        row("rxFrame", "QFrame", "gboxMdgEd");
        row("x27", "QLabel", "rxFrame", "ОУ");
        num5("rxRt", "rxFrame");
        row("grp", "QCheckBox", "rxFrame", "Групповое");
        row("xRxSa", "QLabel", "rxFrame", "ПА");
        num5("rxSa", "rxFrame");
        row("xTxRt", "QLabel", "gboxMdgEd", "Передает ОУ");
        row("txFrame", "QFrame", "gboxMdgEd");
        row("x20", "QLabel", "txFrame", "ОУ");
        num5("txRt", "txFrame");
        row("x21", "QLabel", "txFrame", "ПА");
        num5("txSa", "txFrame");
        row("srvFrame", "QFrame", "gboxMdgEd");
        row("x25", "QLabel", "srvFrame", "Режим управления");
        row("srvModeSelect", "QComboBox", "srvFrame");
        row("x25_2", "QLabel", "srvFrame", "Команда управления");
        row("srvCmd", "QTextEdit", "srvFrame");
        row("srvCmd_b", "QToolButton", "srvFrame");
        row("wcFrame", "QFrame", "gboxMdgEd");
        row("x30", "QLabel", "wcFrame", "Число СД");
        num5("wc", "wcFrame");
        row("x71", "QLabel", "wcFrame", "(Код:");
        row("wcc", "QLineEdit", "wcFrame");
        row("x73", "QLabel", "wcFrame", ")");
        row("cwFrame", "QFrame", "gboxMdgEd");
        row("xC1", "QLabel", "cwFrame", "КС");
        row("cw1", "QLineEdit", "cwFrame", "0000");
        row("cw2", "QLineEdit", "cwFrame", "0000");
        row("dwFrame", "QFrame", "gboxMdgEd");
        row("gboxDw", "QGroupBox", "dwFrame", "СД");
        row("hexEditor", "HexEditor", "gboxDw", "", "Heximal Editor",
            "The hex editor widget allows edit heximal current time.");
        // The last word begins with a Latin capital C.
        row("wc2", "QLabel", "dwFrame", "Число передаваемых C\xd0\x94");
        num5("dw_cou_ne", "dwFrame");
        row("dw_cou_cb", "QCheckBox", "dwFrame", "Как задано в КС");

        row("frameHandling", "QGroupBox", "frameEditor", "Исполнение кадра");
        row("singleFrame", "QRadioButton", "frameHandling", "однократно");
        row("limitedRepeat", "QRadioButton", "frameHandling", "число циклов:");
        // The "10" here is the editor's starting value as text; numberRanges() checks the same 10
        // as a number.
        row("framecount", "IntEdit", "frameHandling", "10");
        row("unlimitedRepeat", "QRadioButton", "frameHandling", "неограничено");
        row("label_7", "QLabel", "frameHandling", "Период, мкс");
        row("frametime", "IntEdit", "frameHandling", "10");
        row("deferred_start_cb", "QCheckBox", "frameHandling", "Отложенный Пуск");

        row("boxTxParm", "QGroupBox", "frameEditor", "Передача сообщения");
        row("lbChn", "QLabel", "boxTxParm", "Шина");
        row("selChnA", "QRadioButton", "boxTxParm", "А");
        row("selChnB", "QRadioButton", "boxTxParm", "Б");
        row("lbGap", "QLabel", "boxTxParm", "Интервал");
        // "0.00" is a stored 0 shown with the editor's factor of 0.25 and two decimals.
        row("edGap", "DoubleByIntEdit", "boxTxParm", "0.00");
        row("lbMKS", "QLabel", "boxTxParm", "мкс");
        row("bCorrectGap", "QPushButton", "boxTxParm", "Станд.");
        row("cbOverlay", "QCheckBox", "boxTxParm", "Наложение");
        row("cbWaitResponse", "QCheckBox", "boxTxParm", "Ожидание ответа передающего ОУ");
        row("xCurrentWord", "QLabel", "frameEditor", "Командное слово");
        row("seWordParamlFrame", "QFrame", "frameEditor");
        row("bselWgPw", "QPushButton", "seWordParamlFrame", "Управление передачей [ wg_pw ]");
        row("bselCodData", "QPushButton", "seWordParamlFrame", "Кодирование [ cod_data ]");
        row("boxWordParam", "QStackedWidget", "frameEditor");
        row("pageWgPw", "QWidget", "boxWordParam");
        row("wgPwEdit", "WgPwEdit", "pageWgPw", "", "Editor for wg_pw", "Widget to edit structured word");
        row("pageCodData", "QWidget", "boxWordParam");
        row("codDataEdit", "CodDataEdit", "pageCodData", "", "Editor for cod_data", "Widget to edit structured word");

        row("timingFrame", "QFrame", "BcWindow");
        row("xMinPause", "QLabel", "timingFrame", "Минимальная пауза перед КС");
        // The empty text says nothing about the spin box, since textOf() has no case for one. Its
        // range, step and suffix are checked in numberRanges().
        row("minPause", "QDoubleSpinBox", "timingFrame");
        row("minPause_cb", "QCheckBox", "timingFrame", "Общая настройка");
        row("xTimeout", "QLabel", "timingFrame", "Таймаут ответа");
        row("timeout", "QSpinBox", "timingFrame");
        row("timeout_cb", "QCheckBox", "timingFrame", "Общая настройка");
        row("bottomPanel", "QWidget", "BcWindow");
        row("bStopFrame", "QPushButton", "bottomPanel", "Стоп (кадр)");
    }

    // Runs once per row of widgets_data(), looking the widget up by the row's tag.
    void widgets()
    {
        QFETCH(QString, cls);
        QFETCH(QString, parent);
        QFETCH(QString, text);
        QFETCH(QString, toolTip);
        QFETCH(QString, whatsThis);

        const QString name = QString::fromLatin1(QTest::currentDataTag());
        // The search covers the whole tree below the window, so a count of one rules out both a
        // missing name and two widgets sharing it.
        const QList<QWidget *> found = window->findChildren<QWidget *>(name);
        QCOMPARE(found.size(), 1);
        QWidget *w = found.first();
        // This is the exact class name from the meta-object, not an inheritance test, so replacing
        // a widget with a subclass that has its own Q_OBJECT fails the row.
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), cls);
        QCOMPARE(w->parentWidget()->objectName(), parent);
        QCOMPARE(textOf(w), text);
        QCOMPARE(w->toolTip(), toolTip);
        QCOMPARE(w->whatsThis(), whatsThis);
        // property() returns an invalid value when no such property exists, and that converts to
        // false, so this fails for a missing property as well as for one that is off.
        if (cls == QLatin1String("Num5BitEdit"))
            QVERIFY(w->property("editable").toBool());
    }

    // Every field of the message editor names one widget of the form, of a
    // class the window's view drives for what the editor asks of the field:
    // a combo box's index, a button's check, a number editor's range, a
    // value, a command word, a text, the hex editor's words; frames and
    // captions are only shown and hidden.  A field whose name the form lost,
    // or gave a widget of another kind, would show and edit nothing.
    void messageEditorFieldsNameTheirWidgets()
    {
        using Field = MessageEditorView::Field;
        // Each entry pairs acceptable base classes with the fields that need one of them; matching
        // any one class is enough. The table holds 2 + 6 + 6 + 3 + 2 + 3 + 1 + 9 = 32 fields, and
        // the last check of the test compares that total with kFieldCount.
        const std::pair<QStringList, std::vector<Field>> kinds[] = {
            {{"QComboBox"}, {Field::cbxFormat, Field::srvModeSelect}},
            {{"QAbstractButton"},
             {Field::selChnA, Field::selChnB, Field::cbOverlay, Field::cbWaitResponse, Field::grp, Field::dw_cou_cb}},
            {{"Num5BitEdit"}, {Field::rxRt, Field::rxSa, Field::txRt, Field::txSa, Field::wc, Field::dw_cou_ne}},
            {{"Num5BitEdit", "QComboBox", "IntEdit", "EditStructData"},
             {Field::edGap, Field::wgPwEdit, Field::codDataEdit}},
            {{"QLineEdit"}, {Field::cw1, Field::cw2}},
            {{"QLabel", "QLineEdit", "QTextEdit"}, {Field::wcc, Field::srvCmd, Field::xCurrentWord}},
            {{"HexEditor"}, {Field::hexEditor}},
            {{"QWidget"},
             {Field::xRxRt, Field::xRxSa, Field::rxFrame, Field::xTxRt, Field::txFrame, Field::srvFrame, Field::wcFrame,
              Field::cwFrame, Field::dwFrame}},
        };
        // Turns the table round so the class list can be looked up by field. emplace() reports
        // false when the key is already present, so a field listed under two kinds fails here
        // instead of silently keeping the first.
        std::map<Field, QStringList> kindOf;
        for (const auto &[classes, fields] : kinds)
            for (Field f : fields)
                QVERIFY(kindOf.emplace(f, classes).second);
        // Holds the widgets already claimed by a field, so that two fields leading to the same
        // widget are caught on the second insert.
        std::set<QWidget *> bound;
        int named = 0;
        for (const MessageEditorView::FieldName &n : MessageEditorView::fieldNames()) {
            ++named;
            const QString name = QString::fromLatin1(n.objectName);
            const QList<QWidget *> found = window->findChildren<QWidget *>(name);
            QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("%1 widgets named %2").arg(found.size()).arg(name)));
            QWidget *w = found.front();
            QVERIFY2(bound.insert(w).second, qPrintable(name + QStringLiteral(" bound twice")));
            const auto kind = kindOf.find(n.field);
            // Catches a field that has a name in the editor's list but no entry in the table
            // above.
            QVERIFY2(kind != kindOf.end(), qPrintable(name + QStringLiteral(": a field of no kind")));
            const QStringList &classes = kind->second;
            // inherits() accepts subclasses, unlike the exact class name compared in widgets().
            // That is what lets "QWidget" cover frames and labels alike, and "QAbstractButton"
            // both radio buttons and check boxes.
            QVERIFY2(std::any_of(classes.begin(), classes.end(),
                                 [w](const QString &c) { return w->inherits(qPrintable(c)); }),
                     qPrintable(QStringLiteral("%1 is a %2, not a %3")
                                    .arg(name, QLatin1String(w->metaObject()->className()),
                                         classes.join(QStringLiteral(" or ")))));
        }
        // Every field the editor knows is named, each once.
        QCOMPARE(named, MessageEditorView::kFieldCount);
        // A field added to the editor raises kFieldCount, and this fails until the field is also
        // given a kind in the table.
        QCOMPARE(int(kindOf.size()), MessageEditorView::kFieldCount);
    }

    // Latin C and Cyrillic С look the same on screen and in an editor, so the last two characters
    // are compared by code point: U+0043, then U+0414, which is the \xd0\x94 in the widgets_data()
    // row. Retyping the caption with a Cyrillic С would look right and fail here.
    void latinCInTheDataWordCount()
    {
        const QString text = ui->wc2->text();
        QCOMPARE(text.at(text.size() - 2), QChar(u'C'));
        QCOMPARE(text.at(text.size() - 1), QChar(0x0414));
    }

    // Covers properties that the table of widgets() has no column for: size policies, scrolling,
    // focus, read-only state and wrapping.
    void listAndEditorSettings()
    {
        QCOMPARE(ui->frameView->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(ui->frameView->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
        QCOMPARE(ui->frameView->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
        // With uniform sizes the view would measure one item and use that size for the rest, which
        // does not suit word-wrapped rows whose heights can differ.
        QVERIFY(!ui->frameView->uniformItemSizes());
        QVERIFY(ui->frameView->wordWrap());
        QCOMPARE(ui->frameEditor->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QVERIFY(ui->srvCmd->isReadOnly());
        QVERIFY(!ui->srvCmd->acceptRichText());
        // Without this, a text edit treats Tab as input instead of passing the focus on.
        QVERIFY(ui->srvCmd->tabChangesFocus());
        QCOMPARE(ui->srvCmd->focusPolicy(), Qt::ClickFocus);
        QCOMPARE(ui->srvCmd_b->focusPolicy(), Qt::NoFocus);
        QCOMPARE(ui->srvCmd_b->arrowType(), Qt::DownArrow);
        QCOMPARE(ui->wcc->focusPolicy(), Qt::NoFocus);
        QCOMPARE(ui->srvModeSelect->focusPolicy(), Qt::StrongFocus);
        QVERIFY(ui->wcc->isReadOnly());
        QVERIFY(ui->cw1->isReadOnly());
        QVERIFY(ui->cw2->isReadOnly());
        QCOMPARE(ui->hexEditor->font().pointSize(), 8);
        // Equal minimum and maximum sizes mean the layout cannot stretch or shrink this editor.
        QCOMPARE(ui->dw_cou_ne->minimumSize(), ui->dw_cou_ne->maximumSize());
        QCOMPARE(ui->dw_cou_ne->minValue(), 0);
        QVERIFY(ui->bselWgPw->isCheckable() && ui->bselWgPw->autoExclusive());
        QVERIFY(ui->bselCodData->isCheckable() && ui->bselCodData->autoExclusive());
        QVERIFY(!ui->framecount->wrapping());
        QVERIFY(!ui->frametime->wrapping());
        QVERIFY(!ui->edGap->spin());
        // alignment() also carries vertical flags, so they are masked off before the comparison.
        QCOMPARE(ui->framecount->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(ui->bStopFrame->parentWidget(), ui->bottomPanel);
        QVERIFY(!ui->bStopFrame->icon().isNull());
    }

    // Radio buttons exclude each other among siblings with the same parent. The repeat buttons sit
    // in frameHandling and the channel buttons in boxTxParm, which keeps the two sets independent;
    // moving them into one parent would merge them.
    void exclusiveButtons()
    {
        ui->limitedRepeat->click();
        QVERIFY(!ui->singleFrame->isChecked());
        ui->unlimitedRepeat->click();
        QVERIFY(!ui->limitedRepeat->isChecked());
        ui->singleFrame->click();
        QVERIFY(!ui->unlimitedRepeat->isChecked());

        ui->selChnA->click();
        QVERIFY(ui->selChnA->isChecked());
        ui->selChnB->click();
        QVERIFY(!ui->selChnA->isChecked());
        QVERIFY(ui->selChnB->isChecked());
        // The frame's radio buttons are a group of their own.
        QVERIFY(ui->singleFrame->isChecked());

        // These are push buttons, which are not exclusive by default; they behave this way only
        // because both are checkable and auto-exclusive. bselWgPw starts checked, so the first
        // click has to take the check away from it.
        ui->bselCodData->click();
        QVERIFY(!ui->bselWgPw->isChecked());
        ui->bselWgPw->click();
        QVERIFY(!ui->bselCodData->isChecked());
    }

    // Checks that out-of-range values are pulled to the nearest limit rather than refused or
    // wrapped.
    void numberRanges()
    {
        for (IntEdit *e : {ui->framecount, ui->frametime}) {
            QCOMPARE(e->value(), 10);
            QCOMPARE(e->minValue(), 0);
            QCOMPARE(e->maxValue(), 2000000000);
            // 3000000000 does not fit in a signed 32-bit integer. Cut to 32 bits it would become
            // -1294967296 and end up at the lower limit 0, so getting 2000000000 shows that the
            // limit is applied to the full value.
            e->setValue(3000000000LL);
            QCOMPARE(e->value(), 2000000000);
            e->setValue(-1);
            QCOMPARE(e->value(), 0);
        }
        QCOMPARE(ui->edGap->factor(), 0.25);
        // The limits count stored steps, not the displayed number: at 0.25 per step, a stored 6
        // reads "1.50".
        QCOMPARE(ui->edGap->minValue(), 0);
        QCOMPARE(ui->edGap->maxValue(), 2000000000);
        ui->edGap->setValue(6);
        QCOMPARE(ui->edGap->text(), QStringLiteral("1.50"));

        QCOMPARE(ui->minPause->minimum(), 0.0);
        QCOMPARE(ui->minPause->maximum(), 100.0);
        QCOMPARE(ui->minPause->decimals(), 2);
        QCOMPARE(ui->minPause->singleStep(), 0.25);
        QCOMPARE(ui->minPause->suffix(), QStringLiteral("мкс"));
        QVERIFY(!ui->minPause->isReadOnly());
        ui->minPause->setValue(99.5);
        // One step takes 99.5 to 99.75. Two more would reach 100.25, so the value stops at the
        // maximum of 100.0. The editor is disabled after setup, but that does not block calls made
        // from code.
        ui->minPause->stepBy(1);
        QCOMPARE(ui->minPause->value(), 99.75);
        ui->minPause->stepBy(2);
        QCOMPARE(ui->minPause->value(), 100.0);
        QCOMPARE(ui->timeout->minimum(), 0);
        QCOMPARE(ui->timeout->maximum(), 1023);
        QCOMPARE(ui->timeout->suffix(), QStringLiteral("мкс"));
    }

    // In the mask, H demands a hexadecimal digit and the part after the semicolon is the character
    // shown for an empty place. The fields are read-only for the user, yet setText() still passes
    // through the mask.
    void commandWordMask()
    {
        for (QLineEdit *e : {ui->cw1, ui->cw2}) {
            QCOMPARE(e->inputMask(), QStringLiteral("HHHH;_"));
            QCOMPARE(e->text(), QStringLiteral("0000"));
            // One digit leaves three required places empty, so the text is displayed as "A___" and
            // does not count as acceptable input.
            e->setText(QStringLiteral("A"));
            QCOMPARE(e->displayText(), QStringLiteral("A___"));
            QVERIFY(!e->hasAcceptableInput());
            // The mask has four places, so the fifth character is dropped. It has no case
            // conversion either, which is why "12fE" keeps its mixed case.
            e->setText(QStringLiteral("12fE9"));
            QCOMPARE(e->text(), QStringLiteral("12fE"));
            QVERIFY(e->hasAcceptableInput());
            e->setText(QStringLiteral("G1"));
            QVERIFY(!e->text().contains(QLatin1Char('G')));
        }
    }

    // Every picture loads, at its full size and apart from the others at
    // the size a tool button shows it.
    void icons()
    {
        // The scaled copies are kept so they can be compared with each other once every picture
        // has loaded.
        QList<QImage> small;
        for (const char *name : kIcons) {
            const QString path = QStringLiteral(":/bc/icons/%1.png").arg(QLatin1String(name));
            QPixmap pixmap(path);
            QVERIFY2(!pixmap.isNull(), qPrintable(path));
            QCOMPARE(pixmap.size(), QSize(32, 32));
            small << pixmap.toImage().scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // Nine pictures give 36 pairs. Identical images at 16 by 16 would leave two buttons that
        // look alike, even if the files have different names. The failure message names only the
        // first picture of the pair.
        for (int i = 0; i < small.size(); ++i)
            for (int j = i + 1; j < small.size(); ++j)
                QVERIFY2(small.at(i) != small.at(j), kIcons[i]);

        const QList<QToolButton *> buttons = {ui->frameIncrement, ui->frameDecrement, ui->new_msg, ui->del_msg,
                                              ui->copy_msg,       ui->paste_msg,      ui->msg_up,  ui->msg_down};
        // Asks for an actual pixmap because a QIcon made from an unreadable file can still report
        // that it is not null. The stop button is not in this list; listAndEditorSettings() looks
        // at its icon.
        for (QToolButton *b : buttons)
            QVERIFY2(!b->icon().pixmap(16, 16).isNull(), qPrintable(b->objectName()));
    }

    // Writes renders for a person to look at and checks that no text is cut off at the form's
    // preferred size.
    void looks()
    {
        window->resize(window->sizeHint());
        window->show();
        // The window must be on screen before it is rendered, so that its layout has been applied.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(zor::test::saveRender(window.get(), QStringLiteral("bc_window_form"), true));
        // The first render shows pageCodData, the page the form opens on; this switches to
        // pageWgPw for the second. The clipped-text check runs after the switch, with this page in
        // front.
        ui->boxWordParam->setCurrentIndex(0);
        QVERIFY(zor::test::saveRender(window.get(), QStringLiteral("bc_window_form_wgpw")));
        const QStringList clipped = zor::test::clippedTexts(window.get());
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));

        // The pictures at tool-button size and at full size, side by side.
        QImage sheet(9 * 40, 56, QImage::Format_ARGB32);
        // A new QImage has undefined contents, so the sheet must be filled before anything is
        // drawn on it.
        sheet.fill(Qt::white);
        QPainter p(&sheet);
        for (int i = 0; i < 9; ++i) {
            QPixmap pixmap(QStringLiteral(":/bc/icons/%1.png").arg(QLatin1String(kIcons[i])));
            // Each picture gets a cell 40 pixels wide. The full-size one starts 4 pixels in and
            // covers rows 2 to 33; the 16-pixel copy starts 12 pixels in, which centres it below,
            // and covers rows 38 to 53 of the 56.
            p.drawPixmap(i * 40 + 4, 2, pixmap);
            p.drawPixmap(i * 40 + 12, 38, pixmap.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
        // Painting has to be finished before the sheet is scaled and saved.
        p.end();
        // QImage::save() does not create missing folders, so without this the check below would
        // fail on a first run. The path is relative to the working directory.
        QDir().mkpath(QStringLiteral("renders"));
        QVERIFY(sheet.scaled(sheet.size() * 2).save(QStringLiteral("renders/bc_icons.png")));
    }

private:
    // Declared before ui, so that if both are destroyed with the test object, the form's pointers
    // still go first, the same order as in cleanup().
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Ui_BcWindow> ui;
};

// With widgets in use this macro creates a QApplication, which must exist before init() builds any
// widget. The .moc include after it is needed because the Q_OBJECT class is defined in a source
// file rather than a header.
QTEST_MAIN(TestWindowForm)
#include "test_window_form.moc"
