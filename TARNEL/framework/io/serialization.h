#pragma once

// Everything a serialisable class needs: its base, its metaobject, field
// descriptions, type objects and the skip guard for its save hook.
#include "archive.h"
#include "customtype.h"
#include "exceptions.h"
#include "field.h"
#include "metaobject.h"
#include "serializable.h"
#include "skipguard.h"
