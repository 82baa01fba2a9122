#pragma once
// Reads a table's chain of data blocks on a thread of its own, ahead of the
// records its consumer is at: each block decrypted, with the blob values of
// its records that the consumer reads (read from the .MB file), handed over
// in chain order through a bounded queue. The consumer (the table, see Table::SetReadAhead)
// still walks the chain itself and takes each block from here instead of the
// file, so the records it shows, their order and every error stay those of
// reading without it: where the reader meets the end of the chain, a block
// outside the file or a chain leading back, it stops and the consumer reads
// that block itself, meeting the same error at the same record.
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "paradox/read_ahead_queue.h"

namespace nv::paradox {

struct ReadAheadBlock {
  // One blob value of one record, or the error reading it raised (raised
  // again when the value is asked for, so a damaged value costs that value).
  struct BlobValue {
    int slot = 0;
    int field = 0;
    uint32_t pointer = 0;
    uint32_t length = 0;
    std::string data;
    std::exception_ptr error;
  };
  uint32_t number = 0;
  int records = 0;
  std::vector<unsigned char> data;  // the whole block, decrypted
  std::vector<BlobValue> blobs;
};

class ChainReadAhead {
 public:
  struct Source {
    uint32_t firstBlock = 0;  // 0: the table has no blocks
    uint32_t blocksInFile = 0;
    size_t blockSize = 0;
    // Reads and decrypts block `n` into `into`, giving its record count; raises like the table.
    std::function<int(uint32_t n, std::vector<unsigned char>& into)> readBlock;
    // Reads the blob values of the block's records (on the reader's thread).
    std::function<void(ReadAheadBlock& block)> readBlobs;
  };
  // Blocks and bytes the queue may hold ahead of the consumer.
  static constexpr size_t kMaxBlocks = 64;
  static constexpr size_t kMaxBytes = 4u << 20;

  explicit ChainReadAhead(Source source);
  // Stops the reader (a block it is reading is finished first) and waits for it.
  ~ChainReadAhead();
  ChainReadAhead(const ChainReadAhead&) = delete;
  ChainReadAhead& operator=(const ChainReadAhead&) = delete;

  // The next block of the chain; none where the reader stopped. Raises the
  // error a block's reading raised, once the blocks before it are taken.
  std::optional<ReadAheadBlock> Next() { return queue_.Pop(); }

 private:
  void Read();

  Source source_;
  ReadAheadQueue<ReadAheadBlock> queue_{kMaxBlocks, kMaxBytes};
  std::thread thread_;
};

}  // namespace nv::paradox
