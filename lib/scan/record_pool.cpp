#include "lib/scan/record_pool.h"

#include "lib/document/memory.h"

// Under the address sanitizer every record is a block of its own, so that a record used
// after it was freed is caught where it happens.
#if defined(__SANITIZE_ADDRESS__)
#define VORL_POOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORL_POOL_PASSTHROUGH 1
#endif
#endif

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
constexpr std::size_t kHeaderBytes =
    (sizeof(void*) * 2 + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

}  // namespace

void RecordPool::addBlock() {
    std::size_t bytes = blocks_ == nullptr ? kFirstBlockBytes : blocks_->bytes * 2;
    if (bytes > kLargestBlockBytes) bytes = kLargestBlockBytes;
    if (bytes < kHeaderBytes + cellSize_) bytes = kHeaderBytes + cellSize_;
    auto* block = static_cast<Block*>(allocate(bytes));
    block->next = blocks_;
    block->bytes = bytes;
    blocks_ = block;
    next_ = reinterpret_cast<unsigned char*>(block) + kHeaderBytes;
    end_ = reinterpret_cast<unsigned char*>(block) + bytes;
}

void* RecordPool::take() {
    ++inUse_;
#ifdef VORL_POOL_PASSTHROUGH
    return allocate(cellSize_);
#else
    if (free_ != nullptr) {
        void* cell = free_;
        free_ = *static_cast<void**>(cell);
        return cell;
    }
    if (static_cast<std::size_t>(end_ - next_) < cellSize_) addBlock();
    void* cell = next_;
    next_ += cellSize_;
    return cell;
#endif
}

void RecordPool::give(void* cell) {
    if (cell == nullptr) return;
    --inUse_;
#ifdef VORL_POOL_PASSTHROUGH
    release(cell);
#else
    *static_cast<void**>(cell) = free_;
    free_ = cell;
    if (inUse_ == 0) releaseSpareBlocks();
#endif
}

// Nothing is in use: every cell is free again. The newest block, the largest, stays for
// the next document; the others go back to the allocator.
void RecordPool::releaseSpareBlocks() {
    free_ = nullptr;
    if (blocks_ == nullptr) return;
    for (Block* block = blocks_->next; block != nullptr;) {
        Block* following = block->next;
        release(block);
        block = following;
    }
    blocks_->next = nullptr;
    next_ = reinterpret_cast<unsigned char*>(blocks_) + kHeaderBytes;
    end_ = reinterpret_cast<unsigned char*>(blocks_) + blocks_->bytes;
}

}  // namespace vorl
