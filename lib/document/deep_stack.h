// Runs work on a thread with a very large stack.
//
// The tree builders and the printer recurse once per nesting level of the document, and a
// document may nest a million levels deep. Rather than bounding the nesting, the per-document
// work runs on a thread whose stack is reserved large (pages are only committed as they are
// touched), so the depth that any realistic input can reach fits. Where no such stack can be
// had (a low address-space limit), a smaller one is taken and the builders stop at the depth
// it holds instead of overflowing it (stackHasRoomForNesting, memory.h).
#pragma once

#include <cstddef>
#include <functional>

namespace vorl {

// Stack reserved for the per-document work: 4 GiB of address space.
inline constexpr std::size_t kDeepStackBytes = std::size_t(4) << 30;
// The smallest stack worth a thread of its own; below it the work runs where it was called.
inline constexpr std::size_t kSmallestDeepStackBytes = std::size_t(1) << 20;

// Runs `work` to completion on a thread with up to `stackBytes` of stack and returns when it
// is done. When the address space is limited, the stack takes at most a quarter of it; when
// a thread with that stack cannot be made, ever smaller stacks are tried, and below
// kSmallestDeepStackBytes the work runs on the calling thread.
void runWithDeepStack(const std::function<void()>& work, std::size_t stackBytes = kDeepStackBytes);

// The stack of the thread that `runWithDeepStack`, called last on this thread, ran work on, in
// bytes (0 when the work ran on the calling thread).
std::size_t lastDeepStackBytes();

}  // namespace vorl
