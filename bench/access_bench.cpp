// Cost of the accessibility checks: a whole run (parse, repair, diagnostics, save) over a
// generated page of a few megabytes with many of the elements the checks look at (images,
// links, image maps, objects, scripts, forms, tables, headings, lists, frames of text),
// without the checks and with them at every level. Diagnostics and markup go to the null
// device, so the Access lines are formatted and written as in a real run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/document/deep_stack.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"

namespace {

using namespace vorl;

// Appends one pseudo-random fragment after another until the page holds at least targetBytes, so
// the result overshoots by at most the last fragment plus the closing tags. Some fragments leave
// out attributes or end tags, which gives both the checks and the repair stage work to do.
std::string makePage(std::size_t targetBytes) {
    // clang-format off
    static const char* const kWords[] = {
        "the",    "quick", "brown",  "fox",      "jumps",  "over",   "lazy",   "dog",
        "image",  "link",  "table",  "list",     "report", "annual", "news",   "contact",
        "search", "map",   "photo",  "document", "team",   "spring", "sale",   "archive",
    };
    // clang-format on
    constexpr unsigned kWordCount = sizeof kWords / sizeof kWords[0];
    // A fixed start value in a local variable makes each call with the same size return the same
    // page, so the runs at different levels measure equal input.
    unsigned seed = 7;
    // Unsigned arithmetic wraps modulo 2^32, and the low bits of such a generator repeat quickly,
    // so 15 higher bits are returned, a value from 0 to 32767. From seed 7 the first step gives
    // 3429651764, the first draw is 19564, and 19564 % 12 = 4 makes the first fragment a script.
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // Spaces go only between words, so the text can stand inside a quoted attribute value or an
    // element without stray blanks at its ends.
    auto words = [&](unsigned count) {
        std::string text;
        for (unsigned i = 0; i < count; ++i) {
            if (i > 0) text += ' ';
            text += kWords[next() % kWordCount];
        }
        return text;
    };
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n"
        "<title>A page to check</title>\n</head>\n<body>\n";
    // The counter goes into ids, names and URLs, which keeps them distinct from one fragment to
    // the next. The size is tested only between fragments, so none is cut off.
    for (unsigned n = 0; page.size() < targetBytes; ++n) {
        const std::string id = std::to_string(n);
        switch (next() % 12) {
            case 0:
                // An odd draw adds alternate text; an even one leaves the image without any.
                page += "<p>" + words(12) + " <img src=\"i" + id + ".gif\"" +
                        (next() % 2 ? " alt=\"" + words(3) + "\"" : "") +
                        " width=" + std::to_string(next() % 300) + " height=" + std::to_string(next() % 100) +
                        "> " + words(4) + "</p>\n";
                break;
            case 1:
                page += "<p><a href=\"p" + id + ".html\"" + (next() % 4 == 0 ? " target=_blank" : "") + ">" +
                        words(1 + next() % 14) + "</a> " + words(8) + " <a href=\"s" + id + ".wav\">" +
                        words(2) + "</a></p>\n";
                break;
            case 2:
                // The first area has alternate text and the second has none, so each map shows
                // both forms.
                page += "<map name=m" + id + "><area href=\"p" + id + ".html\" alt=\"" + words(2) +
                        "\"><area href=\"q" + id + ".html\"></map>\n";
                break;
            case 3:
                page += "<object data=\"o" + id + ".mpg\">" + (next() % 2 ? words(3) : "") +
                        "</object> <embed src=\"e" + id + ".swf\">\n";
                break;
            case 4:
                page += "<script type=\"text/javascript\">f(" + id + ")</script>\n" +
                        std::string(next() % 2 ? "<noscript><p>" + words(3) + "</p></noscript>\n" : "");
                break;
            case 5:
                // The label's for value equals the id of the text input. The image button beside
                // it has neither a label nor alternate text.
                page += "<form action=\"f" + id + "\"><p><label for=\"q" + id + "\">" + words(2) +
                        "</label><input id=\"q" + id +
                        "\" name=q><input type=image src=\"go.png\"></p></form>\n";
                break;
            case 6:
                page +=
                    "<table summary=\"" + words(4) + "\">\n<tr><th>" + words(2) + "<th>" + words(2) + "\n";
                // The row count is drawn once, in the initialiser, and lies between 2 and 6. Rows
                // and cells have no end tags, so the parser has to close them itself.
                for (unsigned r = 2 + next() % 5; r > 0; --r)
                    page += "<tr><td>" + words(2) + "<td>" + words(3) + "\n";
                page += "</table>\n";
                break;
            case 7: page += "<h" + std::to_string(1 + next() % 4) + ">" + words(5) + "</h1>\n"; break;
            case 8:
                page += "<ul>\n";
                for (unsigned i = 2 + next() % 5; i > 0; --i) page += "<li>" + words(9) + "\n";
                page += "</ul>\n";
                break;
            case 9:
                page += "<p><font color=red>" + words(10) + "</font> <b>" + words(3) + "</b></p>\n";
                break;
            case 10:
                page += "<p onclick=\"g(" + id + ")\" style=\"color: blue\">" + words(15) + "</p>\n";
                break;
            default: page += "<pre>\n" + words(6) + "\n" + words(6) + "\n</pre>\n"; break;
        }
    }
    return page + "</body>\n</html>\n";
}

// Argument 0 is the accessibility level and argument 1 the page size in bytes. The page is built
// before the timed loop, while creating and releasing the document is part of each measured
// iteration.
void runPipeline(benchmark::State& state) {
    const std::string page = makePage(static_cast<std::size_t>(state.range(1)));
    // This one file serves the diagnostics and the markup of all iterations, and it is closed only
    // after the loop.
    std::FILE* sink = std::fopen("/dev/null", "wb");
    if (sink == nullptr) {
        state.SkipWithError("cannot open the null device");
        return;
    }
    for (auto _ : state) {
        runWithDeepStack([&] {
            Document* doc = createDocument();
            // The document comes with a diagnostic stream of its own, which has to be released
            // before its pointer is overwritten.
            releaseOutputStream(doc->diagnosticOutput);
            doc->diagnosticOutput = newFileOutputStream(sink, CharEncoding::Ascii, NewlineCrlf);
            // Without this, releasing the stream would close the file that the markup stream and
            // the later iterations still write to.
            doc->diagnosticOutput->keepFileOpen = true;
            storeOptionInt(*doc, OptionId::AccessibilityCheck, static_cast<std::uint64_t>(state.range(0)));
            storeOptionInt(*doc, OptionId::ForceOutput, 1);
            ByteBuffer input;
            // The buffer is laid over the page's own bytes, so the page must stay alive and
            // unchanged while it is parsed. The length has to fit in 32 bits; the registered 4 MiB
            // does.
            initByteBufferOver(input, page.data(), static_cast<std::uint32_t>(page.size()));
            InputStream* stream = newBufferInputStream(*doc, input, CharEncoding::Ascii);
            parseInputStream(*doc, *stream);
            releaseInputStream(stream);
            clearByteBuffer(input);
            // The stages run in the order of a real run, on the tree the parse left in the
            // document. Their results are ignored, so the save takes place whatever the earlier
            // stages report.
            repairTree(*doc);
            diagnoseDocument(*doc);
            OutputStream* output = newFileOutputStream(sink, CharEncoding::Ascii, NewlineCrlf);
            output->keepFileOpen = true;
            writeOutputStream(*doc, *output);
            releaseOutputStream(output);
            releaseDocument(doc);
        });
    }
    std::fclose(sink);
    // The rate counts bytes of the input page, not of the output, so the extra diagnostics of a
    // higher level don't inflate it.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(page.size()));
}

// Level 0 is the run without the checks; the others are to be compared with it.
BENCHMARK(runPipeline)
    ->ArgNames({"access", "bytes"})
    ->Args({0, 4 << 20})
    ->Args({1, 4 << 20})
    ->Args({2, 4 << 20})
    ->Args({3, 4 << 20})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
