// Cells for the records that a parse makes and frees by the hundred thousand: nodes and
// attributes.
//
// A cell comes from a free list, or else from the current block; freeing a cell puts it
// back on the list. Blocks are taken from the shared allocator and given back together,
// whenever no cell of the pool is in use any more (between documents), except the
// largest one, which the next document starts from. Like the rest of the system the
// pools serve one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorl {

class RecordPool {
public:
    explicit constexpr RecordPool(std::size_t cellSize)
        : cellSize_(cellSize < sizeof(void*) ? sizeof(void*) : (cellSize + alignof(std::max_align_t) - 1) /
                                                                    alignof(std::max_align_t) *
                                                                    alignof(std::max_align_t)) {}
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    // Uninitialised storage for one record.
    void* take();
    // Gives back storage from `take` (null is ignored).
    void give(void* cell);
    // Cells taken and not given back.
    std::size_t cellsInUse() const { return inUse_; }

private:
    struct Block;
    void addBlock();
    void releaseSpareBlocks();

    std::size_t cellSize_;
    void* free_ = nullptr;       // given-back cells, linked through their first word
    Block* blocks_ = nullptr;    // newest first
    unsigned char* next_ = nullptr;  // unused part of the newest block
    unsigned char* end_ = nullptr;
    std::size_t inUse_ = 0;
};

}  // namespace vorl
