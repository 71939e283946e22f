/*
 * Maps the layered result of read_deal_detail to a reply, testing for a failed read before an
 * absent deal.
 */
#include "api/deal_reply.h"

#include "services/deal_detail.h"
#include "util/app_error.h"

namespace zv::api {

http::Reply deal_detail_reply(db::Connection& conn, std::int64_t deal_id) {
    auto detail = services::read_deal_detail(conn, deal_id);
    if (!detail) {
        auto const& error = detail.error();
        bool const items_failed = error.step == services::DealReadStep::Items;
        return step_failed(items_failed ? kQueryItemsFailed : kQueryFailed, error.message);
    }
    // The read itself worked; an empty inner value means no such deal.
    if (!detail->has_value()) return not_found(kDealMissing);
    return http::ok_envelope(**detail);
}

}  // namespace zv::api
