#include "lib/scan/record_pool.h"

#include "lib/document/memory.h"

namespace vorl {

namespace {

constexpr std::size_t kFirstBlockBytes = 16 * 1024;
constexpr std::size_t kLargestBlockBytes = 1024 * 1024;

}  // namespace

struct RecordPool::Block {
    Block* next;
    std::size_t bytes;  // of the whole block, header included
};

namespace {

// Where the cells of a block start: after the header, aligned for any record.
constexpr std::size_t kHeaderBytes = (sizeof(void*) * 2 + alignof(std::max_align_t) - 1) /
                                     alignof(std::max_align_t) * alignof(std::max_align_t);

}  // namespace

void RecordPool::addBlock() {
    std::size_t bytes = blocks_ == nullptr ? kFirstBlockBytes : blocks_->bytes * 2;
    if (bytes > kLargestBlockBytes) bytes = kLargestBlockBytes;
    if (bytes < kHeaderBytes + cellSize_) bytes = kHeaderBytes + cellSize_;
    auto* block = static_cast<Block*>(allocate(bytes));
    block->next = blocks_;
    block->bytes = bytes;
    blocks_ = block;
    ++blockCount_;
    next_ = reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
    end_ = reinterpret_cast<unsigned char*>(block) + bytes;
}

void* RecordPool::takeFromAllocator() {
    ++inUse_;
    return allocate(cellSize_);
}

void RecordPool::giveToAllocator(void* cell) {
    if (cell == nullptr) return;
    --inUse_;
    release(cell);
}

// Nothing is in use: every cell is free again. The newest block, the largest, stays for
// the next document; the others go back to the allocator. (With one block there is
// nothing to give back, and the free list already holds every cell.)
void RecordPool::releaseSpareBlocks() {
    free_ = nullptr;
    if (blocks_ == nullptr) return;
    for (Block* block = blocks_->next; block != nullptr;) {
        Block* following = block->next;
        release(block);
        block = following;
    }
    blocks_->next = nullptr;
    blockCount_ = 1;
    next_ = reinterpret_cast<unsigned char*>(blocks_) + kHeaderBytes;
    end_ = reinterpret_cast<unsigned char*>(blocks_) + blocks_->bytes;
}

}  // namespace vorl
