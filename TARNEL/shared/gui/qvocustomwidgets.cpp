#include "qvocustomwidgets.h"

#include "qvowidgetplugins.h"

namespace {

// Creates one plug-in object of each type, in the order given, owned by the
// collection, and lists their widget interfaces.
template<class... Plugins>
QList<QDesignerCustomWidgetInterface *> createPlugins(QObject *owner)
{
    QList<QDesignerCustomWidgetInterface *> list;
    (list.append(new Plugins(owner)), ...);
    return list;
}

} // namespace

QVOCustomWidgets::QVOCustomWidgets(QObject *parent)
    : QObject(parent),
      m_widgets(
          createPlugins<HexEditorPlugin, IntEditPlugin, BinWordEditPlugin, HexWordEditPlugin, CmdWordFieldsEditPlugin,
                        Num5BitEditPlugin, Num5BitSelectPanelPlugin, RtSelectAddrPlugin, SelNumTablePlugin,
                        StatWordFieldsEditPlugin, EditStructDataPlugin, WgPwEditPlugin, CodDataEditPlugin,
                        MultiBaseIntEditPlugin, DoubleByIntEditPlugin, SmartyLineEdit16Plugin, SmartyLineEdit32Plugin>(
              this))
{}

QList<QDesignerCustomWidgetInterface *> QVOCustomWidgets::customWidgets() const
{
    return m_widgets;
}
