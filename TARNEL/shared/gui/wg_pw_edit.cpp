/*
 * Builds the editor of one 32-bit control word on top of EditStructData. The constructor creates a
 * widget or button group for each editable field, records it with its width and setter in a
 * WordPart, and hands the finished list to the base class before the first setValue(). The order
 * of the list gives the fields their places in the word, while the order of the layouts gives
 * their places on the form, and the two differ for gap. rtModeObjects_ collects on the way the
 * editors that rt_mode() later disables.
 */
#include "wg_pw_edit.h"
#include "qvodesignerdomxml.h"

#include "DoubleByIntEdit.h"
#include "IntEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

WgPwEdit::WgPwEdit(QWidget *parent) : EditStructData(parent)
{
    // The base constructor has already run and must have installed a vertical layout, as the
    // fields are added below what it holds; the assertion checks this in debug builds only.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    Q_ASSERT_X(outer, "WgPwEdit::WgPwEdit", "outer layout is not a QVBoxLayout");
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    WordPartList parts;

    // word_pause: always 1, nothing to edit; a bare object marks it as having an editor.
    parts.append(WordPart(QStringLiteral("word_pause"), 1, new QObject(this)));

    WordPart bus(QStringLiteral("Шина [ ch_b_a ]"), 1, nullptr);
    bus.wdg = createRadioButtonGroupLine(bus, outer, {QStringLiteral("А(0)"), QStringLiteral("Б(1)")}, nullptr);
    bus.set = buttonGroupPartSetter;
    rtModeObjects_.append(bus.wdg);
    parts.append(bus);

    // gap is shown right below the bus but is the last part of the word.
    WordPart gap(QStringLiteral("Интервал [ gap ]"), 16, nullptr);
    {
        auto *row = new QHBoxLayout;
        setupLayout(row);
        auto *edit = new DoubleByIntEdit(this);
        edit->setObjectName(QStringLiteral("gapEdit"));
        edit->setFactor(0.25);
        edit->setSpin(true);
        // The largest value the part's 16 bits hold: 2^16 - 1 = 65535. The range and the width in
        // the WordPart must change together.
        edit->setRange(0, 65535);
        row->addWidget(new QLabel(gap.name, this));
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("мкс"), this));
        row->addStretch();
        outer->addLayout(row);
        // DoubleByIntEdit has to derive from IntEdit for this connection to compile.
        connect(edit, &IntEdit::valueEdited, this, &WgPwEdit::onSeveralBitsChanged);
        gap.wdg = edit;
        gap.set = numberPartSetter;
    }

    auto *box = new QGroupBox(QStringLiteral("Отсчет паузы"), this);
    box->setObjectName(QStringLiteral("pauseCountBox"));
    // Passing the box installs the layout on it, so the rows added from here on appear inside the
    // frame.
    auto *boxLayout = new QVBoxLayout(box);
    setupLayout(boxLayout);
    outer->addWidget(box);

    WordPart segment(QStringLiteral("От сегмента [ cou_aact ]"), 1, nullptr);
    segment.wdg = createRadioButtonGroup(segment, boxLayout,
                                         {QStringLiteral("Своего(0)"), QStringLiteral("Другого абонента(1)")}, box);
    segment.set = buttonGroupPartSetter;
    rtModeObjects_.append(segment.wdg);
    parts.append(segment);

    WordPart sameBus(QStringLiteral("По шине [ cou_alt_same_ ]"), 1, nullptr);
    sameBus.wdg = createComboBox2(sameBus, boxLayout, {QStringLiteral("Этой же(0)"), QStringLiteral("Другой(1)")}, box);
    sameBus.wdg->setObjectName(QStringLiteral("sameBusCombo"));
    sameBus.set = comboPartSetter;
    rtModeObjects_.append(sameBus.wdg);
    parts.append(sameBus);

    WordPart esync(QStringLiteral("От сигнала sync_in_1  [ cou_esync ]"), 1, nullptr);
    esync.wdg = createWidgetFor(esync, false, boxLayout, box);
    esync.set = checkPartSetter;
    rtModeObjects_.append(esync.wdg);
    parts.append(esync);

    WordPart startEnd(QStringLiteral("От момента [cou_start_end]"), 1, nullptr);
    {
        auto *row = new QHBoxLayout;
        setupLayout(row);
        // Comes after setupLayout(), which would set the spacing back to 4.
        row->setSpacing(1);
        auto *combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("startEndCombo"));
        combo->addItem(QStringLiteral("Конца сегмента(0)"));
        combo->addItem(QStringLiteral("Начала сегмента(1)"));
        row->addWidget(new QLabel(QStringLiteral("От"), box));
        row->addWidget(combo);
        row->addWidget(new QLabel(QStringLiteral(" [ cou_start_end ]"), box));
        boxLayout->addLayout(row);
        // Connected after the items are added: the first addItem() moves the index from -1 to 0
        // and would call the slot before this part is in the word description. The signal also
        // fires when code changes the index, not just the user.
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &WgPwEdit::onComboBoxChanged);
        startEnd.wdg = combo;
        startEnd.set = comboPartSetter;
    }
    // Left out of rtModeObjects_, so this field, like gap, stays editable after rt_mode().
    parts.append(startEnd);

    WordPart timeout(QStringLiteral("Таймаут [ gap_lim ]"), 10, nullptr);
    {
        auto *row = new QHBoxLayout;
        setupLayout(row);
        auto *edit = new IntEdit(box);
        edit->setObjectName(QStringLiteral("gapLimEdit"));
        // 10 bits hold at most 2^10 - 1 = 1023.
        edit->setRange(0, 1023);
        row->addWidget(new QLabel(timeout.name, box));
        row->addWidget(edit);
        row->addWidget(new QLabel(QStringLiteral("мкс"), box));
        row->addStretch();
        boxLayout->addLayout(row);
        connect(edit, &IntEdit::valueEdited, this, &WgPwEdit::onSeveralBitsChanged);
        timeout.wdg = edit;
        timeout.set = numberPartSetter;
    }
    rtModeObjects_.append(timeout.wdg);
    parts.append(timeout);

    // Closes the word: six parts of 1 bit, then 10 and 16, make 32. Counted from word_pause at bit
    // 0, gap_lim takes bits 6 to 15 and gap bits 16 to 31, so a part added, dropped or moved
    // shifts those after it.
    parts.append(gap);

    emplaceWordDescription(std::move(parts));
    // Has to follow the word description, which tells the base class the parts of the value.
    setValue(0);
}

WgPwEdit::~WgPwEdit() = default;

void WgPwEdit::setValue(uint v)
{
    EditStructData::setValue(v);
}

void WgPwEdit::rt_mode()
{
    // The list holds two kinds of object, so each is tried as a widget first; qAsConst keeps the
    // loop from detaching the shared list.
    for (QObject *o : qAsConst(rtModeObjects_)) {
        if (auto *w = qobject_cast<QWidget *>(o)) {
            w->setEnabled(false);
        } else if (auto *group = qobject_cast<QButtonGroup *>(o)) {
            // A button group is no widget and cannot be disabled itself, so its buttons are
            // disabled one by one.
            for (QAbstractButton *b : group->buttons())
                b->setEnabled(false);
        }
    }
}

// Returns whether v was acceptable as given; if not, v is corrected in place. 7 is odd and passes,
// while 6 becomes 7 and the result is false. The other bits are left as they are.
bool WgPwEdit::validateValue(qint64 &v)
{
    // Every transmitted word is a word, never a bare pause.
    if (v & 1)
        return true;
    v |= 1;
    return false;
}

void WgPwEdit::setupLayout(QLayout *layout)
{
    // Left and right 2, top and bottom 1, to keep the many rows close together.
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);
}

const char *designerDomXml(DesignerTag<WgPwEdit>)
{
    // The macro joins literals at compile time, so the caller gets a pointer to constant text that
    // it must not free.
    return QVO_DESIGNER_DOM_XML("WgPwEdit", "wgPwEdit", 100, 100, "Editor for wg_pw", "Widget to edit structured word");
}

const char *designerIncludeFile(DesignerTag<WgPwEdit>)
{
    return "wg_pw_edit.h";
}
