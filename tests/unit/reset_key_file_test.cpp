#include "reset/installation_key.hpp"
#include "reset/key_matches.hpp"
#include "reset/key_verifier.hpp"
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace vyn {
namespace {

namespace fs = std::filesystem;

class KeyFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = temp_.path();
        path_ = (dir_ / kInstallationKeyFile).string();
    }

    void write(std::string_view content) const { std::ofstream(path_) << content; }
    std::string read() const {
        std::ostringstream out;
        out << std::ifstream(path_).rdbuf();
        return out.str();
    }
    // A verifier cheap enough to check many times in a test.
    void writeQuickVerifier(std::string_view normalised) const {
        const auto verifier = makeKeyVerifier(normalised, 1000);
        ASSERT_TRUE(verifier);
        write(formatKeyVerifier(*verifier) + "\n");
    }

    test::TempDir temp_;
    fs::path dir_;
    std::string path_;
};

TEST_F(KeyFile, PlainKeyIsReplacedByItsVerifier) {
    write("abcd-1234-efgh\n");
    EXPECT_TRUE(keyMatchesFile(path_, "ABCD 1234 EFGH"));

    const std::string stored = read();
    EXPECT_TRUE(std::regex_match(
        stored, std::regex("pbkdf2-sha256\\$600000\\$[0-9a-f]{32}\\$[0-9a-f]{64}\n")))
        << stored;
    EXPECT_EQ(stored.find("ABCD"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1)
        << "no temporary file is left behind";

    // From now on the verifier decides.
    EXPECT_TRUE(keyMatchesFile(path_, "abcd1234efgh"));
    EXPECT_FALSE(keyMatchesFile(path_, "abcd1234efgi"));
    EXPECT_EQ(read(), stored);
}

TEST_F(KeyFile, EachMigrationDrawsAFreshSalt) {
    write("abcd-1234\n");
    EXPECT_FALSE(keyMatchesFile(path_, "wrong"));
    const std::string first = read();
    write("abcd-1234\n");
    EXPECT_FALSE(keyMatchesFile(path_, ""));
    const std::string second = read();
    ASSERT_TRUE(parseKeyVerifier(first.substr(0, first.size() - 1)));
    EXPECT_NE(first, second);
}

TEST_F(KeyFile, VerifierAcceptsOnlyTheSameNormalisedKey) {
    writeQuickVerifier("ABCD1234");
    EXPECT_TRUE(keyMatchesFile(path_, "abcd-1234"));
    EXPECT_TRUE(keyMatchesFile(path_, " A.B.C.D 1234 "));
    EXPECT_FALSE(keyMatchesFile(path_, "abcd-123"));
    EXPECT_FALSE(keyMatchesFile(path_, "abcd-12345"));
    EXPECT_FALSE(keyMatchesFile(path_, "----"));
    EXPECT_FALSE(keyMatchesFile(path_, ""));
}

TEST_F(KeyFile, NoUsableKeyRejectsEveryOffer) {
    const std::string good = [] {
        const auto v = makeKeyVerifier("ABCD", 1000);
        return formatKeyVerifier(*v);
    }();
    const std::string cases[] = {
        "",
        "\n\n",
        "  \t\n",
        "----\n",                                            // a plain key with nothing to compare
        "abcd\nefgh\n",                                      // more than one line
        "pbkdf2-sha256$1000$00$00",                          // short salt and hash
        good.substr(0, good.size() - 1),                     // hash cut short
        good + "0",                                          // hash too long
        "pbkdf2-sha256$0" + good.substr(good.find('$', 14)), // no iterations
        "pbkdf2-sha256$-5" + good.substr(good.find('$', 14)),
        "pbkdf2-sha256$99999999999" + good.substr(good.find('$', 14)),
        "pbkdf2-sha256$x" + good.substr(good.find('$', 14)),
        "pbkdf2-sha256$ 1000" + good.substr(good.find('$', 14)),
        [&] {
            std::string s = good;
            s.back() = 'A';
            return s;
        }(), // upper-case hex
    };
    for (const auto& content : cases) {
        write(content);
        EXPECT_FALSE(keyMatchesFile(path_, "ABCD")) << content;
        EXPECT_FALSE(keyMatchesFile(path_, content)) << content;
    }
    fs::remove(path_);
    EXPECT_FALSE(keyMatchesFile(path_, "ABCD"));
    EXPECT_FALSE(fs::exists(path_));
}

TEST(KeyVerifierText, RoundTripsAndIsStrict) {
    const auto made = makeKeyVerifier("ABCD", 1000);
    ASSERT_TRUE(made);
    const std::string text = formatKeyVerifier(*made);
    const auto parsed = parseKeyVerifier(text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->iterations, 1000);
    EXPECT_EQ(parsed->salt, made->salt);
    EXPECT_EQ(parsed->hash, made->hash);
    EXPECT_TRUE(verifierAccepts(*parsed, "ABCD"));
    EXPECT_FALSE(verifierAccepts(*parsed, "ABCE"));
    EXPECT_FALSE(parseKeyVerifier(text + "$"));
    EXPECT_FALSE(parseKeyVerifier("x" + text));
}

} // namespace
} // namespace vyn
