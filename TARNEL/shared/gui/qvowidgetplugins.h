#pragma once

#include "qvodesignercustomwidgetinterface.h"

#include "BinWordEdit.h"
#include "CmdWordFieldsEdit.h"
#include "DoubleByIntEdit.h"
#include "HexWordEdit.h"
#include "IntEdit.h"
#include "MultiBaseIntEdit.h"
#include "Num5BitEdit.h"
#include "NumSelect.h"
#include "SmartyLineEdit16.h"
#include "SmartyLineEdit32.h"
#include "StatWordFieldsEdit.h"
#include "cod_data_edit.h"
#include "edit_struct_data.h"
#include "hexeditor.h"
#include "rt_select_addr.h"
#include "selnumtable.h"
#include "wg_pw_edit.h"

#include <QObject>

// One Designer plug-in object per offered widget, named after the widget with
// "Plugin" appended.  Each is a QObject that declares the Designer widget
// interface, so Designer finds it by qobject_cast; all the work is done by
// QvoDesignerCustomWidgetInterface<Widget>.
#define QVO_DESIGNER_WIDGET_PLUGIN(Widget) \
    class Widget##Plugin : public QObject, public QvoDesignerCustomWidgetInterface<Widget> \
    { \
        Q_OBJECT \
        Q_INTERFACES(QDesignerCustomWidgetInterface) \
    public: \
        explicit Widget##Plugin(QObject *parent = nullptr) : QObject(parent) {} \
    };

QVO_DESIGNER_WIDGET_PLUGIN(HexEditor)
QVO_DESIGNER_WIDGET_PLUGIN(IntEdit)
QVO_DESIGNER_WIDGET_PLUGIN(BinWordEdit)
QVO_DESIGNER_WIDGET_PLUGIN(HexWordEdit)
QVO_DESIGNER_WIDGET_PLUGIN(CmdWordFieldsEdit)
QVO_DESIGNER_WIDGET_PLUGIN(Num5BitEdit)
QVO_DESIGNER_WIDGET_PLUGIN(Num5BitSelectPanel)
QVO_DESIGNER_WIDGET_PLUGIN(RtSelectAddr)
QVO_DESIGNER_WIDGET_PLUGIN(SelNumTable)
QVO_DESIGNER_WIDGET_PLUGIN(StatWordFieldsEdit)
QVO_DESIGNER_WIDGET_PLUGIN(EditStructData)
QVO_DESIGNER_WIDGET_PLUGIN(WgPwEdit)
QVO_DESIGNER_WIDGET_PLUGIN(CodDataEdit)
QVO_DESIGNER_WIDGET_PLUGIN(MultiBaseIntEdit)
QVO_DESIGNER_WIDGET_PLUGIN(DoubleByIntEdit)
QVO_DESIGNER_WIDGET_PLUGIN(SmartyLineEdit16)
QVO_DESIGNER_WIDGET_PLUGIN(SmartyLineEdit32)
