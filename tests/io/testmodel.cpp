/*
 * Lists the test classes' fields in their metaobjects and gives two classes save or load hooks.
 * The Metafield members are built before a constructor's body runs, so their addresses can be
 * handed on there. The hooks wrap the base class's save and load.
 */
#include "testmodel.h"

namespace iotest {

// Constant initialisation comes before any dynamic one, so no constructor's increment is lost.
int metaobjects_built = 0;

U_metaobject::U_metaobject() : IMetaobjectImpl("U")
{
    add_fields({&n});
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(U)

T_metaobject::T_metaobject() : IMetaobjectImpl("T")
{
    add_fields({&a, &b, &s, &p, &v});
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(T)

Atoms_metaobject::Atoms_metaobject() : IMetaobjectImpl("Atoms")
{
    add_fields({&u8, &u16, &u32, &ui, &hex, &hex4, &flag, &ab, &mode, &text});
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(Atoms)

Bag_metaobject::Bag_metaobject() : IMetaobjectImpl("Bag")
{
    add_fields({&nums, &strs, &ptrs, &nested, &flags, &bytes, &inner, &owned});
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(Bag)

Empty_metaobject::Empty_metaobject() : IMetaobjectImpl("Empty")
{
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(Empty)

Bomb_metaobject::Bomb_metaobject() : IMetaobjectImpl("Bomb")
{
    add_fields({&armed});
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(Bomb)

void Bomb::save(qvo::io::IArchiveNode *node)
{
    // Thrown before the base save, so no field is passed on.
    if (armed)
        throw std::runtime_error("bomb");
    ISerializableImplBase::save(node);
}

Hooked_metaobject::Hooked_metaobject() : IMetaobjectImpl("Hooked")
{
    add_fields({&x, &y, &bomb});
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(Hooked)

void Hooked::save(qvo::io::IArchiveNode *node)
{
    auto *mo = get_metaobject(this);
    // Must outlive the base save below; unwinding destroys it too, when an armed bomb throws.
    qvo::io::skip_guard skips;
    skips.skip(mo->y, y == 0);
    ISerializableImplBase::save(node);
}

void Hooked::load(qvo::io::IArchiveNode *node)
{
    ISerializableImplBase::load(node);
    // Reached only if the base load did not throw; reset() leaves the count alone.
    ++loads;
}

Abstract_metaobject::Abstract_metaobject() : IMetaobjectImpl("Abstract")
{
    ++metaobjects_built;
}
QVO_IO_DEFINE_METAOBJECT(Abstract)

} // namespace iotest
