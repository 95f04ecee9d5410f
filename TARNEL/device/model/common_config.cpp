/*
 * Gives the module-wide settings their defaults, lists them for the archive and announces edits
 * and saves by signals. The constructor goes through reset, so both start from the same values.
 * The modified flag is kept apart from the settings: neither reset nor set_saved changes it.
 */
#include "common_config.h"

namespace zor::device {

QVO_IO_DEFINE_METAOBJECT(CommonConfig)

CommonConfig_metaobject::CommonConfig_metaobject() : IMetaobjectImpl("CommonConfig")
{
    // A new setting needs an entry here besides its Metafield member and its line in reset.
    add_fields({&tmta_dis,      &tmtb_dis,         &rcva_dis,       &rcvb_dis,       &int_ena,        &int_type,
                &sync_in_1_ena, &sync_in_2_ena,    &sync_out_1_ena, &sync_out_2_ena, &rt_brcst_dis,   &bc_brcst_dis,
                &bm_brcst_dis,  &sync_in_1_intgen, &err_inj_dis,    &imem_acc_ena,   &wm_pt_dacc_ena, &wg_pt_dacc_ena,
                &wm_3w_ena,     &sync_in_2_intgen, &bm_sim,         &reg_txa_rft,    &reg_txa_vpp,    &reg_txb_rft,
                &reg_txb_vpp,   &mc_dis,           &btmt_dis,       &brtf_dis,       &sync2_vrta,     &sync1_c_d_,
                &sync1_err,     &sync1_gapb,       &sync1_ach,      &sync1_b_a_,     &ist2,           &ist1,
                &bm_mask_th,    &bm_mask_bh,       &resp_tout,      &min_pqnr,       &min_pqnc});
}

CommonConfig::CommonConfig()
{
    reset();
}

// Emits nothing, so a caller that wants listeners to learn of the change must call set_modified
// afterwards.
void CommonConfig::reset()
{
    tmta_dis = false;
    tmtb_dis = false;
    rcva_dis = false;
    rcvb_dis = false;
    int_ena = false;
    int_type = false;
    sync_in_1_ena = false;
    sync_in_2_ena = false;
    sync_out_1_ena = false;
    sync_out_2_ena = false;
    rt_brcst_dis = false;
    bc_brcst_dis = false;
    bm_brcst_dis = false;
    sync_in_1_intgen = false;
    err_inj_dis = false;
    imem_acc_ena = false;
    wm_pt_dacc_ena = false;
    wg_pt_dacc_ena = false;
    wm_3w_ena = false;
    sync_in_2_intgen = false;
    bm_sim = false;
    reg_txa_rft = 24;
    reg_txa_vpp = 310;
    reg_txb_rft = 24;
    reg_txb_vpp = 310;
    mc_dis = false;
    btmt_dis = false;
    brtf_dis = false;
    sync2_vrta = 0;
    sync1_c_d_ = false;
    sync1_err = false;
    sync1_gapb = false;
    sync1_ach = false;
    sync1_b_a_ = false;
    ist2 = 0;
    ist1 = 0;
    bm_mask_th = 0;
    bm_mask_bh = 0;
    resp_tout = 14;
    // Counted in steps of 0.25 us, so 16 is a pause of 4 us.
    min_pqnr = 16;
    min_pqnc = 16;
}

void CommonConfig::set_modified(bool m)
{
    // Stored before the signals, so a directly called slot that asks is_modified gets the new
    // value.
    modified = m;
    emit modified_changed(m);
    if (m)
        emit was_modified();
}

void CommonConfig::set_saved()
{
    // Only announces the save; clearing the flag takes a separate set_modified(false).
    emit was_saved();
}

} // namespace zor::device
