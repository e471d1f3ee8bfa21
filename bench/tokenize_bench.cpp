// Tokenizing speed: a page of several megabytes of ordinary markup (headings, paragraphs
// with inline elements and references, lists, tables, forms, comments and scripts),
// generated here, is read token by token to the end, as the parser would pull it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"
#include "lib/scan/node.h"
#include "lib/scan/scanner.h"
#include "lib/scan/tokenizer.h"

namespace {

using namespace vorl;

// A deterministic page of about `targetBytes` bytes.
std::string makePage(std::size_t targetBytes) {
    // clang-format off
    static const char* const kWords[] = {
        "the", "markup", "of", "a", "page", "is", "read", "token", "by", "and", "every", "paragraph",
        "holds", "some", "text", "with", "links", "emphasis", "entities", "caf\xC3\xA9", "na\xC3\xAFve", "r\xC3\xA9sum\xC3\xA9",
    };
    // clang-format on
    constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
    // The head holds a style element, so raw text is met near the start of the page. The declared
    // charset matches the two-byte UTF-8 letters in kWords and the encoding the readers are given.
    std::string page =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<html>\n<head>\n<title>A generated page</title>\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
        "<style type=\"text/css\">\nbody { margin: 0 } p.note { color: #333 }\n</style>\n"
        "</head>\n<body>\n";
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    // Appends to the caller's string instead of returning one, so long paragraphs are built in
    // place. No space is written before the first word.
    auto sentence = [&](std::string& out, int words) {
        for (int i = 0; i < words; ++i) {
            // About one gap in nine is a line break with four spaces, which gives the tokenizer
            // runs of white space to deal with.
            if (i > 0) out += (next() % 9 == 0) ? "\n    " : " ";
            // One draw picks both the case and, in the default case, the word. With 23 cases and
            // 22 words the two remainders do not move together, so all words stay reachable. A
            // pick of 30 gives case 7, the default, and word 8, "by"; a pick of 24 gives case 1, a
            // link to page24.html.
            const unsigned pick = next();
            switch (pick % 23) {
                case 0:
                    out += "<b>";
                    out += kWords[next() % kWordCount];
                    out += "</b>";
                    break;
                case 1:
                    out += "<a href=\"/docs/page";
                    out += std::to_string(pick % 100);
                    out += ".html\" title='more'>";
                    out += kWords[next() % kWordCount];
                    out += "</a>";
                    break;
                case 2: out += "&amp;"; break;
                case 3: out += "&nbsp;&copy;"; break;
                case 4:
                    out += "<em class=note>";
                    out += kWords[next() % kWordCount];
                    out += "</em>";
                    break;
                case 5: out += "&#8212;"; break;
                default: out += kWords[pick % kWordCount]; break;
            }
        }
    };
    int section = 0;
    while (page.size() < targetBytes) {
        ++section;
        page += "<h2 id=\"s" + std::to_string(section) + "\">Section " + std::to_string(section) + "</h2>\n";
        page += "<!-- section " + std::to_string(section) + " starts here -->\n";
        for (int p = 0; p < 4; ++p) {
            page += "<p class=\"body\">";
            // A paragraph has 40 to 79 words, so text and inline elements make up the bulk of a
            // section.
            sentence(page, 40 + static_cast<int>(next() % 40));
            page += "</p>\n";
        }
        page += "<ul>\n";
        for (int i = 0; i < 5; ++i) {
            page += "  <li>";
            sentence(page, 6);
            page += "</li>\n";
        }
        page += "</ul>\n<table border=\"1\" cellpadding=\"2\">\n";
        for (int r = 0; r < 3; ++r) {
            page += "<tr>";
            for (int d = 0; d < 4; ++d) {
                page += "<td align=right>";
                page += std::to_string(next());
                page += "</td>";
            }
            page += "</tr>\n";
        }
        page +=
            "</table>\n<form action=\"/search\" method=\"get\"><input type=\"text\" name=\"q\" size=\"20\">"
            "<input type=\"submit\" value=\"Go\"><br>\n</form>\n";
        // Sections 8, 16, 24 and so on carry a script. Its "a < b" is a less-than sign that must
        // be read as raw text, not as the start of a tag.
        if (section % 8 == 0)
            page +=
                "<script type=\"text/javascript\">\nfunction f(a, b) { return a < b ? a : b; }\n</script>\n";
        page += "<pre>  indented\n    code  </pre>\n";
    }
    page += "</body>\n</html>\n";
    return page;
}

const std::string& page() {
    // Built on the first call and kept until the program ends, so both benchmarks read the same 8
    // MiB and their rates can be compared.
    static const std::string text = makePage(8u << 20);
    return text;
}

// Reads the whole page to the end; returns the number of tokens.
std::size_t tokenizePage(Document& doc, const std::string& text) {
    ByteBuffer bytes;
    initByteBufferOver(bytes, text.data(), static_cast<std::uint32_t>(text.size()));
    InputStream* input = newBufferInputStream(doc, bytes, CharEncoding::Utf8);
    // newScanner and getToken receive only the document, so the input has to be attached to it
    // before either is called.
    doc.parseInput = input;
    Scanner* scanner = newScanner(doc);
    std::size_t count = 0;
    TokenMode mode = TokenMode::TrimLeading;
    // The mode passed in was chosen from the token before, so a start tag decides how the text
    // after it is read. A null token ends the page.
    for (Node* token; (token = getToken(doc, mode)) != nullptr;) {
        ++count;
        // The null test comes before the std::string is built, which may not be done from a null
        // pointer.
        if (token->kind == NodeKind::StartTag && token->elementName != nullptr) {
            const std::string name = token->elementName;
            if (name == "script" || name == "style") {
                // The content of script and style is read at once, while the start tag is still
                // alive, because the scanner refers to it through rawTextElement. That pointer is
                // cleared again before the tag is freed below.
                scanner->rawTextElement = token;
                Node* content = getToken(doc, TokenMode::RawText);
                scanner->rawTextElement = nullptr;
                if (content != nullptr) freeNode(doc, content);
                ++count;
            } else if (name == "pre") {
                mode = TokenMode::Preformatted;
            } else if (name == "p" || name == "li" || name == "td") {
                mode = TokenMode::Collapse;
            }
        } else if (token->kind == NodeKind::EndTag) {
            // Any end tag resets the mode, an inline one too: in a paragraph, text after "</b>" is
            // read with TrimLeading, not Collapse.
            mode = TokenMode::TrimLeading;
        }
        // No tree is built: a token is freed as soon as it has been looked at, so memory does not
        // grow with the page.
        freeNode(doc, token);
    }
    // The loop has already freed the tokens, so the scanner's own pointer is cleared before the
    // release and cannot lead to a freed node.
    scanner->token = nullptr;
    releaseScanner(doc);
    // The same document serves the next pass, so it must not keep a pointer to the input released
    // below.
    doc.parseInput = nullptr;
    releaseInputStreamAndSource(input, false);
    return count;
}

void BM_TokenizePage(benchmark::State& state) {
    // Fetching the text here generates the page before the state loop, outside the measured time.
    const std::string& text = page();
    Document* doc = createDocument();
    std::FILE* sink = std::fopen("/dev/null", "wb");
    doc->diagnosticOutput = newFileOutputStream(sink, CharEncoding::Utf8, NewlineLf);
    std::size_t tokens = 0;
    for (auto _ : state) {
        tokens = tokenizePage(*doc, text);
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // The library multiplies this value by the iteration count and divides by the elapsed time.
    // Megabytes are decimal here, so 8388608 bytes would count as about 8.39.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    // The count of the last pass stands for them all, since the same bytes are read each time. A
    // change in it between builds means the tokenizer splits the page differently, so the timings
    // no longer compare like with like.
    state.counters["tokens"] = static_cast<double>(tokens);
    state.counters["page_MB"] = static_cast<double>(text.size()) / 1e6;
    releaseOutputStream(doc->diagnosticOutput);
    doc->diagnosticOutput = nullptr;
    releaseDocument(doc);
}
BENCHMARK(BM_TokenizePage)->Unit(benchmark::kMillisecond);

// The floor under the tokenizer: decoding the same bytes with nothing done to them.
void BM_DecodePage(benchmark::State& state) {
    const std::string& text = page();
    Document* doc = createDocument();
    for (auto _ : state) {
        ByteBuffer bytes;
        initByteBufferOver(bytes, text.data(), static_cast<std::uint32_t>(text.size()));
        // Reading uses the stream up, so a new one is made for each pass. Its setup is timed here
        // just as it is in tokenizePage.
        InputStream* input = newBufferInputStream(*doc, bytes, CharEncoding::Utf8);
        std::uint64_t sum = 0;
        // The sum makes use of the decoded characters, and DoNotOptimize keeps the sum, so the
        // compiler cannot drop the loop.
        for (Char c; (c = readChar(*input)) != EndOfInput;) sum += c;
        benchmark::DoNotOptimize(sum);
        releaseInputStreamAndSource(input, false);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(text.size()) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    releaseDocument(doc);
}
BENCHMARK(BM_DecodePage)->Unit(benchmark::kMillisecond);

}  // namespace
