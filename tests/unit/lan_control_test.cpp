#include "base/html_safe_json.hpp"
#include "lan/lan_control.hpp"
#include "lan/lan_listener.hpp"
#include "lan/lan_port.hpp"
#include "lan/lan_status.hpp"
#include "lan/machine_name.hpp"
#include "lan/program_output.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace vyn {
namespace {

TEST(ControlRequest, AppliesMembersOfTheFirstCompleteObject) {
    struct Case {
        std::string body;
        std::optional<bool> enabled;
        bool regenerate;
    };
    const Case cases[] = {
        {R"({"enabled":true})", true, false},
        {R"({"enabled":false,"regenerate":true})", false, true},
        {R"( {"Enabled":true,"REGENERATE":true} )", true, true},
        {R"({"enabled":null,"regenerate":false})", std::nullopt, false},
        {R"({"enabled":"yes","regenerate":1})", std::nullopt, false}, // wrong types skipped
        {R"({"enabled":"yes","regenerate":true})", std::nullopt, true},
        {R"({"enabled":true,"enabled":null})", std::nullopt, false},
        {R"({"enabled":true,"x":[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]})",
         true, false},
        {R"({"enabled":true} trailing text is never read)", true, false},
        {R"({"enabled":true,})", std::nullopt, false},                 // malformed: nothing applied
        {R"({"enabled":true,"regenerate":true)", std::nullopt, false}, // did not end
        {"", std::nullopt, false},
        {"not json", std::nullopt, false},
        {"[true]", std::nullopt, false},
        {"true", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const auto change = decodeControlRequest(c.body);
        EXPECT_EQ(change.enabled, c.enabled) << c.body;
        EXPECT_EQ(change.regenerate, c.regenerate) << c.body;
    }
}

TEST(LanStatus, FiveMembersInOrderWithNullWithoutLinks) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(
        base::htmlSafeJson(statusObject({false, "", "Ana's <Mac>", 0, token, {"192.168.1.20"}})),
        R"({"enabled":false,"error":"","machine":"Ana's \u003cMac\u003e","port":0,"urls":null})");
    EXPECT_EQ(base::htmlSafeJson(statusObject({true, "", "m", 47901, token, {}})),
              R"({"enabled":true,"error":"","machine":"m","port":47901,"urls":null})");
    EXPECT_EQ(base::htmlSafeJson(
                  statusObject({true, "", "m", 47901, token, {"192.168.1.20", "10.0.0.5"}})),
              R"({"enabled":true,"error":"","machine":"m","port":47901,"urls":[)"
              R"("http://192.168.1.20:47901/pair?t=0123456789abcdef0123456789abcdef",)"
              R"("http://10.0.0.5:47901/pair?t=0123456789abcdef0123456789abcdef"]})");
}

TEST(LanPort, ReadsADecimalIntegerFromTheStart) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {nullptr, 47901}, {"", 47901},
        {"abc", 47901},   {"  \t8123", 8123},
        {"8123x", 8123},  {"+8123", 8123},
        {"-5", -5},       {"70000", 70000},
        {"0", 0},         {"010", 10},
        {"0x10", 0},      {"+-5", 47901},
        {"- 5", 47901},   {"99999999999999999999", 47901},
    };
    for (const auto& [value, port] : cases)
        EXPECT_EQ(lanPortFrom(value), port) << (value ? value : "(unset)");
}

TEST(LanListener, PortsOutsideTheRangeFailInsteadOfWrapping) {
    asio::io_context io;
    for (std::int64_t port : {std::int64_t{-1}, std::int64_t{65536}, std::int64_t{65536 + 8123}})
        EXPECT_FALSE(listenOnAllInterfaces(io, port).has_value()) << port;
    auto picked = listenOnAllInterfaces(io, 0);
    ASSERT_TRUE(picked.has_value());
    EXPECT_NE(picked->local_endpoint().port(), 0);
    EXPECT_TRUE(picked->local_endpoint().address().is_unspecified());
    // The same port again is refused while the first listener holds it.
    EXPECT_FALSE(listenOnAllInterfaces(io, picked->local_endpoint().port()).has_value());
}

TEST(MachineName, TrimmedComputerNameElseHostName) {
    EXPECT_EQ(chooseMachineName(std::string(" Ana's MacBook \n"), "host"), "Ana's MacBook");
    EXPECT_EQ(chooseMachineName(std::string(" \n"), "host"), "host");
    EXPECT_EQ(chooseMachineName(std::nullopt, "host"), "host");
    EXPECT_EQ(chooseMachineName(std::nullopt, ""), "");
    EXPECT_FALSE(machineName().empty());
}

TEST(ProgramOutput, CapturesStandardOutputOfASuccessfulRun) {
    EXPECT_EQ(programOutput({"/bin/echo", "Ana's", "Mac"}), "Ana's Mac\n");
    EXPECT_EQ(programOutput({"/bin/false"}), std::nullopt);
    EXPECT_EQ(programOutput({"/nonexistent/scutil", "--get", "ComputerName"}), std::nullopt);
    const auto big = programOutput({"/bin/sh", "-c", "head -c 200000 /dev/zero"});
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->size(), 64u * 1024);
}

TEST(ProgramOutput, ChildInheritsNoOtherDescriptor) {
    // A descriptor left inheritable, as a library might leave one, at a number the shell
    // would not pick for itself.
    const int inheritable = ::fcntl(STDERR_FILENO, F_DUPFD, 57);
    ASSERT_GE(inheritable, 0);
    const std::string probe = "if [ -e /dev/fd/" + std::to_string(inheritable) +
                              " ]; then echo open; else echo closed; fi";
    EXPECT_EQ(programOutput({"/bin/sh", "-c", probe}), "closed\n");
    ::close(inheritable);
}

} // namespace
} // namespace vyn
