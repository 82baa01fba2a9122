#pragma once
// Keys drawn from a generator in blocks: one GEN_ID(name, n) reserves the n
// keys ending at the value it returns, and they are handed out in increasing
// order. Every key still comes from the generator, so other writers of the
// same generator (a GEN_ID inside an INSERT, the new products) never collide;
// the unused rest of a block is a gap. One server call per block instead of
// one per key.
#include <cstdint>
#include <memory>
#include <string>

namespace nv {

class TRQDBProvider;
class TRQDBQuery;

class TBlockGenerator {
 public:
  static constexpr int kMaxBlock = 100;

  TBlockGenerator(std::string name, TRQDBProvider* provider, int blockSize = kMaxBlock);
  ~TBlockGenerator();

  const std::string& Generatorname() const { return name_; }
  // The next key of the current block; draws a new block when it is used up.
  // A value beyond the 32-bit range raises an error instead of wrapping.
  int NextValue();
  // Forgets the rest of the current block (it stays a gap).
  void Discard() { next_ = last_ + 1; }

 private:
  std::string name_;
  TRQDBProvider* provider_;
  int blockSize_;
  std::unique_ptr<TRQDBQuery> query_;
  int64_t next_ = 1;
  int64_t last_ = 0;
};

}  // namespace nv
