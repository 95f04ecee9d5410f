#pragma once

// Empty tag that selects a widget's Designer description functions:
//   const char *designerDomXml(DesignerTag<T>);
//   const char *designerIncludeFile(DesignerTag<T>);
// declared in the widget's header and defined in its source (UTF-8 strings).
template<class T>
struct DesignerTag
{};
