// The accessibility checker's per-document state: the priority level of the run, the
// two text windows the helpers fill, and the counters and flags that some checks carry
// from one element to the next (frames, labels, tables).
#pragma once

#include <cstdint>

namespace vorl {

struct AccessState {
    std::int32_t checkLevel = 0;
    std::int32_t collectedLength = 0;
    char collectedText[128] = {};
    char nodeText[128] = {};
    std::int32_t frameCount = 0;
    std::int32_t framesWithLongdesc = 0;
    std::int32_t tableHeaderChecks = 0;
    std::int32_t seenHeaderCell = 0;
    std::int32_t labelHasFor = 0;
    std::int32_t inputHasId = 0;
    std::int32_t rowHeadersComplete = 0;
    std::int32_t firstRowAllHeaders = 0;
    std::int32_t rowHeadersPartial = 0;
    std::int32_t firstRowSomeHeaders = 0;
    std::int32_t labelPairCount = 0;
};

}  // namespace vorl
