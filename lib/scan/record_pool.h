// Cells for the records that a parse makes and frees by the hundred thousand: nodes and
// attributes.
//
// A cell comes from a free list, or else from the current block; freeing a cell puts it
// back on the list. Blocks are taken from the shared allocator and given back together,
// whenever no cell of the pool is in use any more (between documents), except the
// largest one, which the next document starts from. A pool serves one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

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

class RecordPool {
  public:
    explicit constexpr RecordPool(std::size_t cellSize)
        : cellSize_(cellSize < sizeof(void*) ? sizeof(void*)
                                             : (cellSize + alignof(std::max_align_t) - 1) /
                                                   alignof(std::max_align_t) * alignof(std::max_align_t)) {}
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Uninitialised storage for one record.
    void* take() {
#ifdef VORL_POOL_PASSTHROUGH
        return takeFromAllocator();
#else
        ++inUse_;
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
    // Gives back storage from `take` (null is ignored).
    void give(void* cell) {
#ifdef VORL_POOL_PASSTHROUGH
        giveToAllocator(cell);
#else
        if (cell == nullptr) return;
        *static_cast<void**>(cell) = free_;
        free_ = cell;
        if (--inUse_ == 0 && blockCount_ > 1) releaseSpareBlocks();
#endif
    }
    // Cells taken and not given back.
    std::size_t cellsInUse() const { return inUse_; }

  private:
    struct Block;
    void addBlock();
    void releaseSpareBlocks();
    void* takeFromAllocator();
    void giveToAllocator(void* cell);

    std::size_t cellSize_;
    void* free_ = nullptr;           // given-back cells, linked through their first word
    Block* blocks_ = nullptr;        // newest first
    unsigned char* next_ = nullptr;  // unused part of the newest block
    unsigned char* end_ = nullptr;
    std::size_t inUse_ = 0;
    std::size_t blockCount_ = 0;
};

// The pools of nodes and attributes are shared by every thread. While an object of this
// class lives, the records made on its thread come from pools of that thread's own instead,
// so that documents processed on several threads at once share none; every record made in
// that time must be freed on the same thread before the object ends.
class ThreadRecordPools {
  public:
    ThreadRecordPools();
    ~ThreadRecordPools();
    ThreadRecordPools(const ThreadRecordPools&) = delete;
    ThreadRecordPools& operator=(const ThreadRecordPools&) = delete;

  private:
    void* previous_;
};

}  // namespace vorl
