#include "db/block_generator.h"

#include <algorithm>
#include <limits>

#include "db/generator.h"
#include "db/provider.h"
#include "db/query.h"
#include "platform/cp1252.h"
#include "platform/error.h"

namespace nv {

TBlockGenerator::TBlockGenerator(std::string name, TRQDBProvider* provider, int blockSize)
    : name_(UpperIso8859_1(name)), provider_(provider), blockSize_(std::clamp(blockSize, 1, kMaxBlock)) {}

TBlockGenerator::~TBlockGenerator() = default;

int TBlockGenerator::NextValue() {
  if (next_ > last_) {
    last_ = DrawFromGenerator(provider_, name_, blockSize_, query_);
    next_ = last_ - blockSize_ + 1;
  }
  const int key = GeneratorKey(name_, next_);
  ++next_;
  return key;
}

}  // namespace nv
