#pragma once

// An equipment binds one role's configuration, control object and window.
// The control and window classes of the roles live in the role modules, which
// are built on top of the configuration model; the configuration classes only
// name them.  So an equipment never calls the roles' code directly: each role
// installs its factories (RoleFactories) once, before the session builds the
// user interface, and create()/destroy() go through them.

#include <stdexcept>

namespace zor::core {

class IHControl;
class ISDConfig;
class SDWindow;
class ISDEquip;

// How one role makes and disposes of its control object and window.  The
// destroyers delete through the objects' virtual destructors and accept null;
// a control destroyer left out is a plain delete, the window destroyer is
// required (this library knows the window type by name only).  A role
// installs its named factories with installRole (rolefactories.h,
// zor_windows) before the device session builds the user interface.
struct RoleFactories
{
    IHControl *(*create_control)(ISDEquip *equip) = nullptr;
    void (*destroy_control)(IHControl *control) = nullptr;
    SDWindow *(*create_window)(ISDEquip *equip) = nullptr;
    void (*destroy_window)(SDWindow *window) = nullptr;
};

// Not a QObject and deliberately without a virtual destructor: an equipment
// is embedded in its configuration and never deleted through this type.
class ISDEquip
{
public:
    virtual SDWindow *window() const = 0;
    virtual IHControl *control() const = 0;
    virtual ISDConfig *config() const = 0;
    // Builds the control object, then the window, then connects the
    // configuration's was_modified() to the control's set_config_modified().
    // Throws std::logic_error when a creator or the window destroyer is
    // missing.
    virtual void create() = 0;
    // Deletes the window, then the control object.
    virtual void destroy() = 0;

    static void connect_config_to_control(ISDEquip *equip);

protected:
    ~ISDEquip() = default;

    // The bodies of create() and destroy(), shared by every role.
    void create_parts(const RoleFactories &factories, IHControl *&ctl, SDWindow *&win);
    static void destroy_parts(const RoleFactories &factories, IHControl *&ctl, SDWindow *&win);
};

// The equipment of the role (Cfg, Ctl, Win).  Ctl derives from IHControl and
// Win from SDWindow; both may stay incomplete wherever the typed accessors
// ctl() and win() are not used.
template<class Cfg, class Ctl, class Win>
class ISDEquipImpl : public ISDEquip
{
public:
    explicit ISDEquipImpl(Cfg *cfg) : cfg_(cfg) {}
    ISDEquipImpl(const ISDEquipImpl &) = delete;
    ISDEquipImpl &operator=(const ISDEquipImpl &) = delete;
    ~ISDEquipImpl() = default;

    SDWindow *window() const override { return win_; }
    IHControl *control() const override { return ctl_; }
    // The ISDConfig part of the configuration; null for none.
    ISDConfig *config() const override { return cfg_; }
    void create() override { create_parts(factories(), ctl_, win_); }
    void destroy() override { destroy_parts(factories(), ctl_, win_); }

    Cfg *cfg() const { return cfg_; }
    Ctl *ctl() const { return static_cast<Ctl *>(ctl_); }
    Win *win() const { return static_cast<Win *>(win_); }

    // The factories of this role; the role module fills them in.
    static RoleFactories &factories()
    {
        static RoleFactories f;
        return f;
    }

private:
    Cfg *cfg_;
    IHControl *ctl_ = nullptr;
    SDWindow *win_ = nullptr;
};

} // namespace zor::core
