#pragma once

#include <QTreeWidgetItem>

#include <cstdint>

// The entry tag a response item of the terminal window's tree stands for (the
// tag of the response copy in column 0, Qt::UserRole); 0 for an item without
// data (a section or an add item).
std::uint16_t navItemTag(const QTreeWidgetItem *item);

// The fields of an entry tag, packed like a command word.
inline unsigned tagAddress(std::uint16_t tag)
{
    return (tag >> 11) & 31u;
}
inline unsigned tagTx(std::uint16_t tag)
{
    return (tag >> 10) & 1u;
}
inline unsigned tagSubaddress(std::uint16_t tag)
{
    return (tag >> 5) & 31u;
}
inline unsigned tagCode(std::uint16_t tag)
{
    return tag & 31u;
}

// A subaddress response item: sorts by subaddress alone.
class SATreeWidgetItem : public QTreeWidgetItem
{
public:
    SATreeWidgetItem(QTreeWidgetItem *parent, const QStringList &texts);
    bool operator<(const QTreeWidgetItem &other) const override;
};

// A mode-code response item: sorts by mode code, receive before transmit.
// Made empty, it holds a section's reserved items while the section sorts.
class MCTreeWidgetItem : public QTreeWidgetItem
{
public:
    MCTreeWidgetItem();
    MCTreeWidgetItem(QTreeWidgetItem *parent, const QStringList &texts);
    bool operator<(const QTreeWidgetItem &other) const override;
};
