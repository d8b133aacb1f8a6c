#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace vyn {
// Appends one line to jurnal.txt in the user folder; never reports a failure.
void logLine(std::string_view message);
// "YYYY-MM-DD HH:MM:SS [1.1] message\n" for the given local time.
std::string formatJournalLine(const std::tm& local, std::string_view message);
// Appends a formatted line to the journal at `path`, rotating it first when it has
// grown past the limit. Split out so rotation can be tested on any folder.
void appendJournal(const std::string& path, std::string_view line);
inline constexpr long long kJournalRotateBytes = 307200;
} // namespace vyn
