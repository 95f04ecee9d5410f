/*
 * Presents one 32-bit control word as a form on top of EditStructData and keeps its bn and el
 * fields consistent with the error type. The constructor lists the parts from the low bit up,
 * builds the stacked pages, installs the list and then shows the word 0. A change made on a page
 * goes through partChanged of the base class, which calls validateValue and updates the main
 * editor. In the other direction the part setters take a whole word and show it on the page its
 * error type selects. The bn and el parts are registered with page 0's editors, so changeBn and
 * changeEl serve the other pages.
 */
#include "cod_data_edit.h"
#include "qvodesignerdomxml.h"

#include "BinWordEdit.h"
#include "DoubleByIntEdit.h"
#include "IntEdit.h"
#include "syncpattern_icon_size.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDebug>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// Fields of cod_data above the 16-bit value of the word.
const unsigned cdOff = 16;
// These offsets repeat what the base class works out by adding up the part widths: 16, 16 + 1 =
// 17, 17 + 3 = 20, 20 + 6 = 26. Changing a width or the order of the parts in the constructor
// means changing them here too.
const unsigned etOff = 17;
const unsigned bnOff = 20;
const unsigned elOff = 26;
// The masks are already shifted into place, so a field is cut out first and moved down afterwards.
// In 0x0C640000 this gives et 2, bn 6 and el 3.
const qint64 etMask = IntEdit::mask_from_bits_num(3) << etOff;
const qint64 bnMask = IntEdit::mask_from_bits_num(6) << bnOff;
const qint64 elMask = IntEdit::mask_from_bits_num(6) << elOff;

// An icon made from a file decodes every image of it at once; every editor
// shows the same fourteen, and each terminal window has one: made once, the
// copies share their pixmaps.  Kept to the end of the process: pixmaps
// must not outlive the application in a static's destructor.
QIcon sharedIcon(const QString &fileName)
{
    static auto *made = new QHash<QString, QIcon>;
    // One lookup serves both the hit and the miss: on a miss the iterator is replaced by the one
    // that insert returns, so it is valid at the return.
    auto found = made->constFind(fileName);
    if (found == made->constEnd())
        found = made->insert(fileName, QIcon(fileName));
    return *found;
}

int cdOf(qint64 w)
{
    return int((w >> cdOff) & 1);
}
int etOf(qint64 w)
{
    return int((w & etMask) >> etOff);
}
int bnOf(qint64 w)
{
    return int((w & bnMask) >> bnOff);
}
int elOf(qint64 w)
{
    return int((w & elMask) >> elOff);
}

// Page of the stack for every error type.
const int pageOfEt[8] = {0, 0, 1, 2, 3, 3, 3, 4};

// Error type 3: the half-bit of the sync that an item inverts, and its bn.
const int syncBnOfItem[6] = {1, 2, 3, 5, 6, 7};
const int syncWeightOfItem[6] = {32, 16, 8, 4, 2, 1};
const int undistortedSync[2] = {0x07, 0x38}; // 000111 data, 111000 command/status

// Inverse of syncBnOfItem: bn 1..3 are items 0..2 and bn 5..7 are items 3..5, so bn 6 gives item
// 4. The gap at 4 is why two different amounts are subtracted.
int syncItemOfBn(int bn)
{
    if (bn >= 1 && bn <= 3)
        return bn - 1;
    if (bn >= 5 && bn <= 7)
        return bn - 2;
    return 0; // never for a validated word
}

// Error type 2: bn of the word-length items +3 +2 +1 -1 -2 -3, and back.
int wordLengthBnOfItem(int item)
{
    // Items 0..2 count down from bn 7 to 5, items 3..5 count up from bn 1 to 3. So "+3" is bn 7,
    // "+1" is bn 5, "-1" is bn 1 and "-3" is bn 3.
    return item <= 2 ? 7 - item : item - 2;
}
int wordLengthItemOfBn(int bn)
{
    return bn <= 3 ? bn + 2 : 7 - bn;
}
// bn of error type 2 as the editor reads it: 0 and 4 stand for "-1".
int wordLengthBn(int bn)
{
    // Just the low three bits count, so 13 is read as 5, and 12 becomes 4 and then 1. The result
    // is one of 1, 2, 3, 5, 6, 7, the values that have an item in the combo box.
    bn &= 7;
    return (bn == 0 || bn == 4) ? 1 : bn;
}

// Error type 7: el bit 5 is the sign (1 zero or positive), bits 0..4 the magnitude.
const int shiftSign = 32;
// Five bits can hold up to 31, so 26..31 can still arrive through the main editor; validateValue
// replaces them.
const int shiftMaxMagnitude = 25;

} // namespace

CodDataEdit::CodDataEdit(QWidget *parent) : EditStructData(parent)
{
    // The base constructor has already installed this layout with the main editor's row in it; the
    // form is appended below that row.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    Q_ASSERT_X(outer, "CodDataEdit::CodDataEdit", "outer layout is not a QVBoxLayout");
    const QSize iconSize = qvo::gui::iconSizeFromMillimetres(10.0, 5.0);

    // The order of the appends is the bit order of the word. The 16-bit value gets a plain QObject
    // as its editor: with a null pointer the base class would create a visible editor for it.
    WordPartList parts;
    // The value of the word: edited in the main editor only.
    parts.append(WordPart(QString(), 16, new QObject(this)));
    buildSyncChoice(outer, iconSize, parts);
    buildErrorChoice(outer, parts);

    // The stack must exist before the first page is built, because newPage names a page after the
    // current page count.
    pages_ = new QStackedLayout;
    setupLayout(pages_);
    outer->addLayout(pages_);
    // The pages are built in the order of their indexes, 0 to 4, which are the numbers used in
    // pageOfEt.
    buildUnusedPage(parts);
    outer->addStretch();
    buildWordLengthPage();
    buildSyncPatternPage(iconSize);
    buildBitNumberPage();
    buildShiftPage();

    // Installing the parts assigns their offsets. Until then findPos finds no part and the setters
    // are not reached.
    emplaceWordDescription(std::move(parts));
    // Comes last because the setters use the page editors without a null check. The virtual
    // validateValue already resolves to this class here, since the base constructor has finished.
    EditStructData::setValue(0);
}

CodDataEdit::~CodDataEdit() = default;

void CodDataEdit::buildSyncChoice(QVBoxLayout *outer, const QSize &iconSize, WordPartList &parts)
{
    auto *box = new QVBoxLayout;
    setupLayout(box);
    outer->addLayout(box);
    box->addWidget(new QLabel(QStringLiteral("Синхроиимпульс [ c_d ]"), this));
    auto *buttons = new QVBoxLayout;
    setupLayout(buttons);
    box->addLayout(buttons);

    // The group itself, not one of its buttons, is the part's editor: onSyncClicked looks the part
    // up by this pointer.
    auto *group = syncGroup_ = new QButtonGroup(this);
    group->setExclusive(true);
    auto *data = new QRadioButton(QStringLiteral("СД(0)"), this);
    data->setIcon(sharedIcon(QStringLiteral(":/icons/s_d_0.png")));
    data->setIconSize(iconSize);
    auto *command = new QRadioButton(QStringLiteral("КС/ОС(1)"), this);
    command->setIcon(sharedIcon(QStringLiteral(":/icons/k_s_o_s_1.png")));
    command->setIconSize(iconSize);
    // The ids serve as the value of the c_d field and as the index into syncCombos_, so they must
    // stay 0 and 1.
    group->addButton(data, 0);
    group->addButton(command, 1);
    data->setChecked(true);
    buttons->addWidget(data);
    buttons->addWidget(command);
    // idClicked follows a click of the operator, not setChecked, so showing a word through the
    // setter does not come back as an edit.
    connect(group, &QButtonGroup::idClicked, this, &CodDataEdit::onSyncClicked);

    WordPart cd(QStringLiteral("c_d"), 1, group);
    cd.set = buttonGroupPartSetter;
    parts.append(cd);
}

void CodDataEdit::buildErrorChoice(QVBoxLayout *outer, WordPartList &parts)
{
    auto *box = new QVBoxLayout;
    setupLayout(box);
    outer->addLayout(box);
    box->addWidget(new QLabel(QStringLiteral("Ошибка [ et ]"), this));
    auto *row = new QHBoxLayout;
    setupLayout(row);
    box->addLayout(row);

    errCombo_ = new QComboBox(this);
    errCombo_->setObjectName(QStringLiteral("errorCombo"));
    // The position of an item is the value of et. comboPartSetter and onErrorActivated use the
    // index unconverted, so items must not be sorted or inserted in between.
    errCombo_->addItem(QStringLiteral("Нет(0x0)"));
    errCombo_->addItem(QStringLiteral("Инверсия бита четности(0x1)"));
    errCombo_->addItem(QStringLiteral("Ошибка количества разрядов в слове (0x2)"));
    errCombo_->addItem(QStringLiteral("Ошибка кодирования синхросигнала (0x3)"));
    errCombo_->addItem(QStringLiteral("Нулевой уровень в разряде (0x4)"));
    errCombo_->addItem(QStringLiteral("Положительный уровень в разряде (0x5)"));
    errCombo_->addItem(QStringLiteral("Отрицательный уровень в разряде (0x6)"));
    errCombo_->addItem(QStringLiteral("Сдвиг перехода через 0 (0x7)"));
    row->addWidget(errCombo_);
    row->addStretch();
    // activated: the operator's choice only, never a setter's.
    connect(errCombo_, QOverload<int>::of(&QComboBox::activated), this, &CodDataEdit::onErrorActivated);

    WordPart et(QStringLiteral("et"), 3, errCombo_);
    // The et part stands before bn and el in the list, so the page is switched first. When
    // partChanged runs the setters, the main editor still holds the previous word, which
    // handleEtDependicies reads; the bn and el setters that follow then show the new one.
    et.set = [this](const WordPart &part, qint64 w) {
        comboPartSetter(part, w);
        handleEtDependicies(etOf(w));
    };
    parts.append(et);
}

// Hands back the page and, through pageLayout, its layout. The page is not yet in the stack: the
// caller inserts it, and has to do so before asking for the next page, or two pages would get the
// same name.
QWidget *CodDataEdit::newPage(QVBoxLayout *&pageLayout)
{
    auto *page = new QGroupBox(this);
    page->setObjectName(QStringLiteral("page%1").arg(pages_->count()));
    pageLayout = new QVBoxLayout(page);
    setupLayout(pageLayout);
    return page;
}

// A disabled zero shown where the error type has no use for el. It is connected to nothing and
// belongs to no part, so it cannot change the word.
QWidget *CodDataEdit::unusedElEditor(QWidget *page)
{
    auto *unused = new BinWordEdit(6, 0u, page);
    unused->setEnabled(false);
    return unused;
}

void CodDataEdit::buildUnusedPage(WordPartList &parts)
{
    QVBoxLayout *pageLayout = nullptr;
    QWidget *page = newPage(pageLayout);
    auto *inner = new QVBoxLayout;
    setupLayout(inner);
    pageLayout->addLayout(inner);

    WordPart bn(QStringLiteral("Не используется  [ bn ]"), 6, nullptr);
    // The pointer is kept in bnEdit_ as well, because it is the key by which changeBn finds this
    // part, whichever page the operator works on.
    bn.wdg = bnEdit_ = createWidgetFor(bn, true, inner, page);
    // The setter does not write to this editor. It picks the editor of the matching page by the
    // error type in the word, so the part's own editor keeps showing 0.
    bn.set = [this](const WordPart &part, qint64 w) { setBnValue(part, w); };
    WordPart el(QStringLiteral("Не используется [ el ]"), 6, nullptr);
    el.wdg = elEdit_ = createWidgetFor(el, true, inner, page);
    el.set = [this](const WordPart &part, qint64 w) { setElValue(part, w); };
    // Placeholders: error types 0 and 1 have no parameters.
    qobject_cast<QWidget *>(bnEdit_)->setEnabled(false);
    // Disabled for input, yet still needed as a key: removing the editor would leave changeEl
    // without a part to write to.
    qobject_cast<QWidget *>(elEdit_)->setEnabled(false);
    parts.append(bn);
    parts.append(el);

    pages_->insertWidget(0, page);
}

void CodDataEdit::buildWordLengthPage()
{
    QVBoxLayout *pageLayout = nullptr;
    QWidget *page = newPage(pageLayout);
    pageLayout->addWidget(new QLabel(QStringLiteral("Число разрядов [ bn ]"), page));
    wordLengthCombo_ = new QComboBox(page);
    wordLengthCombo_->setObjectName(QStringLiteral("wordLengthCombo"));
    // The order of the items is fixed by wordLengthBnOfItem and wordLengthItemOfBn, which convert
    // between item and bn by arithmetic.
    for (int change : {3, 2, 1, -1, -2, -3})
        wordLengthCombo_->addItem(QString::asprintf("%+d", change));
    pageLayout->addWidget(wordLengthCombo_);
    pageLayout->addWidget(new QLabel(QStringLiteral("Дополнительные биты [ el ]"), page));
    // Three bits is the widest case, bn 7. The width is narrowed later to bn - 4 when another
    // longer word is chosen or shown.
    addedBitsEdit_ = new BinWordEdit(3, 0u, page);
    addedBitsEdit_->setObjectName(QStringLiteral("addedBitsEdit"));
    pageLayout->addWidget(addedBitsEdit_);

    connect(wordLengthCombo_, QOverload<int>::of(&QComboBox::activated), this, &CodDataEdit::onWordLengthActivated);
    connect(addedBitsEdit_, &IntEdit::valueEdited, this, &CodDataEdit::changeEl);
    pages_->insertWidget(1, page);
}

void CodDataEdit::buildSyncPatternPage(const QSize &iconSize)
{
    QVBoxLayout *pageLayout = nullptr;
    QWidget *page = newPage(pageLayout);
    auto *row = new QHBoxLayout;
    setupLayout(row);
    pageLayout->addLayout(row);
    // One combo box for each sync, because the distorted patterns differ. Both exist from the
    // start; showing a word of error type 3 hides the one that does not match its c_d.
    for (int cd = 0; cd < 2; ++cd) {
        auto *combo = new QComboBox(page);
        combo->setObjectName(QStringLiteral("syncCombo%1").arg(cd));
        combo->setIconSize(iconSize);
        for (int item = 0; item < 6; ++item) {
            const int bn = syncBnOfItem[item];
            // The exclusive or inverts one half-bit. For c_d 0 and item 0 it is 000111 ^ 100000 =
            // 100111, listed as "100111 (0x1)"; for c_d 1 and item 5 it is 111000 ^ 000001 =
            // 111001, with bn 7.
            const int pattern = undistortedSync[cd] ^ syncWeightOfItem[item];
            combo->addItem(sharedIcon(QStringLiteral(":/icons/cd%1_bn%2.png").arg(cd).arg(bn)),
                           QStringLiteral("%1 (0x%2)").arg(pattern, 6, 2, QLatin1Char('0')).arg(bn));
        }
        row->addWidget(combo);
        // The c_d is not needed here: an item stands for the same bn in both combo boxes.
        connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this](int item) {
            if (item >= 0 && item < 6)
                changeBn(syncBnOfItem[item]);
        });
        syncCombos_[cd] = combo;
    }
    pageLayout->addWidget(new QLabel(QStringLiteral("Не используется  [ el ]"), page));
    pageLayout->addWidget(unusedElEditor(page));
    pages_->insertWidget(2, page);
}

void CodDataEdit::buildBitNumberPage()
{
    QVBoxLayout *pageLayout = nullptr;
    QWidget *page = newPage(pageLayout);
    pageLayout->addWidget(new QLabel(QStringLiteral("Номер разряда [ bn ]"), page));
    bitNumberEdit_ = new IntEdit(page);
    bitNumberEdit_->setObjectName(QStringLiteral("bitNumberEdit"));
    // The lower limit is 1, although a validated word has at least 4, so that the first digit of a
    // number such as 12 is accepted.
    bitNumberEdit_->setRange(1, 20);
    pageLayout->addWidget(bitNumberEdit_);
    pageLayout->addWidget(new QLabel(QStringLiteral("Не используется  [ el ]"), page));
    pageLayout->addWidget(unusedElEditor(page));

    connect(bitNumberEdit_, &IntEdit::valueEdited, this, &CodDataEdit::changeBn);
    // A bit number under 4 stays while the operator types; leaving the editor
    // validates the word again.  Only while the word still has a bit-number
    // error: a word of another type shown meanwhile keeps its own bn.
    connect(bitNumberEdit_, &AbstractNumEdit::looseFocus, this, [this]() {
        // If a 2 is left behind, changeBn sends it through validateValue once more. With the focus
        // gone it is raised to 4, and the setters then show the 4 in this editor.
        const int et = etOf(value());
        if (et >= 4 && et <= 6)
            changeBn(bitNumberEdit_->value());
    });
    pages_->insertWidget(3, page);
}

void CodDataEdit::buildShiftPage()
{
    QVBoxLayout *pageLayout = nullptr;
    QWidget *page = newPage(pageLayout);
    pageLayout->addWidget(new QLabel(QStringLiteral("Номер полуразряда [ bn ]"), page));
    halfBitEdit_ = new IntEdit(page);
    halfBitEdit_->setObjectName(QStringLiteral("halfBitEdit"));
    halfBitEdit_->setRange(0, 40);
    pageLayout->addWidget(halfBitEdit_);
    pageLayout->addWidget(new QLabel(QStringLiteral("Величина сдвига [ el ]"), page));
    auto *row = new QHBoxLayout;
    setupLayout(row);
    shiftEdit_ = new DoubleByIntEdit(page);
    shiftEdit_->setObjectName(QStringLiteral("shiftEdit"));
    shiftEdit_->setFactor(0.01);
    shiftEdit_->setSpin(true);
    // The limits are in whole steps, not in the displayed unit: 25 steps with the factor 0.01 are
    // 0.25.
    shiftEdit_->setRange(-shiftMaxMagnitude, shiftMaxMagnitude);
    row->addWidget(shiftEdit_);
    row->addWidget(new QLabel(QStringLiteral("мкс"), page));
    pageLayout->addLayout(row);

    connect(halfBitEdit_, &IntEdit::valueEdited, this, &CodDataEdit::changeBn);
    // Turns the signed step count into sign and magnitude: 7 becomes 7 | 32 = 39, -7 becomes 7,
    // and 0 becomes 32.
    connect(shiftEdit_, &IntEdit::valueEdited, this, [this](qlonglong s) {
        // Sign in bit 5 (set for zero and positive shifts), magnitude below it.
        changeEl(s < 0 ? -s : (s | shiftSign));
    });
    pages_->insertWidget(4, page);
}

// Takes the new field value, not a whole word. The lookup by page 0's editor gives the offset and
// width of bn; partChanged then validates the complete word, so el may change along with it.
void CodDataEdit::changeBn(qint64 bn)
{
    partChanged(findPos(bnEdit_), bn);
}

void CodDataEdit::changeEl(qint64 el)
{
    partChanged(findPos(elEdit_), el);
}

void CodDataEdit::onSyncClicked(int id)
{
    Q_ASSERT_X(id == 0 || id == 1, "CodDataEdit::onSyncClicked", "sync button id");
    if (id != 0 && id != 1)
        return;
    // The change goes into the word before the combo boxes are switched, so listeners of
    // valueChanged run first.
    partChanged(findPos(syncGroup_), id);
    qDebug("%s: id %d", "CodDataEdit::onSyncClicked", id);
    // Only the combo box of the chosen sync is shown; its item stays as it was.
    syncCombos_[id]->setVisible(true);
    syncCombos_[1 - id]->setVisible(false);
}

void CodDataEdit::onErrorActivated(int et)
{
    if (et < 0 || et > 7)
        return;
    // partChanged runs the setters only if validation had to correct the word. Going from type 2
    // with bn 5 and el 0 to type 3 needs no correction, so the page is switched by the explicit
    // call below, which must come second to read the new word.
    partChanged(findPos(errCombo_), et);
    handleEtDependicies(et);
}

void CodDataEdit::onWordLengthActivated(int item)
{
    qDebug("%s: item %d", "CodDataEdit::onWordLengthActivated", item);
    Q_ASSERT_X(item >= 0 && item <= 5, "CodDataEdit::onWordLengthActivated", "word-length item");
    if (item < 0 || item > 5)
        return;
    const int bn = wordLengthBnOfItem(item);
    // The added-bits editor is adapted here because a word that needs no correction does not reach
    // setElValue. Item 0 (+3) gives 3 bits, item 1 gives 2 and item 2 gives 1, the same as bn - 4.
    if (item <= 2) {
        addedBitsEdit_->setEnabled(true);
        addedBitsEdit_->setReadOnly(false);
        addedBitsEdit_->setBitsNumber(unsigned(3 - item));
    } else {
        addedBitsEdit_->setEnabled(false);
        addedBitsEdit_->setReadOnly(true);
    }
    changeBn(bn);
}

// Corrects bn and el to suit the error type and returns true if v was already right. Callers
// refresh the editors on false, so a change must not go unreported. The value, c_d and et are left
// as they are.
bool CodDataEdit::validateValue(qint64 &v)
{
    const int et = etOf(v);
    int bn = bnOf(v);
    int el = elOf(v);
    switch (et) {
    case 0:
    case 1:
        bn = 0;
        el = 0;
        break;
    case 2:
        // Here bn is reduced to its low three bits, so 13 becomes 5. With bn 6 two added bits
        // remain: an el of 7 is cut to 3.
        bn = wordLengthBn(bn);
        // A longer word carries bn - 4 added bits; a shorter one none.
        el = bn <= 3 ? 0 : el & int(IntEdit::mask_from_bits_num(unsigned(bn - 4)));
        break;
    case 3:
        // Unlike type 2, a bn above 7 is not reduced but replaced by 1, so 13 becomes 1 here.
        if (bn > 7 || bn == 0 || bn == 4)
            bn = 1;
        el = 0;
        break;
    case 4:
    case 5:
    case 6:
        if (bn > 20)
            bn = 20;
        // While the operator types in the bit-number editor 1..3 may stay, so
        // that 12 can be typed; leaving the editor validates again.
        if (bn < 4 && !(bitNumberEdit_ && bitNumberEdit_->hasFocus()))
            bn = 4;
        el = 0;
        break;
    case 7: {
        // Choosing this type on a word with bn 0 and el 0 gives el 57: half-bit 0 needs a positive
        // shift, so the full 25 is set with the sign bit 32.
        if (bn > 40)
            bn = 40;
        // The last half-bit can only be shifted back, the first only forward.
        // Judged on the limited bn, so that a validated word validates to itself.
        const bool positive = el & shiftSign;
        const bool mustBePositive = bn == 40 ? false : (bn == 0 ? true : positive);
        // A wrong sign or too large a magnitude is replaced by the full shift of 25 in the
        // permitted direction, not clipped or negated. At bn 40 an el of 39 (+7) becomes 25, which
        // means -25.
        if ((el & (shiftSign - 1)) > shiftMaxMagnitude || mustBePositive != positive)
            el = shiftMaxMagnitude | (mustBePositive ? shiftSign : 0);
        break;
    }
    default:
        Q_ASSERT_X(false, "CodDataEdit::validateValue", "error type");
        break;
    }
    // Both numbers fit their six bits by now (bn at most 40, el at most 57), so they cannot spill
    // into a neighbouring field.
    const qint64 corrected = (v & ~(bnMask | elMask)) | (qint64(bn) << bnOff) | (qint64(el) << elOff);
    const bool unchanged = corrected == v;
    v = corrected;
    return unchanged;
}

// Reached through the virtual call for layouts made here and for rows made by the base class
// helpers. The two layouts of the base constructor are not affected.
void CodDataEdit::setupLayout(QLayout *layout)
{
    layout->setContentsMargins(1, 0, 1, 0);
    layout->setSpacing(4);
}

void CodDataEdit::setBnValue(const WordPart &, qint64 v)
{
    const int bn = bnOf(v);
    switch (etOf(v)) {
    case 2: {
        const bool blocked = wordLengthCombo_->blockSignals(true);
        // wordLengthBn is applied again so that an unvalidated bn, such as 0 or 4, still selects
        // an existing item.
        wordLengthCombo_->setCurrentIndex(wordLengthItemOfBn(wordLengthBn(bn)));
        wordLengthCombo_->blockSignals(blocked);
        break;
    }
    case 3: {
        const int cd = cdOf(v);
        qDebug("%s: cd_val %u", "CodDataEdit::setBnValue", unsigned(cd));
        syncCombos_[cd]->setVisible(true);
        syncCombos_[1 - cd]->setVisible(false);
        // The hidden combo box gets the item too, so both agree with the word after a setter has
        // run.
        for (QComboBox *combo : syncCombos_) {
            const bool blocked = combo->blockSignals(true);
            combo->setCurrentIndex(syncItemOfBn(bn));
            combo->blockSignals(blocked);
        }
        break;
    }
    case 4:
    case 5:
    case 6:
        // A bit number 0..3 can arrive while the operator types in the editor;
        // the editor shows it within its range until the word is validated again.
        bitNumberEdit_->setValue(bn);
        break;
    case 7:
        qDebug("%s: (et7) bn val %u\n", "CodDataEdit::setBnValue", unsigned(bn));
        halfBitEdit_->setValue(bn);
        break;
    default:
        break;
    }
}

void CodDataEdit::setElValue(const WordPart &, qint64 v)
{
    const int el = elOf(v);
    switch (etOf(v)) {
    case 2: {
        // The width of the added bits depends on bn, which is therefore read from the same word
        // and not from the combo box.
        const int b = bnOf(v) & 7;
        if (b >= 5) {
            addedBitsEdit_->setEnabled(true);
            addedBitsEdit_->setReadOnly(false);
            // The width is set before the value, so that the value meets an editor already wide
            // enough for it: bn 7 gives 3 bits.
            addedBitsEdit_->setBitsNumber(unsigned(b - 4));
            addedBitsEdit_->setValue(el & IntEdit::mask_from_bits_num(unsigned(b - 4)));
        } else {
            addedBitsEdit_->setValue(0);
            addedBitsEdit_->setEnabled(false);
            addedBitsEdit_->setReadOnly(true);
        }
        break;
    }
    case 7: {
        const int m = el & (shiftSign - 1);
        // Reverse of the conversion in buildShiftPage: 57 is shown as 25 steps, 7 as -7. Both 32
        // and 0 show as 0.
        shiftEdit_->setValue((el & shiftSign) ? m : -m);
        break;
    }
    default:
        break;
    }
}

void CodDataEdit::handleEtDependicies(int et)
{
    Q_ASSERT_X(et >= 0 && et <= 7, "CodDataEdit::handleEtDependicies", "error type");
    if (et < 0 || et > 7)
        return;
    // The page comes from the argument, while the contents come from the main editor. The caller's
    // error type and the stored word can differ for a moment while setters run.
    pages_->setCurrentIndex(pageOfEt[et]);
    const WordPart &part = findPos(bnEdit_);
    setBnValue(part, value());
    setElValue(part, value());
}

// The tag has no name and is not used in the body; its type alone tells this overload from those
// of other widgets.
const char *designerDomXml(DesignerTag<CodDataEdit>)
{
    return QVO_DESIGNER_DOM_XML("CodDataEdit", "codDataEdit", 100, 100, "Editor for cod_data",
                                "Widget to edit structured word");
}

const char *designerIncludeFile(DesignerTag<CodDataEdit>)
{
    return "cod_data_edit.h";
}
