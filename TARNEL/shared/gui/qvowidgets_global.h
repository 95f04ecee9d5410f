#pragma once

#include <QtCore/qglobal.h>

// Classes that the programs and Designer use are exported; everything else
// in the library stays hidden.
#if defined(QVOWIDGETS_LIBRARY)
#define QVOWIDGETS_EXPORT Q_DECL_EXPORT
#else
#define QVOWIDGETS_EXPORT Q_DECL_IMPORT
#endif
