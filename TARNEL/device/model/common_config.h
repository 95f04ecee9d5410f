#pragma once

#include "ICComHelper.h"
#include "role_classes.h"
#include "serialization.h"

#include <cstdint>

namespace zor::device {

// The module-wide settings shared by the three roles: register switches,
// both transmitters' pulse settings, the word-match rule of synchronisation
// output 1, the internal synchronisation periods, and the timing values that
// the role configurations follow while their use-common flags are set.
// Every field is always written.  int_ena, int_type, imem_acc_ena,
// wm_pt_dacc_ena, wg_pt_dacc_ena, wm_3w_ena and bm_sim are only kept.
class CommonConfig : public zor::core::ICComHelper, public qvo::io::ISerializableImpl<CommonConfig>
{
public:
    CommonConfig();
    CommonConfig(const CommonConfig &) = delete;
    CommonConfig &operator=(const CommonConfig &) = delete;
    ~CommonConfig() override = default;

    // The defaults of the 41 fields; the modified flag and the windows stay.
    void reset() override;

    using IConfig::set_modified;
    // Stores m, always emits modified_changed(m), and was_modified() when m
    // is true.
    void set_modified(bool m) override;
    bool is_modified() const override { return modified; }
    // Tells the role windows that the common settings were applied.
    void set_saved() override;

    // The settings windows, created and deleted by the device session (not
    // owned here); null while there is no user interface.
    ComCfgDlg *com_cfg_dlg() const { return com_cfg_dlg_; }
    TxCfg *tx_cfg() const { return tx_cfg_; }
    void set_windows(ComCfgDlg *common, TxCfg *transmitters)
    {
        com_cfg_dlg_ = common;
        tx_cfg_ = transmitters;
    }

private:
    bool modified = false;

public:
    // Register switches, true as the name says (switched off, barred, enabled).
    bool tmta_dis = false;
    bool tmtb_dis = false;
    bool rcva_dis = false;
    bool rcvb_dis = false;
    bool int_ena = false;
    bool int_type = false;
    bool sync_in_1_ena = false;
    bool sync_in_2_ena = false;
    bool sync_out_1_ena = false;
    bool sync_out_2_ena = false;
    bool rt_brcst_dis = false;
    bool bc_brcst_dis = false;
    bool bm_brcst_dis = false;
    bool sync_in_1_intgen = false;
    bool err_inj_dis = false;
    bool imem_acc_ena = false;
    bool wm_pt_dacc_ena = false;
    bool wg_pt_dacc_ena = false;
    bool wm_3w_ena = false;
    bool sync_in_2_intgen = false;
    bool bm_sim = false;
    // Transmitters A and B: pulse rise/fall and amplitude settings.
    std::uint16_t reg_txa_rft = 24;
    std::uint16_t reg_txa_vpp = 310;
    std::uint16_t reg_txb_rft = 24;
    std::uint16_t reg_txb_vpp = 310;
    bool mc_dis = false;
    bool btmt_dis = false;
    bool brtf_dis = false;
    std::uint8_t sync2_vrta = 0; // terminal address raising synchronisation output 2
    // Synchronisation output 1: word kind (set: command/status), on error,
    // on a pause before the word, on either bus, bus B when not either.
    bool sync1_c_d_ = false;
    bool sync1_err = false;
    bool sync1_gapb = false;
    bool sync1_ach = false;
    bool sync1_b_a_ = false;
    std::uint16_t ist2 = 0; // internal synchronisation periods, 100 us
    std::uint16_t ist1 = 0;
    std::uint16_t bm_mask_th = 0; // word-match mask of synchronisation output 1
    std::uint16_t bm_mask_bh = 0; // word-match value
    std::uint16_t resp_tout = 14; // response timeout, us
    std::uint16_t min_pqnr = 16;  // minimum pause before a status word, 0.25 us
    std::uint16_t min_pqnc = 16;  // minimum pause before a command word, 0.25 us

private:
    ComCfgDlg *com_cfg_dlg_ = nullptr;
    TxCfg *tx_cfg_ = nullptr;
};

class CommonConfig_metaobject : public qvo::io::IMetaobjectImpl<CommonConfig>
{
public:
    CommonConfig_metaobject();

    qvo::io::Metafield<CommonConfig, bool> tmta_dis{&CommonConfig::tmta_dis, "tmta_dis"};
    qvo::io::Metafield<CommonConfig, bool> tmtb_dis{&CommonConfig::tmtb_dis, "tmtb_dis"};
    qvo::io::Metafield<CommonConfig, bool> rcva_dis{&CommonConfig::rcva_dis, "rcva_dis"};
    qvo::io::Metafield<CommonConfig, bool> rcvb_dis{&CommonConfig::rcvb_dis, "rcvb_dis"};
    qvo::io::Metafield<CommonConfig, bool> int_ena{&CommonConfig::int_ena, "int_ena"};
    qvo::io::Metafield<CommonConfig, bool> int_type{&CommonConfig::int_type, "int_type"};
    qvo::io::Metafield<CommonConfig, bool> sync_in_1_ena{&CommonConfig::sync_in_1_ena, "sync_in_1_ena"};
    qvo::io::Metafield<CommonConfig, bool> sync_in_2_ena{&CommonConfig::sync_in_2_ena, "sync_in_2_ena"};
    qvo::io::Metafield<CommonConfig, bool> sync_out_1_ena{&CommonConfig::sync_out_1_ena, "sync_out_1_ena"};
    qvo::io::Metafield<CommonConfig, bool> sync_out_2_ena{&CommonConfig::sync_out_2_ena, "sync_out_2_ena"};
    qvo::io::Metafield<CommonConfig, bool> rt_brcst_dis{&CommonConfig::rt_brcst_dis, "rt_brcst_dis"};
    qvo::io::Metafield<CommonConfig, bool> bc_brcst_dis{&CommonConfig::bc_brcst_dis, "bc_brcst_dis"};
    qvo::io::Metafield<CommonConfig, bool> bm_brcst_dis{&CommonConfig::bm_brcst_dis, "bm_brcst_dis"};
    qvo::io::Metafield<CommonConfig, bool> sync_in_1_intgen{&CommonConfig::sync_in_1_intgen, "sync_in_1_intgen"};
    qvo::io::Metafield<CommonConfig, bool> err_inj_dis{&CommonConfig::err_inj_dis, "err_inj_dis"};
    qvo::io::Metafield<CommonConfig, bool> imem_acc_ena{&CommonConfig::imem_acc_ena, "imem_acc_ena"};
    qvo::io::Metafield<CommonConfig, bool> wm_pt_dacc_ena{&CommonConfig::wm_pt_dacc_ena, "wm_pt_dacc_ena"};
    qvo::io::Metafield<CommonConfig, bool> wg_pt_dacc_ena{&CommonConfig::wg_pt_dacc_ena, "wg_pt_dacc_ena"};
    qvo::io::Metafield<CommonConfig, bool> wm_3w_ena{&CommonConfig::wm_3w_ena, "wm_3w_ena"};
    qvo::io::Metafield<CommonConfig, bool> sync_in_2_intgen{&CommonConfig::sync_in_2_intgen, "sync_in_2_intgen"};
    qvo::io::Metafield<CommonConfig, bool> bm_sim{&CommonConfig::bm_sim, "bm_sim"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> reg_txa_rft{&CommonConfig::reg_txa_rft, "reg_txa_rft", "%04X"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> reg_txa_vpp{&CommonConfig::reg_txa_vpp, "reg_txa_vpp", "%04X"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> reg_txb_rft{&CommonConfig::reg_txb_rft, "reg_txb_rft", "%04X"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> reg_txb_vpp{&CommonConfig::reg_txb_vpp, "reg_txb_vpp", "%04X"};
    qvo::io::Metafield<CommonConfig, bool> mc_dis{&CommonConfig::mc_dis, "mc_dis"};
    qvo::io::Metafield<CommonConfig, bool> btmt_dis{&CommonConfig::btmt_dis, "btmt_dis"};
    qvo::io::Metafield<CommonConfig, bool> brtf_dis{&CommonConfig::brtf_dis, "brtf_dis"};
    qvo::io::Metafield<CommonConfig, std::uint8_t> sync2_vrta{&CommonConfig::sync2_vrta, "sync2_vrta"};
    qvo::io::Metafield<CommonConfig, bool> sync1_c_d_{&CommonConfig::sync1_c_d_, "sync1_c_d_"};
    qvo::io::Metafield<CommonConfig, bool> sync1_err{&CommonConfig::sync1_err, "sync1_err"};
    qvo::io::Metafield<CommonConfig, bool> sync1_gapb{&CommonConfig::sync1_gapb, "sync1_gapb"};
    qvo::io::Metafield<CommonConfig, bool> sync1_ach{&CommonConfig::sync1_ach, "sync1_ach"};
    qvo::io::Metafield<CommonConfig, bool> sync1_b_a_{&CommonConfig::sync1_b_a_, "sync1_b_a_"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> ist2{&CommonConfig::ist2, "ist2"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> ist1{&CommonConfig::ist1, "ist1"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> bm_mask_th{&CommonConfig::bm_mask_th, "bm_mask_th", "%04X"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> bm_mask_bh{&CommonConfig::bm_mask_bh, "bm_mask_bh", "%04X"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> resp_tout{&CommonConfig::resp_tout, "resp_tout"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> min_pqnr{&CommonConfig::min_pqnr, "min_pqnr"};
    qvo::io::Metafield<CommonConfig, std::uint16_t> min_pqnc{&CommonConfig::min_pqnc, "min_pqnc"};
};

CommonConfig_metaobject *get_metaobject(CommonConfig *);

} // namespace zor::device
