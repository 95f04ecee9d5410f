#pragma once

// Every widget's Designer description has one shape: a widget element with
// its class and default object name, then the geometry, the tool tip and the
// what's-this help, one element a line, one more space per level, and a line
// break after the closing tag.  The macros assemble it from string literals,
// so each description stays one constant string with no storage to manage.
//
//   QVO_DESIGNER_DOM_XML(cls, name, width, height, toolTip, whatsThis)
//   QVO_DESIGNER_DOM_XML_EX(cls, name, width, height, toolTip, whatsThis, lead, middle)
//
// cls, name, toolTip and whatsThis are string literals (UTF-8), width and
// height plain numbers.  lead is extra text placed before the geometry,
// middle extra text between the tool tip and the what's-this help.

#define QVO_DESIGNER_DOM_XML_EX(cls, name, width, height, toolTip, whatsThis, lead, middle) \
    "<widget class=\"" cls "\" name=\"" name "\">\n" lead " <property name=\"geometry\">\n" \
    "  <rect>\n" \
    "   <x>0</x>\n" \
    "   <y>0</y>\n" \
    "   <width>" #width "</width>\n" \
    "   <height>" #height "</height>\n" \
    "  </rect>\n" \
    " </property>\n" \
    " <property name=\"toolTip\" >\n" \
    "  <string>" toolTip "</string>\n" \
    " </property>\n" middle " <property name=\"whatsThis\" >\n" \
    "  <string>" whatsThis "</string>\n" \
    " </property>\n" \
    "</widget>\n"

#define QVO_DESIGNER_DOM_XML(cls, name, width, height, toolTip, whatsThis) \
    QVO_DESIGNER_DOM_XML_EX(cls, name, width, height, toolTip, whatsThis, "", "")
