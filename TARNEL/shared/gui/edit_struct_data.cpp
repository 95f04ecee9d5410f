/*
 * Edits a 32-bit word as a whole in a main editor and as separate bit fields, the parts, in
 * editors of their own. A description, accepted once, lists the parts from the low bit up;
 * installing it creates missing editors and assigns the offsets. An edit of a part is merged into
 * the word by partChanged, an edit of the whole word is spread over the parts by onValueChanged,
 * and both pass the virtual validateValue before valueChanged is emitted. The word itself is kept
 * in the main editor, and the list of parts is what ties an editor to its bits.
 */
#include "edit_struct_data.h"
#include "qvodesignerdomxml.h"

#include "BinWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDataStream>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The list type goes by the short name "WordPartList" too, with its stream
// form, so that the wordDescription property can be stored (forms, settings).
struct WordPartListRegistrar
{
    // Runs during static initialisation, before a form or settings file can ask for the type by
    // name. The full and the short name are separate strings to the meta-type system, so both are
    // registered.
    WordPartListRegistrar()
    {
        qRegisterMetaType<EditStructData::WordPart>("EditStructData::WordPart");
        qRegisterMetaType<EditStructData::WordPartList>("EditStructData::WordPartList");
        qRegisterMetaType<EditStructData::WordPartList>("WordPartList");
        qRegisterMetaTypeStreamOperators<EditStructData::WordPartList>("WordPartList");
    }
};
const WordPartListRegistrar wordPartListRegistrar;

// Brings the field down to bit 0: with offset 17 and width 3 the word 0x60000 gives 3. The part
// must already have its offset.
qint64 fieldOf(const EditStructData::WordPart &part, qint64 word)
{
    return (word >> part.off) & IntEdit::mask_from_bits_num(part.len);
}

} // namespace

QDataStream &operator<<(QDataStream &out, const EditStructData::WordPart &part)
{
    // Name and width are enough to rebuild a part: the offset follows from the widths, and the
    // editor and setter exist only in the running program. The width is written as quint32 to keep
    // the stream format fixed.
    out << part.name << quint32(part.len);
    return out;
}

QDataStream &operator>>(QDataStream &in, EditStructData::WordPart &part)
{
    QString name;
    quint32 len = 0;
    in >> name >> len;
    // The part is reset before the status is checked, so a short or damaged stream leaves a
    // default part and no mix of old and new data. The caller sees the failure in the stream's
    // status.
    part = EditStructData::WordPart();
    if (in.status() == QDataStream::Ok) {
        part.name = name;
        part.len = len;
    }
    return in;
}

EditStructData::EditStructData(QWidget *parent) : QWidget(parent)
{
    // Passing this to the constructor installs the layout, which later code gets back through
    // layout() and casts to QVBoxLayout. Replacing its type would break that cast.
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    outer->setContentsMargins(0, 0, 0, 0);
    top->setContentsMargins(0, 0, 0, 0);
    // Only this class's own (empty) styling can run while it is being built.
    EditStructData::setupLayout(outer);
    EditStructData::setupLayout(top);

    main_word_ed_ = new MultiBaseIntEdit(this, MultiBaseIntEdit::B32);
    main_word_ed_->setObjectName(QStringLiteral("main_word_ed_"));
    connect(main_word_ed_, &MultiBaseIntEdit::valueEdited, this, &EditStructData::onValueChanged);

    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    top->addWidget(main_word_ed_);
    top->addStretch();
    outer->addLayout(top);
}

EditStructData::~EditStructData() = default;

// Shows a word given by the program; valueChanged is not emitted. The result of validateValue can
// be ignored because every setter runs anyway. The main editor is filled first, as a setter may
// call value() and must then get the new word.
void EditStructData::setValue(uint v)
{
    qint64 val = qint64(v);
    validateValue(val);
    main_word_ed_->setValue(val);
    setWidgetsPart(val);
}

uint EditStructData::value() const
{
    // The main editor works with 64-bit numbers; the mask keeps the low 32 bits.
    return uint(main_word_ed_->value() & 0xFFFFFFFFll);
}

EditStructData::WordPartList EditStructData::wordDescription() const
{
    WordPartList names;
    names.reserve(parts_.size());
    // The copies carry no editor pointers, so a list read from one widget can describe another,
    // which then creates editors of its own.
    for (const WordPart &p : parts_)
        names.append(WordPart(p.name, p.len, nullptr));
    return names;
}

// A second description is refused because the editors of the first are already in the layout and
// nothing here removes them.
bool EditStructData::descriptionAlreadySet(const char *who) const
{
    if (parts_.isEmpty())
        return false;
    qWarning("%s: description should be setted only once", who);
    return true;
}

namespace {

// A description that the word cannot hold (a part of width 0 or wider than
// 32 bits, or more than 32 bits in all) may come from a stored property, so it
// is refused rather than trusted.
bool fitsTheWord(const EditStructData::WordPartList &desc)
{
    // The widths 16, 1, 3, 6 and 6 add up to 32 and just fit. A smaller sum is accepted as well;
    // the bits above it then belong to no part.
    quint64 total = 0;
    for (const EditStructData::WordPart &p : desc) {
        if (p.len == 0 || p.len > 32)
            return false;
        total += p.len;
    }
    return total <= 32;
}

} // namespace

void EditStructData::setWordDescription(const WordPartList &desc)
{
    static const char who[] = "EditStructData::setWordDescription";
    Q_ASSERT_X(!desc.isEmpty(), who, "empty description");
    // An empty or refused list leaves parts_ empty, so a valid description can still be set later.
    if (descriptionAlreadySet(who) || desc.isEmpty())
        return;
    if (!fitsTheWord(desc)) {
        qWarning("%s: description does not fit a 32-bit word, refused", who);
        return;
    }
    parts_ = desc;
    handleWordPartListAssigment();
}

void EditStructData::emplaceWordDescription(WordPartList &&desc)
{
    static const char who[] = "EditStructData::emplaceWordDescription";
    Q_ASSERT_X(!desc.isEmpty(), who, "empty description");
    if (descriptionAlreadySet(who) || desc.isEmpty())
        return;
    if (!fitsTheWord(desc)) {
        qWarning("%s: description does not fit a 32-bit word, refused", who);
        return;
    }
    // The list is moved only after the checks, so a refused one stays intact with the caller.
    parts_ = std::move(desc);
    handleWordPartListAssigment();
}

void EditStructData::handleWordPartListAssigment()
{
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    Q_ASSERT_X(outer, "EditStructData::handleWordPartListAssigment", "outer layout is not a QVBoxLayout");
    // The first part starts at bit 0 and the next one right above it. Widths 16, 1, 3, 6 and 6
    // give the offsets 0, 16, 17, 20 and 26.
    quint32 offset = 0;
    for (WordPart &part : parts_) {
        Q_ASSERT(part.len > 0);
        // The editor is made before the offset is known, so it never depends on it.
        if (!part.wdg && outer)
            part.wdg = createWidgetFor(part, false, outer, nullptr);
        part.off = offset;
        offset += part.len;
    }
}

void EditStructData::comboPartSetter(const WordPart &part, qint64 word)
{
    auto *combo = qobject_cast<QComboBox *>(part.wdg);
    Q_ASSERT_X(combo, "EditStructData::comboPartSetter", "editor is not a QComboBox");
    if (!combo)
        return;
    // The combo boxes of createComboBox2 report currentIndexChanged for changes by the program
    // too. Without the block, showing a word would come back as an edit of the part.
    const bool blocked = combo->blockSignals(true);
    combo->setCurrentIndex(int(fieldOf(part, word)));
    combo->blockSignals(blocked);
}

void EditStructData::checkPartSetter(const WordPart &part, qint64 word)
{
    // Signals need no blocking here: setChecked does not emit clicked, the signal that
    // createWidgetFor connects.
    auto *check = qobject_cast<QAbstractButton *>(part.wdg);
    Q_ASSERT_X(check, "EditStructData::checkPartSetter", "editor is not a button");
    if (check)
        check->setChecked((word >> part.off) & 1);
}

void EditStructData::numberPartSetter(const WordPart &part, qint64 word)
{
    auto *edit = qobject_cast<IntEdit *>(part.wdg);
    Q_ASSERT_X(edit, "EditStructData::numberPartSetter", "editor is not an IntEdit");
    if (edit)
        edit->setValue(fieldOf(part, word));
}

void EditStructData::buttonGroupPartSetter(const WordPart &part, qint64 word)
{
    auto *group = qobject_cast<QButtonGroup *>(part.wdg);
    Q_ASSERT_X(group, "EditStructData::buttonGroupPartSetter", "editor is not a QButtonGroup");
    if (!group)
        return;
    // The button with the wanted id is checked, and the exclusive group releases the other one. An
    // id without a button changes nothing.
    if (QAbstractButton *b = group->button(int((word >> part.off) & 1)))
        b->setChecked(true);
}

// Accepts any word. An override may change the word in place and must then return false, because
// partChanged and onValueChanged write the correction to the editors on that result.
bool EditStructData::validateValue(qint64 &)
{
    return true;
}

// Hook for a derived class to style layouts; the helpers below call it for the rows they create.
void EditStructData::setupLayout(QLayout *) {}

// Creates the editor but does not enter it in parts_. The caller has to store the returned pointer
// in the part's wdg, or the slots cannot find the part by its sender.
QObject *EditStructData::createWidgetFor(const WordPart &part, bool labelAbove, QVBoxLayout *layout, QWidget *parent)
{
    QWidget *p = parent ? parent : this;
    // A check box carries its own text, so labelAbove has no effect on a one-bit part.
    if (part.len == 1) {
        auto *check = new QCheckBox(part.name, p);
        check->setObjectName(part.name);
        layout->addWidget(check);
        connect(check, &QCheckBox::clicked, this, &EditStructData::onOneBitChanged);
        return check;
    }
    auto *edit = new BinWordEdit(part.len, 0u, p);
    edit->setObjectName(part.name);
    auto *label = new QLabel(part.name, p);
    if (labelAbove) {
        layout->addWidget(label);
        layout->addWidget(edit);
    } else {
        auto *row = new QHBoxLayout;
        setupLayout(row);
        row->addWidget(label);
        row->addWidget(edit);
        layout->addLayout(row);
    }
    connect(edit, &IntEdit::valueEdited, this, &EditStructData::onSeveralBitsChanged);
    return edit;
}

namespace {

// Ids 0 and 1 become the field value without conversion. The buttons are not in a layout yet; the
// caller places them.
QButtonGroup *makeTwoButtons(QWidget *p, const std::pair<QString, QString> &texts)
{
    auto *group = new QButtonGroup(p);
    group->setExclusive(true);
    group->addButton(new QRadioButton(texts.first, p), 0);
    group->addButton(new QRadioButton(texts.second, p), 1);
    group->button(0)->setChecked(true);
    return group;
}

} // namespace

QObject *EditStructData::createRadioButtonGroup(const WordPart &part, QVBoxLayout *layout,
                                                const std::pair<QString, QString> &texts, QWidget *parent)
{
    QWidget *p = parent ? parent : this;
    auto *label = new QLabel(QStringLiteral("%1:").arg(part.name), p);
    QButtonGroup *group = makeTwoButtons(p, texts);
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    setupLayout(row);
    row->addWidget(group->button(0));
    row->addWidget(group->button(1));
    layout->addLayout(row);
    // Connected after the first button has been checked, and idClicked reports clicks alone, so
    // creating the group reports no edit.
    connect(group, &QButtonGroup::idClicked, this, &EditStructData::onButtonGroupChange);
    return group;
}

// Differs from createRadioButtonGroup in that the label shares the row with the buttons.
QObject *EditStructData::createRadioButtonGroupLine(const WordPart &part, QVBoxLayout *layout,
                                                    const std::pair<QString, QString> &texts, QWidget *parent)
{
    QWidget *p = parent ? parent : this;
    auto *label = new QLabel(QStringLiteral("%1:").arg(part.name), p);
    QButtonGroup *group = makeTwoButtons(p, texts);
    auto *row = new QHBoxLayout;
    setupLayout(row);
    row->addWidget(label);
    row->addWidget(group->button(0));
    row->addWidget(group->button(1));
    layout->addLayout(row);
    connect(group, &QButtonGroup::idClicked, this, &EditStructData::onButtonGroupChange);
    return group;
}

QObject *EditStructData::createComboBox2(const WordPart &part, QVBoxLayout *layout,
                                         const std::pair<QString, QString> &texts, QWidget *parent)
{
    QWidget *p = parent ? parent : this;
    auto *label = new QLabel(QStringLiteral("%1:").arg(part.name), p);
    auto *combo = new QComboBox(p);
    combo->addItem(texts.first);
    combo->addItem(texts.second);
    auto *row = new QHBoxLayout;
    setupLayout(row);
    row->addWidget(label);
    row->addWidget(combo);
    layout->addLayout(row);
    // Connected after the items are added: the first item moves the index from -1 to 0, which
    // would otherwise be reported as an edit.
    connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this, &EditStructData::onComboBoxChanged);
    return combo;
}

// Compares editor pointers. The reference points into parts_, or to a shared default part if
// nothing matches, so callers need no null check but must let isUsable decide before writing.
const EditStructData::WordPart &EditStructData::findPos(const QObject *signal_from) const
{
    Q_ASSERT_X(signal_from, "EditStructData::findPos", "signal_from is null");
    for (const WordPart &part : parts_) {
        Q_ASSERT(part.len > 0);
        if (part.wdg == signal_from)
            return part;
    }
    static const WordPart notFound;
    return notFound;
}

bool EditStructData::isUsable(const WordPart &part)
{
    // Refuses a part without an offset before the sum is formed, and then one that would reach
    // beyond bit 31.
    return part.off != WordPart::unassigned && part.len > 0 && part.off + part.len <= 32;
}

// Replaces one field in the current word and reports the result. For offset 20, width 6 and val 12
// the bits 0x3F00000 are cleared and 0xC00000 is put in.
void EditStructData::partChanged(const WordPart &part, qint64 val)
{
    qDebug("%s: begin, off %u, len %u, val %lld", "EditStructData::partChanged", part.off, part.len,
           static_cast<long long>(val));
    if (!isUsable(part))
        return;
    const qint64 mask = IntEdit::mask_from_bits_num(part.len);
    qint64 w = main_word_ed_->value();
    w &= ~(mask << part.off);
    // The editors keep their values within the field; the mask only makes sure
    // that a neighbouring field can never be touched.
    w |= (val & mask) << part.off;
    // The editor that was changed already shows its value, so the setters run only if validation
    // altered the word. They run before the main editor is updated: a setter that calls value()
    // here gets the previous word and should rely on its argument.
    if (!validateValue(w))
        setWidgetsPart(w);
    main_word_ed_->setValue(w);
    emit valueChanged(uint(w & 0xFFFFFFFFll));
}

void EditStructData::setWidgetsPart(qint64 word)
{
    // Setters run in the order of the parts, low bits first, so a setter can prepare something for
    // the parts above it. A part without a setter is passed over.
    for (const WordPart &part : qAsConst(parts_)) {
        Q_ASSERT(part.len > 0);
        if (part.set)
            part.set(part, word);
    }
}

void EditStructData::onValueChanged(qlonglong val)
{
    qDebug("%s: val %llX", "EditStructData::onValueChanged", static_cast<unsigned long long>(val));
    qint64 v = val;
    // Unlike partChanged, this writes the correction to the main editor first, and the setters
    // then run in any case, since typing in the main editor can change several fields at once.
    if (!validateValue(v))
        main_word_ed_->setValue(v);
    setWidgetsPart(v);
    emit valueChanged(uint(v & 0xFFFFFFFFll));
}

namespace {

// The field slots act only on a sender that edits a part of the word.
bool senderKnown(const QObject *s, const char *who)
{
    // sender() is null when a slot is called directly and not by a signal; there is no part to
    // look up then.
    Q_ASSERT_X(s, who, "no sender");
    if (!s)
        qWarning("%s: called without a sender", who);
    return s;
}

} // namespace

void EditStructData::onOneBitChanged(bool bit)
{
    qDebug("%s: begin", "EditStructData::onOneBitChanged");
    if (!senderKnown(sender(), "EditStructData::onOneBitChanged"))
        return;
    const WordPart &part = findPos(sender());
    Q_ASSERT_X(isUsable(part), "EditStructData::onOneBitChanged", "sender edits no part");
    Q_ASSERT_X(part.len == 1, "EditStructData::onOneBitChanged", "part is not one bit wide");
    // Where assertions are compiled out, this check still stops a sender whose part is not one bit
    // wide.
    if (part.len != 1)
        return;
    partChanged(part, bit ? 1 : 0);
}

void EditStructData::onSeveralBitsChanged(qlonglong val)
{
    qDebug("%s: begin", "EditStructData::onSeveralBitsChanged");
    if (!senderKnown(sender(), "EditStructData::onSeveralBitsChanged"))
        return;
    const WordPart &part = findPos(sender());
    Q_ASSERT_X(isUsable(part), "EditStructData::onSeveralBitsChanged", "sender edits no part");
    // An unknown sender is stopped inside partChanged by isUsable, and a value too wide for the
    // field is masked there.
    partChanged(part, val);
}

void EditStructData::onComboBoxChanged(int val)
{
    // A plain call inside the slot leaves sender() unchanged, so the part is still found by the
    // combo box.
    onSeveralBitsChanged(val);
}

void EditStructData::onButtonGroupChange(int id)
{
    qDebug("%s: begin, id %d", "EditStructData::onButtonGroupChange", id);
    if (!senderKnown(sender(), "EditStructData::onButtonGroupChange"))
        return;
    const WordPart &part = findPos(sender());
    Q_ASSERT_X(isUsable(part), "EditStructData::onButtonGroupChange", "sender edits no part");
    // The button id is used as the field value, which works because makeTwoButtons numbers the
    // buttons 0 and 1.
    partChanged(part, id);
}

const char *designerDomXml(DesignerTag<EditStructData>)
{
    return QVO_DESIGNER_DOM_XML("EditStructData", "editStructData", 60, 100, "Widget to edit structured word",
                                "Widget to edit structured word");
}

const char *designerIncludeFile(DesignerTag<EditStructData>)
{
    return "edit_struct_data.h";
}
