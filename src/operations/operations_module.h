#pragma once

// The operations module's windows and prints, registered once at start.

void register_operations();

// Scale receiving (電子稱收件) and its list prints.
void register_address_weig_windows();
// 電子稱設置 (s_mscomm_set_register.cpp).
void register_mscomm_set_windows();
// 收件, 分批收件入庫 and 收件入庫刪除 (address_register.cpp).
void register_address_windows();
// 出貨 (shipment_register.cpp).
void register_shipment_windows();
// 出貨稱重 and 整袋出貨 (shipweigh_register.cpp).
void register_shipweigh_windows();
// 到件 and 整袋到件 (arrive_register.cpp).
void register_arrive_windows();
// 裝袋, 派件 and 到件預報 (bagin_send_register.cpp).
void register_bagin_send_windows();
// 掃描槍記錄上傳 (s_podupload_register.cpp).
void register_podupload_windows();
// 簽收 and 生成盤點機下載資料 (signoff_register.cpp).
void register_signoff_windows();
// POD查詢 (s_podsearch_register.cpp).
void register_podsearch_windows();
// 掃描槍記錄修改 and 掃描槍記錄刪除 (podedit_register.cpp).
void register_podedit_windows();
// 貨單監控, 整袋掃描查詢 and 裝袋查詢 (maniout_bag_register.cpp).
void register_maniout_bag_windows();
