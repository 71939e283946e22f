#pragma once
// The columns of a deal that create and update accept, and those the list searches.

#include <array>
#include <string_view>

#include "db/json_binding.h"

namespace zv::services {

using db::ColumnKind;

// Schema order of the deals table without id and the two timestamps.
inline constexpr std::array<db::Column, 46> kDealColumns{{
    {"title", ColumnKind::Text},
    {"company_id", ColumnKind::Integer},
    {"customer_id", ColumnKind::Integer},
    {"incoterm", ColumnKind::Text},
    {"incoterm_place", ColumnKind::Text},
    {"destination", ColumnKind::Text},
    {"currency", ColumnKind::Text},
    {"payment_terms", ColumnKind::Text},
    {"lead_time", ColumnKind::Text},
    {"shipment_date", ColumnKind::Text},
    {"validity_date", ColumnKind::Text},
    {"template_id", ColumnKind::Integer},
    {"language", ColumnKind::Text},
    {"status", ColumnKind::Text},
    // The header of the customs export declaration.
    {"customs_pre_entry_no", ColumnKind::Text},
    {"customs_no", ColumnKind::Text},
    {"export_date", ColumnKind::Text},
    {"declaration_date", ColumnKind::Text},
    {"record_no", ColumnKind::Text},
    {"exit_customs", ColumnKind::Text},
    {"transport_mode", ColumnKind::Text},
    {"transport_tool", ColumnKind::Text},
    {"bill_no", ColumnKind::Text},
    {"supervision_mode", ColumnKind::Text},
    {"duty_nature", ColumnKind::Text},
    {"license_no", ColumnKind::Text},
    {"contract_no", ColumnKind::Text},
    {"trade_country", ColumnKind::Text},
    {"dest_country", ColumnKind::Text},
    {"discharge_port", ColumnKind::Text},
    {"exit_port", ColumnKind::Text},
    {"package_type", ColumnKind::Text},
    {"package_count", ColumnKind::Text},
    {"deal_mode", ColumnKind::Text},
    {"freight", ColumnKind::Text},
    {"premium", ColumnKind::Text},
    {"misc_fee", ColumnKind::Text},
    {"attach_doc", ColumnKind::Text},
    {"marks", ColumnKind::Text},
    {"special_relation", ColumnKind::Text},
    {"price_affect", ColumnKind::Text},
    {"royalty", ColumnKind::Text},
    {"formula_price", ColumnKind::Text},
    {"fixed_price", ColumnKind::Text},
    {"self_declare", ColumnKind::Text},
    {"declarant", ColumnKind::Text},
}};

// The columns the deal list's search text is matched against.
inline constexpr std::array<std::string_view, 3> kDealSearchColumns{"title", "destination",
                                                                    "incoterm"};

}  // namespace zv::services
