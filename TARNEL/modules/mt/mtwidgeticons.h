#pragma once

// Makes the bus monitor forms' own picture (":/icons/add.png") available.
// It is compiled into the static widgets library, and a program carries it
// only when something refers to it: the classes whose forms show it call
// this in their constructors, before building the form.
void initMtWidgetIcons();
