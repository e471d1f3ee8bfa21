// Runs work on a thread with a very large stack.
//
// The tree builders and tree passes recurse once per nesting level of the document, and a
// document may nest a million levels deep. Rather than bounding the nesting, the per-document
// work runs on a thread whose stack is reserved large (pages are only committed as they are
// touched), so the depth that any realistic input can reach fits.
#pragma once

#include <cstddef>
#include <functional>

namespace vorl {

// Stack reserved for the per-document work: 4 GiB of address space.
inline constexpr std::size_t kDeepStackBytes = std::size_t(4) << 30;

// Runs `work` to completion on a thread with `stackBytes` of stack and returns when it is
// done. Falls back to running it on the calling thread if no such thread can be made.
void runWithDeepStack(const std::function<void()>& work, std::size_t stackBytes = kDeepStackBytes);

}  // namespace vorl
