// Names for the instances of parameterised tests, made from the cases' own labels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorl::testing_support {

// A test name from a label: letters and digits stay, anything else becomes '_'.
inline std::string testNameOf(std::string_view label) {
    std::string name;
    name.reserve(label.size());
    for (char c : label)
        name.push_back((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '_');
    return name;
}

// Names each instance after its case's `label`.
struct ByLabel {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.label);
    }
};

// Names each instance after its case's `name`.
struct ByName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.name);
    }
};

}  // namespace vorl::testing_support
