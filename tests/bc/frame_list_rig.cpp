/*
 * Sets up the bus controller equipment at two levels, with its control alone or with control and
 * window, and builds frames to fill the list. ControlRig swaps the factory table that the
 * equipment creates its parts from, so the table must be in place before create() and stay there
 * until destroy() has run. The frame builders only return values; a test has to put them into the
 * configuration. rowHeightMismatch() then checks a list's layout against a second, independent
 * measurement.
 */
#include "frame_list_rig.h"

#include "bc_role.h"
#include "bccontrol.h"
#include "bcwindow.h"
#include "devicesession.h"
#include "frameitemdelegate.h"

#include <QListView>
#include <QStringListModel>

namespace bctest {

namespace {

using BcEquip = zor::core::ISDEquipImpl<zor::device::BcConfig, BcControl, BcWindow>;

zor::core::RoleFactories controlOnly()
{
    zor::core::RoleFactories f;
    f.create_control = [](zor::core::ISDEquip *e) -> zor::core::IHControl * { return createBcControl(e); };
    f.destroy_control = [](zor::core::IHControl *c) { delete c; };
    // The equipment gets a null window, so the matching destroy function has nothing to do.
    f.create_window = [](zor::core::ISDEquip *) -> zor::core::SDWindow * { return nullptr; };
    f.destroy_window = [](zor::core::SDWindow *) {};
    return f;
}

} // namespace

ControlRig::ControlRig()
{
    resetConfig();
    BcEquip::factories() = controlOnly();
    currentConfig()->bc.equip()->create();
}

ControlRig::~ControlRig()
{
    // Destroyed while controlOnly() is still installed, since its destroy_control deletes the
    // control.
    currentConfig()->bc.equip()->destroy();
    BcEquip::factories() = zor::core::RoleFactories();
    resetConfig();
}

BcControl *ControlRig::control() const
{
    return currentConfig()->bc.equipImpl()->ctl();
}

Msg twoWords(std::uint32_t gap, bool busB)
{
    Msg m;
    m.format = 1;
    m.busB = busB;
    m.gap = gap;
    const std::uint32_t bus = busB ? kBusB : 0u;
    m.commands = {cw(kStart | bus | gapField(gap), 0x0822)};
    m.data = {dw(busB, 0x1111), dw(busB, 0x2222)};
    return m;
}

Msg manyWords(int words, std::uint32_t gap)
{
    Msg m;
    m.format = 1;
    m.gap = gap;
    m.commands = {cw(kStart | gapField(gap), command(1, false, 1, unsigned(words)))};
    for (int i = 0; i < words; ++i)
        m.data.push_back(dw(false, std::uint16_t(i)));
    return m;
}

std::vector<Msg> mixedFrame(int n)
{
    std::vector<Msg> frame;
    for (int i = 0; i < n; ++i) {
        // The five kinds repeat in order. Message 1 gets 2 data words, message 6 gets 7 and
        // message 31 the full 32.
        switch (i % 5) {
        case 0:
            frame.push_back(twoWords(376));
            break;
        case 1:
            frame.push_back(manyWords(1 + i % 32, 3000));
            break;
        case 2: {
            // A coding error in the second data word: a detail line.
            Msg m = twoWords(3000, true);
            m.data[1].co_da |= 0x20000u;
            frame.push_back(m);
            break;
        }
        case 3: {
            Msg m;
            m.format = 3;
            m.gap = 3000;
            m.commands = {cw(kStart | gapField(3000), 0x0822), cw(false, 0x1442)};
            frame.push_back(m);
            break;
        }
        default:
            // Too close to its predecessor: warnings in red.
            frame.push_back(twoWords(100));
            break;
        }
    }
    return frame;
}

BcWindow *openControllerWindow()
{
    // Only the modified flag is touched: the frame must already be in the configuration.
    currentConfig()->bc.set_modified(false);
    installBcRole();
    currentConfig()->bc.equip()->create();
    return static_cast<BcWindow *>(currentConfig()->bc.equip()->window());
}

QString rowHeightMismatch(QListView &view)
{
    const QAbstractItemModel *model = view.model();
    QStringList texts;
    for (int i = 0; i < model->rowCount(); ++i)
        texts << model->index(i, 0).data().toString();
    // The texts are copied into a model of their own, so the new delegate measures the same
    // strings without anything remembered from the view.
    QStringListModel fresh(texts);
    FrameItemDelegate uncached;
    uncached.html = true;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = view.font();
    // The viewport's size gives the delegate the width that the text has to wrap in; with another
    // width the heights would not be comparable.
    option.rect = QRect(QPoint(0, 0), view.viewport()->size());
    for (int i = 0; i < model->rowCount(); ++i) {
        const int want = uncached.sizeHint(option, fresh.index(i)).height();
        const int height = view.visualRect(model->index(i, 0)).height();
        if (height != want)
            return QStringLiteral("row %1 is %2 high, its text %3").arg(i).arg(height).arg(want);
    }
    return QString();
}

} // namespace bctest
