#include "lan/lan_config.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vyn {
namespace {

constexpr const char* kTokenA = "0123456789abcdef0123456789abcdef";
constexpr const char* kTokenB = "fedcba9876543210fedcba9876543210";

TEST(LanConfigDecode, AppliesWhatItCanAndIgnoresTheRest) {
    struct Case {
        const char* json;
        bool enabled;
        const char* token;
    };
    // Each case starts from {enabled false, token A}.
    const Case cases[] = {
        {R"({"enabled":true,"token":"fedcba9876543210fedcba9876543210"})", true, kTokenB},
        {R"({"ENABLED":true,"Token":"fedcba9876543210fedcba9876543210"})", true, kTokenB},
        {R"({"enabled":true,"port":5,"other":{"token":"x"}})", true, kTokenA},
        {R"({"enabled":"true","token":5})", false, kTokenA}, // wrong types skipped
        {R"({"enabled":1,"token":"fedcba9876543210fedcba9876543210"})", false, kTokenB},
        {R"({"enabled":null,"token":null})", false, kTokenA},
        {R"({"enabled":true,"enabled":false})", false, kTokenA},             // the later one wins
        {R"({"token":"FEDCBA9876543210FEDCBA9876543210"})", false, kTokenA}, // not a token
        {R"({"token":"short"})", false, kTokenA},
        {"{\"enabled\":true,\"note\":\"\xff\"}", true, kTokenA}, // odd text elsewhere
        {R"({"enabled":true,"token":"fedcba9876543210fedcba9876543210")", false, kTokenA},
        {R"({"enabled":true} x)", false, kTokenA},
        {"", false, kTokenA},
        {"[true]", false, kTokenA},
        {"true", false, kTokenA},
        {"null", false, kTokenA},
    };
    for (const auto& c : cases) {
        LanConfig config{false, kTokenA};
        decodeLanConfig(c.json, config);
        EXPECT_EQ(config.enabled, c.enabled) << c.json;
        EXPECT_EQ(config.token, c.token) << c.json;
    }
}

TEST(LanConfigEncode, CompactEnabledThenTokenWithoutNewline) {
    EXPECT_EQ(encodeLanConfig({true, kTokenA}),
              R"({"enabled":true,"token":"0123456789abcdef0123456789abcdef"})");
    EXPECT_EQ(encodeLanConfig({false, ""}), R"({"enabled":false,"token":""})");
}

class LanConfigFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = temp_.path().string();
        path_ = folder_ + "/retea.json";
    }

    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static mode_t modeOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder_),
                                                      std::filesystem::directory_iterator{}));
    }

    test::TempDir temp_;
    std::string folder_;
    std::string path_;
};

TEST_F(LanConfigFile, NewFileIsOwnerOnlyWhateverTheUmask) {
    const mode_t previous = ::umask(0);
    const bool written = writeLanConfigFile(path_, {true, kTokenA}).has_value();
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(modeOf(path_), 0600u);
    EXPECT_EQ(contents(path_), R"({"enabled":true,"token":"0123456789abcdef0123456789abcdef"})");
    EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
}

TEST_F(LanConfigFile, ExistingFileIsReplacedWholeAndKeepsItsMode) {
    {
        std::ofstream old(path_);
        old << R"({"enabled":false,"token":"fedcba9876543210fedcba9876543210","note":"a long member that is longer than the new text"})";
    }
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    ASSERT_TRUE(writeLanConfigFile(path_, {false, kTokenA}));
    EXPECT_EQ(modeOf(path_), 0640u);
    EXPECT_EQ(contents(path_), R"({"enabled":false,"token":"0123456789abcdef0123456789abcdef"})");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(LanConfigFile, FailedWriteReportsAndLeavesNothing) {
    EXPECT_FALSE(writeLanConfigFile(folder_ + "/missing/retea.json", {true, kTokenA}));
    EXPECT_EQ(entries(), 0u);
}

TEST_F(LanConfigFile, ReadsBackWhatItWroteAndMissingFileChangesNothing) {
    LanConfig config{false, kTokenB};
    readLanConfigFile(path_, config);
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.token, kTokenB);

    ASSERT_TRUE(writeLanConfigFile(path_, {true, kTokenA}));
    readLanConfigFile(path_, config);
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(config.token, kTokenA);
}

} // namespace
} // namespace vyn
