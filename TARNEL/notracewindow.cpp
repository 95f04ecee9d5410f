// The program has no trace window yet: the bus monitor's module brings it,
// with its factory (traceWindowFactory()) and this function, and this file
// goes then.  Until that factory is installed the main window opens no trace
// file, so the device tree never holds a trace row to ask about.
#include "devicetreemodel.h"

QString traceWindowFileName(const TraceWindow *)
{
    return QString();
}
