#pragma once

#include <QObject>

namespace zor::core {

// Every configuration object: a QObject that tells whether it was changed
// since the file was last saved.  set_modified emits on every call, also
// when the flag does not change; receivers tolerate repeats.
class IConfig : public QObject
{
    Q_OBJECT
public:
    IConfig() : QObject(nullptr) {}
    ~IConfig() override = default;

public slots:
    virtual void set_modified(bool m) = 0;
    void set_modified() { set_modified(true); }

public:
    virtual bool is_modified() const = 0;

signals:
    void modified_changed(bool modified);
    void was_modified();
};

} // namespace zor::core
