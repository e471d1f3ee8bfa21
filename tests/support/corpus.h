// The shared corpus of broken markup that the robustness tests run over (with the file
// helpers, which its users read it through).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/files.h"

namespace vorl::testing_support {

// Every file of the corpus, in name order; none when the corpus is not there.
inline std::vector<std::filesystem::path> corpusFiles() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path root = std::filesystem::path(VORL_SHARED_DIR) / "corpus" / "html5lib";
    for (const char* folder : {"tree", "encoding"}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(root / folder, error))
            if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace vorl::testing_support
