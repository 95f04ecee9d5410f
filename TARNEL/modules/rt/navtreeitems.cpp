/*
 * Orders the response items of the terminal window's tree by fields of their entry tags. Both
 * comparisons read the tags through navItemTag, so an item without a response sorts as tag 0.
 */
#include "navtreeitems.h"

#include "rt_response.h"

#include <cstdio>

std::uint16_t navItemTag(const QTreeWidgetItem *item)
{
    const QVariant data = item->data(0, Qt::UserRole);
    if (!data.canConvert<zor::device::RtResponse>())
        return 0;
    return data.value<zor::device::RtResponse>().entry_tag;
}

SATreeWidgetItem::SATreeWidgetItem(QTreeWidgetItem *parent, const QStringList &texts) : QTreeWidgetItem(parent, texts)
{}

bool SATreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    return tagSubaddress(navItemTag(this)) < tagSubaddress(navItemTag(&other));
}

MCTreeWidgetItem::MCTreeWidgetItem() = default;

MCTreeWidgetItem::MCTreeWidgetItem(QTreeWidgetItem *parent, const QStringList &texts) : QTreeWidgetItem(parent, texts)
{}

bool MCTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    std::printf("MCs comparing\n");
    const std::uint16_t a = navItemTag(this);
    const std::uint16_t b = navItemTag(&other);
    // Code 2 sorts before code 17 whatever their directions; only equal codes go on to the
    // direction.
    if (tagCode(a) != tagCode(b))
        return tagCode(a) < tagCode(b);
    // Equal tags give false both ways, as sorting requires.
    return tagTx(a) == 0 && tagTx(b) == 1;
}
