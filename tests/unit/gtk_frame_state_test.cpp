// Where the first window's frame is kept between launches, and what counts as a kept frame.
#include "shell/gtk/mapping/frame_state_file.hpp"

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace vyn::shell;
using namespace vyn::shell::gtk;

TEST(GtkFrameState, PathFollowsTheStateFolderConvention) {
    struct Case {
        const char* name;
        const char* xdgStateHome;
        const char* home;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {"VYNInvoiceMain", "/s", "/h", "/s/vyn-invoice/VYNInvoiceMain.json"},
        {"VYNInvoiceMain", nullptr, "/h", "/h/.local/state/vyn-invoice/VYNInvoiceMain.json"},
        // A relative XDG folder is invalid and ignored, as the convention says.
        {"VYNInvoiceMain", "rel", "/h", "/h/.local/state/vyn-invoice/VYNInvoiceMain.json"},
        {"VYNInvoiceMain", "", nullptr, std::nullopt},
        {"", "/s", "/h", std::nullopt},
        {"..", "/s", "/h", std::nullopt},
        {"a/b", "/s", "/h", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto path = frameStatePath(c.name, c.xdgStateHome, c.home);
        if (c.path)
            EXPECT_EQ(path, std::filesystem::path(*c.path)) << c.name;
        else
            EXPECT_FALSE(path) << c.name << " " << path->string();
    }
}

TEST(GtkFrameState, OnlyAWholeFrameWithASizeIsRead) {
    const Rect frame{{-30, 45}, {1440, 945}};
    EXPECT_EQ(parseFrameState(frameStateText(frame)), frame);
    for (const char* text :
         {"", "[]", "{\"x\":1,\"y\":2,\"width\":3}", "{\"x\":1,\"y\":2,\"width\":0,\"height\":4}",
          "{\"x\":\"1\",\"y\":2,\"width\":3,\"height\":4}", "{\"x\":1,"})
        EXPECT_FALSE(parseFrameState(text)) << text;
}

TEST(GtkFrameState, WrittenFrameIsReadBackAndReplacedWhole) {
    vyn::test::TempDir dir;
    const auto file = dir.path() / "state" / "vyn-invoice" / "VYNInvoiceMain.json";
    EXPECT_FALSE(readFrameState(file));
    writeFrameState(file, Rect{{1, 2}, {1000, 700}});
    writeFrameState(file, Rect{{100, 60}, {1440, 945}});
    EXPECT_EQ(readFrameState(file), (Rect{{100, 60}, {1440, 945}}));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(file.parent_path()))
        ++entries;
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
}

} // namespace
