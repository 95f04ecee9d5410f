/*
 * Builds and maintains the tree items that stand for a terminal's responses, each carrying a tag
 * by which its response is found. The constructor makes the terminal item, four sections and their
 * add items; addTo then hands them to a view, which owns them from there on. Inserting,
 * renumbering and filtering all count on the add item being the last child of its section.
 * sortSection breaks that rule for a moment and restores it before it returns.
 */
#include "rtresponsetree.h"

#include "dlgnewnavitem.h"
#include "navtreeitems.h"
#include "rt_config.h"
#include "rtresponseeditor.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <cstdio>

using zor::device::RtResponse;

RtResponseTree::RtResponseTree() : terminal_(new QTreeWidgetItem)
{
    // The order has to match the values of RtSection, because sectionNamed casts a child's index
    // straight to that type.
    const QString names[] = {QStringLiteral("Прием"), QStringLiteral("Передача"), QStringLiteral("КУ для подадреса 0"),
                             QStringLiteral("КУ для подадреса 31")};
    for (int i = 0; i < 4; ++i) {
        if (i < 2)
            sections_[i] = new SATreeWidgetItem(terminal_, {names[i]});
        else
            sections_[i] = new MCTreeWidgetItem(terminal_, {names[i]});
        addItems_[i] = new QTreeWidgetItem(sections_[i], {QStringLiteral("Добавить...")});
    }
}

RtResponseTree::~RtResponseTree()
{
    // A view deletes the items it holds, so deleting them here as well would free them twice.
    if (!inView_)
        delete terminal_;
}

void RtResponseTree::addTo(QTreeWidget *view, const QString &title)
{
    setTitle(title);
    // Expanding has to wait until the item is in the view: setExpanded does nothing for an item
    // without one.
    view->addTopLevelItem(terminal_);
    inView_ = true;
    terminal_->setExpanded(true);
    for (QTreeWidgetItem *section : sections_)
        section->setExpanded(true);
}

void RtResponseTree::setTitle(const QString &title)
{
    terminal_->setText(0, title);
}

QTreeWidgetItem *RtResponseTree::section(int index) const
{
    return index >= 0 && index < 4 ? sections_[index] : nullptr;
}

std::optional<RtSection> RtResponseTree::sectionOf(const QTreeWidgetItem *item) const
{
    return sectionNamed(item != nullptr ? item->parent() : nullptr);
}

std::optional<RtSection> RtResponseTree::sectionNamed(const QTreeWidgetItem *sectionItem) const
{
    // The terminal item is the parent of the sections, so it turns up here when sectionOf is asked
    // about a section itself.
    if (sectionItem == nullptr || sectionItem == terminal_)
        return std::nullopt;
    const int index = terminal_->indexOfChild(const_cast<QTreeWidgetItem *>(sectionItem));
    if (index < 0 || index >= kRtSectionCount)
        return std::nullopt;
    return static_cast<RtSection>(index);
}

bool RtResponseTree::isResponseItem(const QTreeWidgetItem *item) const
{
    if (item == nullptr || item->childCount() > 0)
        return false;
    const QTreeWidgetItem *section = item->parent();
    // The parent must be a direct child of the terminal item, and the last child is left out
    // because it is the add item.
    return section != nullptr && section->parent() == terminal_ && section->child(section->childCount() - 1) != item;
}

bool RtResponseTree::isAddItem(const QTreeWidgetItem *item)
{
    // Unlike isResponseItem, this needs a non-null item and does not check that the parent is a
    // section.
    const QTreeWidgetItem *parent = item->parent();
    return item->childCount() == 0 && parent != nullptr && parent->child(parent->childCount() - 1) == item;
}

QString RtResponseTree::modeCodeText(std::uint16_t tag)
{
    // A transmit tag 0x2C02 for address 5 starts as "5-1-0-2", followed by the name of the mode
    // code.
    return QStringLiteral("%1-%2-%3-%4 %5")
        .arg(tagAddress(tag))
        .arg(tagTx(tag))
        .arg(tagSubaddress(tag))
        .arg(tagCode(tag))
        .arg(DlgNewNavItem::modeCodeName(tag));
}

// kind chooses the item's class and text, into chooses the section it lands in, so the two may
// differ.
QTreeWidgetItem *RtResponseTree::insertResponse(RtSection kind, RtSection into, std::uint16_t tag)
{
    QTreeWidgetItem *item = nullptr;
    if (isSubaddressSection(kind))
        item = new SATreeWidgetItem(nullptr, {QStringLiteral("ПА %1").arg(tagSubaddress(tag))});
    else
        item = new MCTreeWidgetItem(nullptr, {modeCodeText(tag)});
    item->setToolTip(0, item->text(0));
    // The item keeps only what names its response: the tag.
    RtResponse named;
    named.entry_tag = tag;
    item->setData(0, Qt::UserRole, QVariant::fromValue(named));
    QTreeWidgetItem *target = sections_[sectionIndex(into)];
    // With two responses and the add item the count is 3, so the new item goes to index 2 and
    // pushes the add item to 3.
    target->insertChild(target->childCount() - 1, item);
    return item;
}

MCTreeWidgetItem *RtResponseTree::takeReservedItems(RtSection section)
{
    // Needs the add item gone, since that item carries no tag to test. The caller gets the holder
    // and passes it to putBackReservedItems, which deletes it.
    auto *holder = new MCTreeWidgetItem;
    QTreeWidgetItem *endpoint = sections_[sectionIndex(section)];
    std::printf("endpoint->childCount() = %d\n", endpoint->childCount());
    int i = 0;
    while (i < endpoint->childCount()) {
        // The index moves on only past items that stay; taking a child shifts the next one into
        // the same place.
        if (rt_response::isDefinedModeCode(navItemTag(endpoint->child(i))))
            ++i;
        else
            holder->addChild(endpoint->takeChild(i));
    }
    return holder;
}

void RtResponseTree::putBackReservedItems(RtSection section, MCTreeWidgetItem *holder)
{
    QTreeWidgetItem *endpoint = sections_[sectionIndex(section)];
    std::printf("reserved->childCount() = %d\n", holder->childCount());
    // Taking from the front and adding at the end keeps the order. The holder must be empty before
    // it is deleted, because an item deletes its children with it.
    while (holder->childCount() > 0) {
        QTreeWidgetItem *item = holder->takeChild(0);
        endpoint->addChild(item);
        std::printf("move back %d\n", int(tagCode(navItemTag(item))));
    }
    delete holder;
}

void RtResponseTree::sortSection(RtSection section)
{
    const int index = sectionIndex(section);
    QTreeWidgetItem *endpoint = sections_[index];
    // The add item would otherwise be sorted among the responses and tested for a tag. Pointers to
    // it kept elsewhere are invalid after this, and a new one is made at the end.
    delete addItems_[index];
    endpoint->sortChildren(0, Qt::AscendingOrder);
    if (!isSubaddressSection(section)) {
        MCTreeWidgetItem *holder = takeReservedItems(section);
        // The holder is in no tree, where sortChildren does nothing.
        QList<QTreeWidgetItem *> reserved = holder->takeChildren();
        // Comparing through the pointers makes the sort follow the items' own order rather than
        // their addresses in memory.
        std::stable_sort(reserved.begin(), reserved.end(),
                         [](const QTreeWidgetItem *a, const QTreeWidgetItem *b) { return *a < *b; });
        holder->addChildren(reserved);
        putBackReservedItems(section, holder);
    }
    addItems_[index] = new QTreeWidgetItem(endpoint, {QStringLiteral("Добавить...")});
}

void RtResponseTree::renumber(unsigned address)
{
    for (int s = 0; s < terminal_->childCount(); ++s) {
        QTreeWidgetItem *section = terminal_->child(s);
        // The bound i + 1 leaves out the add item, which has no response data.
        for (int i = 0; i + 1 < section->childCount(); ++i) {
            QTreeWidgetItem *item = section->child(i);
            std::printf("%s\n", item->text(0).toLocal8Bit().constData());
            // The variant hands out a copy, so the changed tag has to be written back with
            // setData.
            RtResponse copy = item->data(0, Qt::UserRole).value<RtResponse>();
            copy.entry_tag = rt_response::retagged(copy.entry_tag, address);
            item->setData(0, Qt::UserRole, QVariant::fromValue(copy));
            // Mode-code texts begin with the address and must be rebuilt, for example from
            // "5-1-0-2" to "9-1-0-2"; subaddress texts do not contain it.
            if (s >= 2) {
                item->setText(0, modeCodeText(copy.entry_tag));
                item->setToolTip(0, item->text(0));
            }
        }
    }
}

void RtResponseTree::showSeparate31(bool on)
{
    sections_[3]->setHidden(!on);
    // Section 2 stands for both subaddresses while section 3 is hidden, and its title says so.
    sections_[2]->setText(0, on ? QStringLiteral("КУ для подадреса 0") : QStringLiteral("КУ для подадресов 0 и 31"));
}

void RtResponseTree::followCommon(bool modeCommandsOff, bool separate31)
{
    std::printf("mc_dis_state = %d\n", int(modeCommandsOff));
    sections_[2]->setHidden(modeCommandsOff);
    // Without a separate set, section 3 keeps the state showSeparate31 gave it. That method does
    // not look at modeCommandsOff, so while mode commands are off this one has to run after it.
    if (separate31) {
        sections_[3]->setHidden(modeCommandsOff);
        std::printf("DIFFER MC0n31\n");
    }
    for (QTreeWidgetItem *section : {sections_[0], sections_[1]}) {
        for (int i = 0; i + 1 < section->childCount(); ++i) {
            QTreeWidgetItem *item = section->child(i);
            const std::uint16_t tag = navItemTag(item);
            const unsigned sa = tagSubaddress(tag);
            // Subaddresses 0 and 31 mark mode commands, so they can serve as ordinary subaddresses
            // only while those are off. Other subaddresses are left as they are.
            if (sa == 0 || sa == 31)
                item->setHidden(!modeCommandsOff);
            std::printf("entry_tagg = %X\n", unsigned(tag));
        }
    }
}

int RtResponseTree::textWidth(const QTreeWidget *view, const QStyle *style) const
{
    const QFontMetrics fm = view->fontMetrics();
    int widest = 0;
    // The iterator also visits hidden items and those in collapsed sections, so the width still
    // fits once they are shown.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(view)); *it != nullptr; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem *p = (*it)->parent(); p != nullptr; p = p->parent())
            ++depth;
        // A response item has two ancestors, so its text is taken to start three indentation steps
        // in.
        widest = qMax(widest, fm.horizontalAdvance((*it)->text(0)) + (depth + 1) * view->indentation());
    }
    // The item's text margins, the frame and room for the vertical scroll bar.
    const int textMargins = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 2;
    // Room for the scroll bar is added whether or not it is visible at the moment.
    return widest + textMargins + 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
}
