#include "paradox/chain_read_ahead.h"

#include "paradox/stored_values.h"

namespace nv::paradox {

ChainReadAhead::ChainReadAhead(Source source) : source_(std::move(source)), thread_([this] { Read(); }) {}

ChainReadAhead::~ChainReadAhead() {
  queue_.Cancel();
  thread_.join();
}

void ChainReadAhead::Read() {
  try {
    std::vector<bool> seen(static_cast<size_t>(source_.blocksInFile) + 1, false);
    uint32_t n = source_.firstBlock;
    // Where the chain ends or goes wrong the consumer takes over.
    while (n != 0 && n <= source_.blocksInFile && !seen[n]) {
      seen[n] = true;
      ReadAheadBlock block;
      block.number = n;
      block.data.resize(source_.blockSize);
      block.records = source_.readBlock(n, block.data);
      if (source_.readBlobs) source_.readBlobs(block);
      size_t bytes = block.data.size();
      for (const auto& v : block.blobs) bytes += v.data.size();
      const uint32_t next = ReadLe16(block.data.data());
      if (!queue_.Push(std::move(block), bytes)) return;
      n = next;
    }
    queue_.Finish();
  } catch (...) {
    queue_.Finish(std::current_exception());
  }
}

}  // namespace nv::paradox
