#pragma once

#include "qvodesignertag.h"

#include <QIcon>
#include <QString>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

// Designer's view of one widget class T of this library.  Everything Designer
// shows (object name, size, tool tip, what's-this) comes from T's description
// (designerDomXml); the interface's own tool tip and what's-this stay empty.
template<class T>
class QvoDesignerCustomWidgetInterface : public QDesignerCustomWidgetInterface
{
public:
    QString name() const override { return QString::fromLatin1(T::staticMetaObject.className()); }
    QString group() const override { return QStringLiteral("QVO Display Widgets"); }
    QString toolTip() const override { return QString(); }
    QString whatsThis() const override { return QString(); }
    QString includeFile() const override { return QString::fromUtf8(designerIncludeFile(DesignerTag<T>())); }
    QIcon icon() const override { return QIcon(); }
    bool isContainer() const override { return false; }
    // Every offered widget has a constructor that needs only the parent;
    // MultiBaseIntEdit's second argument defaults to its 32-bit width.
    QWidget *createWidget(QWidget *parent) override { return new T(parent); }
    bool isInitialized() const override { return m_initialized; }
    void initialize(QDesignerFormEditorInterface *) override { m_initialized = true; }
    QString domXml() const override { return QString::fromUtf8(designerDomXml(DesignerTag<T>())); }

private:
    bool m_initialized = false;
};
