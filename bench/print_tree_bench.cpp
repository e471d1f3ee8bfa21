// Cost of printing a whole document: a generated page of a few megabytes (paragraphs with
// inline elements and references, lists, tables, links with attributes, headings, font
// elements, comments) is parsed and cleaned once, then its tree is printed again and again
// into a file stream over the null device, as the save stage prints it, under the default
// options, with indentation, and as XHTML.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/print/line_buffer.h"
#include "lib/print/tree_printer.h"

namespace {

using namespace vorl;

// A deterministic page of about `targetBytes` bytes, somewhat broken like pages found in
// the wild: paragraphs left open, misnested inline elements, an unescaped ampersand.
std::string makePage(std::size_t targetBytes) {
    // clang-format off
    static const char* const kWords[] = {
        "the",       "quick",  "brown",    "fox",       "jumps",  "over",    "lazy",   "dog",
        "markup",    "clean",  "table",    "list",      "element", "entity", "indent", "wrap",
        "character", "report", "document", "paragraph", "line",   "column",  "output", "version",
    };
    // clang-format on
    constexpr unsigned kWordCount = sizeof kWords / sizeof kWords[0];
    // The fixed seed makes each call draw the same numbers, and targetBytes only decides where the
    // block loop stops, so the 8 MiB page starts with the same blocks as the 1 MiB page.
    unsigned seed = 42;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps by definition, so the product may overflow. The result comes
        // from bits 16 to 30, because the low bits of such a generator repeat quickly, and lies in
        // 0 to 32767. From seed 42 the state becomes 3397979675 and the first draw is 19081.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    auto sentence = [&]() {
        std::string text;
        const unsigned words = 6 + next() % 13;
        for (unsigned i = 0; i < words; ++i) {
            if (i > 0) text += ' ';
            text += kWords[next() % kWordCount];
        }
        // The references are spelled in ASCII like the rest of the page, which lets ParsedPage
        // read it as CharEncoding::Ascii.
        if (next() % 5 == 0) text += " &amp; caf&eacute; &copy; 2006";
        if (next() % 10 == 0) text += " & AT&T";
        return text + ".";
    };
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
        "<title>A generated page</title>\n<meta name=\"keywords\" content=\"vorl, bench\">\n</head>\n"
        "<body bgcolor=white>\n";
    // The size is tested before a block is added, so the page overshoots targetBytes by the rest
    // of its last block and the closing tags.
    for (unsigned n = 0; page.size() < targetBytes; ++n) {
        // The limits below are cumulative: 35 in 100 blocks are paragraphs, 15 lists, 15 tables,
        // 10 headings, 10 links, 7 font elements and 8 divs. The first draw, 19081, gives 81 and
        // so a link. Adding or reordering a draw changes the whole page after it, and with it the
        // timings.
        const unsigned kind = next() % 100;
        if (kind < 35) {
            std::string inner = sentence();
            if (next() % 10 < 3) inner = "<b>" + inner + "</b>";
            if (next() % 10 == 0) inner += " <b><i>misnested</b></i>";
            page += "<p class=\"text\">" + inner + (next() % 10 < 7 ? "</p>\n" : "\n");
        } else if (kind < 50) {
            page += "<ul>\n";
            // The draw sits in the initialiser, so it happens once per list and gives 2 to 6
            // items. Their end tags are left out for the parser to supply.
            for (unsigned i = 2 + next() % 5; i > 0; --i) page += "<li>" + sentence() + "\n";
            page += "</ul>\n";
        } else if (kind < 65) {
            page += "<table border=1 cellpadding=2>\n";
            for (unsigned r = 2 + next() % 7; r > 0; --r) {
                page += "<tr>";
                for (int d = 0; d < 4; ++d)
                    page += std::string("<td align=center>") + kWords[next() % kWordCount];
                page += "\n";
            }
            page += "</table>\n";
        } else if (kind < 75) {
            page += "<h2>" + sentence() + "</h2>\n";
        } else if (kind < 85) {
            page += "<a href=\"page" + std::to_string(n) + ".html\" name=a" + std::to_string(n) + ">" +
                    sentence() + "</a> <img src=\"img" + std::to_string(n) + ".png\" width=10 height=10>\n";
        } else if (kind < 92) {
            page += "<font face=Arial size=2 color=#336699>" + sentence() + "</font><br>\n";
        } else {
            page += "<div><!-- comment " + std::to_string(n) + " --><span style=\"color: red\">" +
                    sentence() + "</span></div>\n";
        }
    }
    return page + "</body>\n</html>\n";
}

// One parsed and cleaned document, its diagnostics kept in memory.
struct ParsedPage {
    Document* doc = createDocument();
    ByteBuffer diagnostics;
    std::size_t inputBytes = 0;

    // The options are set before parsing, so parsing, repair and printing all run under the same
    // ones. The page string owns the bytes that input is laid over, so the stream and the buffer
    // must be finished with before the constructor returns.
    ParsedPage(std::size_t targetBytes, void (*setOptions)(Document&)) {
        doc->diagnosticOutput = newBufferOutputStream(diagnostics, CharEncoding::Ascii, NewlineLf);
        setOptions(*doc);
        std::string page = makePage(targetBytes);
        inputBytes = page.size();
        ByteBuffer input;
        initByteBufferOver(input, page.data(), static_cast<std::uint32_t>(page.size()));
        InputStream* stream = newBufferInputStream(*doc, input, CharEncoding::Ascii);
        parseInputStream(*doc, *stream);
        releaseInputStream(stream);
        clearByteBuffer(input);
        repairTree(*doc);
    }
    // The diagnostic stream writes into the diagnostics buffer, so the stream goes first and the
    // buffer last. The pointer is cleared in between so that releaseDocument does not meet a
    // released stream.
    ~ParsedPage() {
        releaseOutputStream(doc->diagnosticOutput);
        doc->diagnosticOutput = nullptr;
        releaseDocument(doc);
        releaseByteBuffer(diagnostics);
    }
};

// Generating, parsing and repairing happen in the ParsedPage constructor, ahead of the state loop,
// and so stay out of the measured time.
void printPage(benchmark::State& state, void (*setOptions)(Document&)) {
    ParsedPage page(static_cast<std::size_t>(state.range(0)), setOptions);
    Document& doc = *page.doc;
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) {
        state.SkipWithError("cannot open the null device");
        return;
    }
    OutputStream* output = newFileOutputStream(sink, CharEncoding::Ascii, NewlineCrlf);
    for (auto _ : state) {
        // The document only borrows the stream. The pointer is taken back after each pass, so the
        // document holds no print stream when output is released.
        doc.printOutput = output;
        printTree(doc, ModeNormal, 0, &doc.root);
        flushLine(doc, 0);
        doc.printOutput = nullptr;
    }
    releaseOutputStream(output);  // closes the null device
    // The rate counts bytes of HTML read, not bytes printed, so runs whose options lengthen the
    // output can still be compared on the same page.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.inputBytes));
}

void BM_PrintTreeDefaults(benchmark::State& state) {
    printPage(state, [](Document&) {});
}
// The two sizes, 1048576 and 8388608 bytes, show whether the time grows in step with the document.
BENCHMARK(BM_PrintTreeDefaults)->Arg(1 << 20)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

void BM_PrintTreeIndented(benchmark::State& state) {
    printPage(state, [](Document& doc) { setOptionByName(doc, "indent", "yes"); });
}
BENCHMARK(BM_PrintTreeIndented)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_PrintTreeXhtml(benchmark::State& state) {
    printPage(state, [](Document& doc) { setOptionByName(doc, "output-xhtml", "yes"); });
}
BENCHMARK(BM_PrintTreeXhtml)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
