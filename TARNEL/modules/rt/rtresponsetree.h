#pragma once

#include "rt_section.h"

#include <QString>

#include <cstdint>
#include <optional>

class QStyle;
class QTreeWidget;
class QTreeWidgetItem;
class MCTreeWidgetItem;

// The terminal window's tree of responses: the terminal's item with its four
// sections (0 receive, 1 transmit, 2 mode codes of subaddress 0, and of 31
// too while the sets are not separate, 3 mode codes of subaddress 31), each
// ending in its add item, and one item per response named by its tag.  The
// items belong to the view once the terminal's item is in it; which
// responses exist is the model's, the tree only follows it.
class RtResponseTree
{
public:
    RtResponseTree();
    RtResponseTree(const RtResponseTree &) = delete;
    RtResponseTree &operator=(const RtResponseTree &) = delete;
    // Frees the items while they are in no view (the window's constructor
    // failed before adding them).
    ~RtResponseTree();

    // The terminal's item, titled, goes into the view, every section expanded.
    void addTo(QTreeWidget *view, const QString &title);
    void setTitle(const QString &title);
    QTreeWidgetItem *terminalItem() const { return terminal_; }
    // A section's item; null for an unknown index.
    QTreeWidgetItem *section(int index) const;
    QTreeWidgetItem *section(RtSection s) const { return section(sectionIndex(s)); }
    // The section of an item inside one; none for the others.
    std::optional<RtSection> sectionOf(const QTreeWidgetItem *item) const;
    // The section a section's item stands for; none for the other items.
    std::optional<RtSection> sectionNamed(const QTreeWidgetItem *sectionItem) const;
    // A response item: no children, inside a section, not its add item.
    bool isResponseItem(const QTreeWidgetItem *item) const;
    // An item without children that is the last of its parent.
    static bool isAddItem(const QTreeWidgetItem *item);

    // A new item of a response (of the kind of section kind: subaddress or
    // mode code) at the end of section into, before its add item.
    QTreeWidgetItem *insertResponse(RtSection kind, RtSection into, std::uint16_t tag);
    // A response item listed in the section of its own kind.
    QTreeWidgetItem *insertResponse(RtSection section, std::uint16_t tag)
    {
        return insertResponse(section, section, tag);
    }
    // Sorts a section and gives it a new add item as its last child.
    void sortSection(RtSection section);
    // Every response item's tag moved to the address; mode codes renamed.
    void renumber(unsigned address);
    // The separate mode-code set of subaddress 31 shown or not.
    void showSeparate31(bool on);
    // The common settings: mode-code sections hidden while mode commands
    // are off, subaddresses 0 and 31 shown only then.
    void followCommon(bool modeCommandsOff, bool separate31);
    // Width the view needs to show every item's text whole, its margins as
    // style gives them.
    int textWidth(const QTreeWidget *view, const QStyle *style) const;

private:
    MCTreeWidgetItem *takeReservedItems(RtSection section);
    void putBackReservedItems(RtSection section, MCTreeWidgetItem *holder);
    // "rt-tx-sa-code name" of a mode-code response item.
    static QString modeCodeText(std::uint16_t tag);

    QTreeWidgetItem *terminal_ = nullptr;
    QTreeWidgetItem *sections_[kRtSectionCount] = {};
    QTreeWidgetItem *addItems_[kRtSectionCount] = {};
    bool inView_ = false;
};
