// Sales and purchase documents with their positions and links, and each
// article's last purchase order, end to end on the small sample installation.
#include "small_target.h"

namespace nv {
namespace {

class OrdersTest : public testing::SmallTargetTest {};

TEST_F(OrdersTest, Placeholder) {}

}  // namespace
}  // namespace nv
