// A document whose diagnostics go to a temporary file (line ends LF), so option tests can
// read back every Config report they cause.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "lib/io/output_stream.h"

namespace vorl {

class OptionFixture : public testing::Test {
protected:
    void SetUp() override {
        doc = createDocument();
        ASSERT_NE(doc, nullptr);
        diagnostics = std::tmpfile();
        ASSERT_NE(diagnostics, nullptr);
        doc->diagnosticOutput = newFileOutputStream(diagnostics, CharEncoding::Ascii, NewlineLf);
        doc->diagnosticOutput->keepFileOpen = true;
    }

    void TearDown() override {
        releaseDocument(doc);
        if (diagnostics != nullptr) std::fclose(diagnostics);
    }

    // Every byte of diagnostics written so far.
    std::string reports() {
        flushOutputStream(*doc->diagnosticOutput);
        std::fflush(diagnostics);
        std::string bytes;
        std::rewind(diagnostics);
        for (int c; (c = std::fgetc(diagnostics)) != EOF;) bytes.push_back(static_cast<char>(c));
        std::fseek(diagnostics, 0, SEEK_END);
        return bytes;
    }

    std::uint64_t value(OptionId id) const { return optionInt(*doc, id); }
    std::string text(OptionId id) const {
        const char* t = optionText(*doc, id);
        return t == nullptr ? std::string("(null)") : std::string(t);
    }

    // The declared tag of that name, when it counts as one of that kind.
    bool declaredAs(const char* name, UserTagKind kind) const {
        const TagDef* tag = lookupTag(doc->tagState, name);
        return tag != nullptr && isTagOfKind(*tag, kind);
    }
    bool known(const char* name) const { return lookupTag(doc->tagState, name) != nullptr; }

    static std::string malformed(const char* name) {
        return std::string("Config: missing or malformed argument for option: ") + name + "\n";
    }
    static std::string unknown(const std::string& name) { return "Config: unknown option: " + name + "\n"; }

    Document* doc = nullptr;
    std::FILE* diagnostics = nullptr;
};

// A readable test name from a case label.
inline std::string testName(const char* label) {
    std::string name;
    for (const char* p = label; *p != '\0'; ++p)
        name.push_back((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ? *p : '_');
    return name;
}

}  // namespace vorl
