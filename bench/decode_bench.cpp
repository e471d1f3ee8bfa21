// Decoding cost beside a plain read of the same bytes: a 16 MiB UTF-8 document (ASCII
// markup with some multibyte text) and a Latin-1 one, read from a temporary directory.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "lib/document/document.h"
#include "lib/io/charsets.h"
#include "lib/io/input_stream.h"

namespace {

// 16,777,216 bytes. Since the text is cut after a line end, a generated document is usually a
// little shorter and can be one byte longer.
constexpr std::size_t kDocumentSize = 16u << 20;

// Builds the document from randomly picked lines. The two line sets match entry by entry in kind,
// and the seed is the same, so both encodings get the same sequence of line kinds and differ
// mainly in how accented and other non-ASCII text is stored.
std::string makeDocument(bool utf8) {
    // Lines of the kind a real page has: mostly tags, attributes and English text, with
    // accented words and, in UTF-8, some punctuation and CJK text.
    // clang-format off
    const std::vector<std::string> utf8Lines = {
        "<p class=\"intro\">The caf\xC3\xA9 on the corner serves cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
        "e every day.</p>\n",
        "<li><a href=\"/docs/page-42.html\" title=\"Chapter 42\">Chapter 42 \xE2\x80\x94 na\xC3\xAFve "
        "sets</a></li>\n",
        "\t<td align=\"right\">1\xE2\x80\xAF"
        "234,56 \xE2\x82\xAC</td><td>\xE2\x80\x9Cquoted\xE2\x80\x9D text</td>\n",
        "<div id=\"main\">\n  <h2>Section heading with plain words only</h2>\n",
        "<span lang=\"ja\">\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87\xE7\xAB\xA0</span> "
        "and more text.\n",
        "<!-- a comment that explains the layout of the table below -->\r\n",
        "<img src=\"images/photo.jpg\" alt=\"A photo of the harbour at dusk\" width=\"640\" "
        "height=\"480\">\n",
    };
    // clang-format on
    // clang-format off
    const std::vector<std::string> latin1Lines = {
        "<p class=\"intro\">The caf\xE9 on the corner serves cr\xE8me br\xFBl\xE9"
        "e every day.</p>\n",
        "<li><a href=\"/docs/page-42.html\" title=\"Chapter 42\">Chapter 42 \xAD na\xEFve sets</a></li>\n",
        "\t<td align=\"right\">1.234,56 \xA3</td><td>\xABquoted\xBB text</td>\n",
        "<div id=\"main\">\n  <h2>Section heading with plain words only</h2>\n",
        "<span lang=\"de\">Gr\xFC\xDF"
        "e aus K\xF6ln, \xC4pfel und \xD6l</span> and more text.\n",
        "<!-- a comment that explains the layout of the table below -->\r\n",
        "<img src=\"images/photo.jpg\" alt=\"A photo of the harbour at dusk\" width=\"640\" "
        "height=\"480\">\n",
    };
    // clang-format on
    const std::vector<std::string>& lines = utf8 ? utf8Lines : latin1Lines;
    std::string out;
    // The loop may pass the target by part of one line, and no line reaches 256 bytes, so the
    // string never has to grow again.
    out.reserve(kDocumentSize + 256);
    std::uint32_t seed = 7;
    while (out.size() < kDocumentSize) {
        seed = seed * 1103515245u + 12345u;
        // The upper 16 bits pick the line, because the low bits of this generator repeat quickly.
        // From seed 7 the first value is 52332, and 52332 % 7 = 0 picks the first line.
        out += lines[(seed >> 16) % lines.size()];
    }
    // Cut at a line end, so no multibyte character is split.
    out.resize(out.rfind('\n', kDocumentSize) + 1);
    return out;
}

// One directory per run, removed when the program ends.
struct BenchDirectory {
    std::filesystem::path path;
    // The process id in the name keeps benchmark processes that run at the same time out of each
    // other's directory.
    BenchDirectory()
        : path(std::filesystem::temp_directory_path() / ("vorl-decode-bench-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~BenchDirectory() {
        // The overload that takes an error code reports failure without throwing, which matters in
        // a destructor; a directory that can't be removed is left behind.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& benchDirectory() {
    // Created at the first call and destroyed at program exit, so the documents outlive all the
    // benchmarks that share them.
    static const BenchDirectory dir;
    return dir.path;
}

// Writes the document for an encoding at the first request and returns the stored path afterwards.
// A path that is no longer empty is the mark that the file was already generated.
std::string documentPath(bool utf8) {
    static std::string paths[2];
    std::string& path = paths[utf8 ? 1 : 0];
    if (path.empty()) {
        path = (benchDirectory() / (utf8 ? "document-utf8.html" : "document-latin1.html")).string();
        std::string bytes = makeDocument(utf8);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// The baseline for decode: it reads the file in 64 KiB blocks and adds up the bytes, so each byte
// is at least looked at. Opening and closing the file are timed here as they are in decode, which
// keeps the two comparable.
void plainRead(benchmark::State& state, bool utf8) {
    const std::string path = documentPath(utf8);
    std::vector<unsigned char> block(64 * 1024);
    std::uint64_t total = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::uint64_t sum = 0;
        std::size_t n;
        while ((n = std::fread(block.data(), 1, block.size(), file)) > 0) {
            total += n;
            for (std::size_t i = 0; i < n; ++i) sum += block[i];
        }
        std::fclose(file);
        // Makes the sum count as used, so the compiler can't drop the loop that computes it.
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
}

// Reads the same file as plainRead but through the input stream, one decoded character at a time.
// The document is created once, outside the timed loop, while the stream is made anew for each
// pass.
void decode(benchmark::State& state, bool utf8) {
    const std::string path = documentPath(utf8);
    vorl::Document* doc = vorl::createDocument();
    const auto encoding = utf8 ? vorl::CharEncoding::Utf8 : vorl::CharEncoding::Latin1;
    // The rate must count source bytes, as in plainRead, and the number of characters would not
    // give that: an é is one character but two bytes in UTF-8.
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(path));
    std::uint64_t total = 0;
    for (auto _ : state) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        vorl::InputStream* stream = vorl::newFileInputStream(*doc, file, encoding);
        std::uint64_t sum = 0;
        // The end marker is compared before the body runs, so it is never added to the sum.
        for (vorl::Char c; (c = vorl::readChar(*stream)) != vorl::EndOfInput;) sum += c;
        vorl::releaseInputStreamAndSource(stream, true);
        total += size;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    vorl::releaseDocument(doc);
}

void BM_PlainRead_Utf8(benchmark::State& state) { plainRead(state, true); }
void BM_Decode_Utf8(benchmark::State& state) { decode(state, true); }
void BM_PlainRead_Latin1(benchmark::State& state) { plainRead(state, false); }
void BM_Decode_Latin1(benchmark::State& state) { decode(state, false); }

BENCHMARK(BM_PlainRead_Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead_Latin1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode_Latin1)->Unit(benchmark::kMillisecond);

}  // namespace
