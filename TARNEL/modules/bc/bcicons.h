#pragma once

// Makes the bus controller window's pictures (":/bc/icons/...") available.
// They are compiled into this static library, and a program only carries
// them when something of it refers to them: code that builds the window's
// form calls this first.
void initBcIcons();
