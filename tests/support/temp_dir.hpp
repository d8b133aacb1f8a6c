#pragma once
// A fresh folder under the system's temporary folder, removed with everything in
// it when the object goes.
#include <filesystem>
#include <string>

namespace vyn::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

} // namespace vyn::test
