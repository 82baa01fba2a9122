#pragma once
// When this program was built; the exception report names it in its header.
#include "platform/tdatetime.h"

namespace nv {

TDateTime ProgramBuildStamp();

}  // namespace nv
