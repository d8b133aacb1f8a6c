#include "core/journal.hpp"

#include "core_test_env.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

namespace {

using vyn::test::TempDir;
using vyn::testing::readFile;
using vyn::testing::writeFile;

TEST(Journal, LineIsLocalTimeVersionAndMessageUnchanged) {
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 2;
    EXPECT_EQ(vyn::formatJournalLine(t, "server oprit"),
              "2025-03-07 09:05:02 [1.1] server oprit\n");
    EXPECT_EQ(vyn::formatJournalLine(t, "two\nlines %s"),
              "2025-03-07 09:05:02 [1.1] two\nlines %s\n");
}

class JournalRotation : public ::testing::Test {
  protected:
    TempDir dir;
    std::string journal = dir / "jurnal.txt";
    std::string previous = dir / "jurnal.txt.vechi";
};

TEST_F(JournalRotation, ExactlyAtTheLimitIsNotRotated) {
    writeFile(journal, std::string(vyn::kJournalRotateBytes, 'a'));
    vyn::appendJournal(journal, "next\n");
    EXPECT_EQ(readFile(journal), std::string(vyn::kJournalRotateBytes, 'a') + "next\n");
    EXPECT_FALSE(std::filesystem::exists(previous));
}

TEST_F(JournalRotation, OneByteOverBecomesThePreviousGenerationReplacingTheOldOne) {
    const std::string full(vyn::kJournalRotateBytes + 1, 'b');
    writeFile(journal, full);
    writeFile(previous, "older generation\n");
    vyn::appendJournal(journal, "next\n");
    EXPECT_EQ(readFile(journal), "next\n");
    EXPECT_EQ(readFile(previous), full);
}

TEST_F(JournalRotation, MissingJournalIsCreatedForTheOwnerOnly) {
    const mode_t oldMask = ::umask(022);
    vyn::appendJournal(journal, "first\n");
    vyn::appendJournal(journal, "second\n");
    ::umask(oldMask);
    EXPECT_EQ(readFile(journal), "first\nsecond\n");
    EXPECT_EQ(std::filesystem::status(journal).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0600));
}

TEST_F(JournalRotation, ExistingJournalKeepsItsMode) {
    writeFile(journal, "before\n");
    std::filesystem::permissions(journal, std::filesystem::perms(0640));
    vyn::appendJournal(journal, "after\n");
    EXPECT_EQ(std::filesystem::status(journal).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
}

TEST_F(JournalRotation, UnopenableJournalDropsTheLineSilently) {
    vyn::appendJournal(dir / "missing-folder/jurnal.txt", "lost\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));
}

TEST(Journal, LogLineAppendsToTheUserFolderJournal) {
    TempDir dir;
    const vyn::testing::ScopedEnv userDir("VYN_USERDIR", dir / "user");
    vyn::logLine("server oprit");
    const std::string text = readFile(dir / "user/jurnal.txt");
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[1\.1\] server oprit\n)")))
        << text;
}

} // namespace
