// A document whose diagnostics are captured (line ends LF), so option tests can read back
// every Config report they cause.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/dict/tags.h"
#include "lib/document/document.h"
#include "lib/document/options.h"
#include "tests/support/diagnostics.h"

namespace vorl {

class OptionFixture : public testing_support::DiagnosticsTest {
  protected:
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
};

}  // namespace vorl
