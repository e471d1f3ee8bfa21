// Feeds arbitrary bytes to the option readers: the first byte chooses between a
// configuration file (the rest is its text) and a list of option values (the rest is
// pairs of an option byte and a value running to the next NUL or line feed). A small page
// that exercises tabs, nesting, wrapping and the printers then goes through the whole
// pipeline with the options read, so that a value that breaks a later stage is found too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/bytes.h"
#include "lib/io/input_stream.h"
#include "lib/io/output_stream.h"

namespace {

const char kPage[] =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n"
    "<html><head><title>t</title><style>p { color: red }</style></head>\n"
    "<body><p>one\ttwo\tthree <b>bold <i>both</b> italic</i>\n"
    "<div><div><table><tr><td>cell\t<font color=red>red<p>again</table></div></div>\n"
    "<pre>\tpre\tformatted\n\ttext</pre><ul><li>item<li>item <a href=\"x y\">link</a></ul>\n"
    "<foo>unknown</foo><o:p>word</o:p><center>c</center><script>if (a < b) x();</script>\n"
    "<!-- comment -- here --><?php echo 1; ?><p>&nbsp;&eacute;&#x2014; long words long words\n";

// A file the configuration reader can open by name, rewritten for every input.
class ConfigFile {
  public:
    ConfigFile() : fd_(memfd_create("vorl-config", 0)) {
        if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    const char* write(const std::uint8_t* data, std::size_t size) {
        if (fd_ < 0 || ftruncate(fd_, 0) != 0) return nullptr;
        std::size_t done = 0;
        while (done < size) {
            ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return nullptr;
            done += static_cast<std::size_t>(n);
        }
        return path_.c_str();
    }

  private:
    int fd_;
    std::string path_;
};

void readOptionValues(vorl::Document& doc, const std::uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        const auto id = static_cast<vorl::OptionId>(data[at++] % vorl::kOptionCount);
        const std::size_t start = at;
        while (at < size && data[at] != 0 && data[at] != '\n') ++at;
        const std::string value(reinterpret_cast<const char*>(data + start), at - start);
        ++at;
        // Files named by the options would be opened and written: the fuzzer writes none.
        if (id == vorl::OptionId::ErrorFile || id == vorl::OptionId::OutputFile ||
            id == vorl::OptionId::WriteBack)
            continue;
        vorl::setOptionFromText(doc, id, value.c_str());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static std::FILE* sink = std::fopen("/dev/null", "wb");
    static ConfigFile config;
    vorl::Document* doc = vorl::createDocument();
    doc->diagnosticOutput = vorl::newFileOutputStream(sink, vorl::CharEncoding::Utf8, 0);
    doc->diagnosticOutput->keepFileOpen = true;

    if (data[0] & 1) {
        if (const char* path = config.write(data + 1, size - 1)) vorl::loadConfigFile(*doc, path);
    } else {
        readOptionValues(*doc, data + 1, size - 1);
    }
    vorl::storeOptionText(*doc, vorl::OptionId::ErrorFile, nullptr);
    vorl::storeOptionText(*doc, vorl::OptionId::OutputFile, nullptr);
    vorl::storeOptionInt(*doc, vorl::OptionId::WriteBack, 0);

    // Twice, as the driver runs two documents: the second starts from what the first left.
    for (int round = 0; round < 2; ++round) {
        vorl::ByteBuffer bytes;
        vorl::initByteBufferOver(bytes, reinterpret_cast<const std::uint8_t*>(kPage), sizeof kPage - 1);
        vorl::InputStream* input = vorl::newBufferInputStream(
            *doc, bytes,
            static_cast<vorl::CharEncoding>(vorl::optionInt(*doc, vorl::OptionId::InputEncoding)));
        int status = vorl::parseInputStream(*doc, *input);
        vorl::releaseInputStreamAndSource(input, false);
        if (status >= 0) status = vorl::repairTree(*doc);
        if (status >= 0) status = vorl::diagnoseDocument(*doc);
        if (status >= 0) {
            vorl::OutputStream* output = vorl::newFileOutputStream(
                sink, static_cast<vorl::CharEncoding>(vorl::optionInt(*doc, vorl::OptionId::OutputEncoding)),
                0);
            output->keepFileOpen = true;
            vorl::writeOutputStream(*doc, *output);
            vorl::releaseOutputStream(output);
        }
        if (doc->optionSnapshotPending) vorl::restoreOptionValues(*doc);
    }
    vorl::releaseDocument(doc);
    return 0;
}
