/*
 * Binds one JSON value to a statement, coerced to an integer or to text by its column's kind.
 */
#include "services/deal_fields.h"

#include "services/json_coerce.h"

namespace zv::services {

void bind_deal_field(db::Statement& stmt, ColumnKind kind, const nlohmann::json& value) {
    if (kind == ColumnKind::Integer) {
        stmt.bind(json_to_i64(&value));
    } else {
        stmt.bind(json_to_text(&value));
    }
}

}  // namespace zv::services
