#include "core/messages.hpp"

#include <gtest/gtest.h>

TEST(Messages, FillTheirPlaceholderAndKeepTheirLineBreaks) {
    EXPECT_EQ(vyn::message("no_start", "/u/VYN Invoice/server.log"),
              "VYN Invoice could not start its local server.\n\nDetails are in the log "
              "file:\n/u/VYN Invoice/server.log");
    EXPECT_EQ(vyn::message("no_python"), "The application files are incomplete (Python not "
                                         "found). Please reinstall VYN Invoice.");
    EXPECT_FALSE(vyn::message("reset_bad_key").empty());
    EXPECT_FALSE(vyn::message("reset_local_only").empty());
}
