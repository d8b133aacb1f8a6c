#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace vyn::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vyn-test-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
        return;
    }
    path_ = buffer.data();
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace vyn::test
