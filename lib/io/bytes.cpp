/*
 * Moves bytes between character streams and files or memory through records of an opaque state
 * plus function pointers. Reading a file drains pushed-back bytes first, then a block, and refills
 * the block from the file when both are empty; a buffer source just steps a read position. Writing
 * to a file collects bytes in a block that goes out when it is full or flushed, while a buffer
 * sink appends straight to its buffer. Functions that need a concrete state recognise the kind of
 * a sink or source by comparing its function pointer. Read and write errors stay in the state, so
 * they must be queried before the source or sink is freed.
 */
#include "lib/io/bytes.h"

#include <cerrno>
#include <cstring>

#include "lib/document/memory.h"

namespace vorl {

// --- ByteBuffer --------------------------------------------------------------

void initByteBuffer(ByteBuffer& buffer) { buffer = ByteBuffer{}; }

// The buffer borrows the data, so end its use with clearByteBuffer, not releaseByteBuffer, which
// would free memory it does not own. Since the allocation equals the length, even the first append
// would try to reallocate the borrowed block.
void initByteBufferOver(ByteBuffer& buffer, const void* data, std::uint32_t length) {
    buffer.bytes = static_cast<unsigned char*>(const_cast<void*>(data));
    buffer.size = length;
    buffer.allocated = length;
    buffer.readPos = 0;
}

namespace {

// Doubling from 256 keeps appends linear; one spare byte beyond the used size is always
// there (callers may terminate the bytes with a NUL).
void growFor(ByteBuffer& buffer, std::uint64_t needed) {
    // The size is computed in 64 bits so that doubling cannot wrap. Starting from 256, the largest
    // size accepted is 2^31; the next doubling gives 2^32, one more than UINT32_MAX.
    std::uint64_t size = buffer.allocated == 0 ? 256 : buffer.allocated;
    while (size < needed) size *= 2;
    if (size > UINT32_MAX) fatalStop("Out of memory!");
    buffer.bytes = static_cast<unsigned char*>(reallocate(buffer.bytes, size));
    // Just the newly gained tail is cleared; the bytes before it are content that must survive.
    clearMemory(buffer.bytes + buffer.allocated, size - buffer.allocated);
    buffer.allocated = static_cast<std::uint32_t>(size);
}

}  // namespace

void appendByte(ByteBuffer& buffer, unsigned char byte) {
    // Counts the new byte and the spare one: with 256 allocated, a size of 254 needs 256 and fits,
    // while a size of 255 needs 257 and grows the storage to 512.
    std::uint64_t needed = static_cast<std::uint64_t>(buffer.size) + 2;
    if (needed > buffer.allocated) growFor(buffer, needed);
    buffer.bytes[buffer.size++] = byte;
}

int popByte(ByteBuffer& buffer) {
    if (buffer.size == 0) return -1;
    return buffer.bytes[--buffer.size];
}

void releaseByteBuffer(ByteBuffer& buffer) {
    release(buffer.bytes);
    buffer = ByteBuffer{};
}

void clearByteBuffer(ByteBuffer& buffer) { buffer = ByteBuffer{}; }

// --- FileSource ----------------------------------------------------------------

int fileSourceNextByte(void* state) {
    auto* s = static_cast<FileSourceState*>(state);
    // Pushed-back bytes come before the block because they were read earlier than what the block
    // still holds.
    if (s->pushedBack.size > 0) return popByte(s->pushedBack);
    if (s->blockPos < s->blockEnd) return s->block[s->blockPos++];
    // Once the end is noted the file is not read again; a missing file counts as an empty one.
    if (s->endOfFile || s->file == nullptr) {
        s->endOfFile = true;
        return -1;
    }
    if (s->block == nullptr) s->block = static_cast<unsigned char*>(allocate(kFileBlockSize));
    // Cleared so that a stale errno from earlier work is not recorded as the cause of this read's
    // failure.
    errno = 0;
    std::size_t n = std::fread(s->block, 1, kFileBlockSize, s->file);
    // A short read alone is no error, and bytes obtained before a failure are still delivered. The
    // end is noted by a later read that returns nothing.
    if (n < kFileBlockSize && std::ferror(s->file) && s->readError == 0)
        s->readError = errno != 0 ? errno : EIO;
    s->blockPos = 0;
    s->blockEnd = static_cast<std::uint32_t>(n);
    if (n == 0) {
        s->endOfFile = true;
        return -1;
    }
    return s->block[s->blockPos++];
}

int fileSourceError(const ByteSource& source) {
    // A freed source has a null function pointer and so reports 0 here.
    if (!isFileSource(source)) return 0;
    return static_cast<const FileSourceState*>(source.sourceState)->readError;
}

namespace {

void filePushBackByte(void* state, int byte) {
    auto* s = static_cast<FileSourceState*>(state);
    appendByte(s->pushedBack, static_cast<unsigned char>(byte));
}

bool fileIsExhausted(void* state) {
    auto* s = static_cast<FileSourceState*>(state);
    // Bytes pushed back after the end make the source readable again although endOfFile stays set.
    if (s->pushedBack.size > 0 || s->blockPos < s->blockEnd) return false;
    return s->endOfFile;
}

}  // namespace

ByteSource newFileSource(std::FILE* file) {
    auto* state = new FileSourceState;
    state->file = file;
    ByteSource source;
    source.sourceState = state;
    source.nextByte = fileSourceNextByte;
    source.pushBackByte = filePushBackByte;
    source.isExhausted = fileIsExhausted;
    return source;
}

// The state is cast unchecked, so pass a file source or an already cleared one. Other copies of
// the record keep a dangling state pointer.
void freeFileSource(ByteSource& source, bool closeFile) {
    auto* state = static_cast<FileSourceState*>(source.sourceState);
    if (state != nullptr) {
        if (closeFile && state->file != nullptr) std::fclose(state->file);
        releaseByteBuffer(state->pushedBack);
        release(state->block);
        delete state;
    }
    source = ByteSource{};
}

// --- BufferSource ----------------------------------------------------------------

int bufferSourceNextByte(void* state) {
    auto* b = static_cast<ByteBuffer*>(state);
    if (b->readPos < b->size) return b->bytes[b->readPos++];
    return -1;
}

namespace {

// The buffer still holds the byte that was read, so stepping back re-reads it; the byte
// passed in is not stored.
void bufferPushBackByte(void* state, int) {
    auto* b = static_cast<ByteBuffer*>(state);
    if (b->readPos > 0) --b->readPos;
}

bool bufferIsExhausted(void* state) {
    auto* b = static_cast<ByteBuffer*>(state);
    return b->readPos >= b->size;
}

}  // namespace

ByteSource newBufferSource(ByteBuffer& buffer) {
    ByteSource source;
    // Keeps the buffer's address, so the buffer must outlive the source and stay where it is.
    source.sourceState = &buffer;
    source.nextByte = bufferSourceNextByte;
    source.pushBackByte = bufferPushBackByte;
    source.isExhausted = bufferIsExhausted;
    return source;
}

void freeBufferSource(ByteSource& source) { source = ByteSource{}; }

// --- Sinks ------------------------------------------------------------------------

namespace {

inline constexpr std::uint32_t kSinkBlockSize = 64 * 1024;

struct FileSinkState {
    std::FILE* file = nullptr;
    int error = 0;  // errno of the first failed write or flush; 0 while all went well
    std::uint32_t used = 0;
    unsigned char block[kSinkBlockSize];
};

// Shared by all file sinks and consulted at each write, so a change also affects sinks already
// open.
FileSinkWriter gWriter = nullptr;

// The first failure is kept: once a write has failed the file is incomplete, and the
// bytes after it are dropped rather than written around a hole.
void noteFailure(FileSinkState& s) {
    if (s.error == 0) s.error = errno != 0 ? errno : EIO;
}

void writeOut(FileSinkState& s) {
    if (s.used > 0 && s.file != nullptr && s.error == 0) {
        errno = 0;
        std::size_t written =
            gWriter != nullptr ? gWriter(s.block, s.used, s.file) : std::fwrite(s.block, 1, s.used, s.file);
        if (written != s.used) noteFailure(s);
    }
    // Emptied even when the write failed or was skipped, so that callers always find room in the
    // block.
    s.used = 0;
}

void fileEmitByte(void* state, int byte) {
    auto* s = static_cast<FileSinkState*>(state);
    // A full block is written when the next byte arrives, not when it fills, so the last bytes
    // stay in memory until a flush.
    if (s->used == kSinkBlockSize) writeOut(*s);
    s->block[s->used++] = static_cast<unsigned char>(byte);
}

void bufferEmitByte(void* state, int byte) {
    appendByte(*static_cast<ByteBuffer*>(state), static_cast<unsigned char>(byte));
}

}  // namespace

void emitBytes(ByteSink& sink, const unsigned char* bytes, std::size_t count) {
    if (sink.emitByte == fileEmitByte && sink.sinkState != nullptr) {
        auto* s = static_cast<FileSinkState*>(sink.sinkState);
        // Copies in pieces that fit the block: with 65530 bytes used and 10 to write, 6 fill the
        // block, it is written out, and the other 4 start the next one.
        while (count > 0) {
            if (s->used == kSinkBlockSize) writeOut(*s);
            std::size_t room = kSinkBlockSize - s->used;
            std::size_t n = count < room ? count : room;
            std::memcpy(s->block + s->used, bytes, n);
            s->used += static_cast<std::uint32_t>(n);
            bytes += n;
            count -= n;
        }
        return;
    }
    if (sink.emitByte == bufferEmitByte && sink.sinkState != nullptr) {
        auto* buffer = static_cast<ByteBuffer*>(sink.sinkState);
        for (std::size_t i = 0; i < count; ++i) appendByte(*buffer, bytes[i]);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) sink.emitByte(sink.sinkState, bytes[i]);
}

ByteSink newFileSink(std::FILE* file) {
    auto* state = new FileSinkState;
    state->file = file;
    ByteSink sink;
    sink.sinkState = state;
    sink.emitByte = fileEmitByte;
    return sink;
}

void flushFileSink(ByteSink& sink) {
    if (sink.emitByte != fileEmitByte || sink.sinkState == nullptr) return;
    auto* s = static_cast<FileSinkState*>(sink.sinkState);
    // The block must reach the C stream before fflush, which knows nothing of bytes still held
    // here.
    writeOut(*s);
    if (s->file == nullptr) return;
    errno = 0;
    if (std::fflush(s->file) != 0 || std::ferror(s->file)) noteFailure(*s);
}

int fileSinkError(const ByteSink& sink) {
    if (sink.emitByte != fileEmitByte || sink.sinkState == nullptr) return 0;
    return static_cast<const FileSinkState*>(sink.sinkState)->error;
}

void setFileSinkWriter(FileSinkWriter writer) { gWriter = writer; }

void freeFileSink(ByteSink& sink) {
    if (sink.emitByte == fileEmitByte && sink.sinkState != nullptr) {
        // An error from this last flush is lost with the state; an owner who needs it calls
        // flushFileSink and fileSinkError first.
        flushFileSink(sink);
        delete static_cast<FileSinkState*>(sink.sinkState);
    }
    sink = ByteSink{};
}

std::FILE* fileOfSink(const ByteSink& sink) {
    if (sink.emitByte != fileEmitByte || sink.sinkState == nullptr) return nullptr;
    return static_cast<FileSinkState*>(sink.sinkState)->file;
}

ByteSink newBufferSink(ByteBuffer& buffer) {
    ByteSink sink;
    sink.sinkState = &buffer;
    sink.emitByte = bufferEmitByte;
    return sink;
}

bool isBufferSink(const ByteSink& sink) { return sink.emitByte == bufferEmitByte; }

}  // namespace vorl
