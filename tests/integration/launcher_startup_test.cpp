// The launcher as the user starts it: what it prints and journals, how it starts
// the back-end, and each way a start can end early.
#include "support/running_launcher.hpp"
#include "support/text_files.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <regex>
#include <thread>

namespace vyn::test {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

#if defined(__linux__) && defined(__x86_64__)
// The words appear in the journal's start line. No other platform is given a value here, so
// building these tests for one means adding its branch first.
constexpr const char* kPlatformWords = "linux/amd64";
#elif defined(__APPLE__) && defined(__x86_64__)
constexpr const char* kPlatformWords = "darwin/amd64";
#endif

// The same text is expected on standard error and in the journal, and also when it is run.py that
// is missing rather than Python.
const std::string kNoPython =
    "The application files are incomplete (Python not found). Please reinstall VYN Invoice.";

// The messages of the journal's lines, after checking each line's date, time and version.
std::vector<std::string> journalMessages(const fs::path& journal) {
    // Group 1 is the date and time, group 2 the message. regex_match must cover the whole line, so
    // text in front of the date fails as well.
    static const std::regex line(R"((\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}) \[1\.1\] (.*))");
    std::vector<std::string> messages;
    for (const auto& text : linesOf(readFile(journal))) {
        std::smatch match;
        EXPECT_TRUE(std::regex_match(text, match, line)) << text;
        // A line that does not match leaves no groups, so its full text is kept and shows up in
        // the caller's comparison. The check above is an EXPECT because ASSERT macros cannot be
        // used in a function that returns a value.
        messages.push_back(match.size() == 3 ? match[2].str() : text);
    }
    return messages;
}

// Compares whole messages, so a line that merely contains the wanted text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}

TEST(LauncherStartup, HeadlessStartPrintsItsAddressAndJournalsBothPorts) {
    RunningLauncher launcher; // checks the printed line exactly
    ASSERT_TRUE(launcher.ok());
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);

    // The entire output is compared, so any extra line a headless start printed would fail here.
    EXPECT_EQ(launcher.process().stdoutText(), runningLine(launcher.port()) + "\n");
    // Order and number both count: the back-end's line with its private port comes first, then the
    // application's line with the public port, and a third line would fail.
    EXPECT_EQ(
        journalMessages(launcher.journalPath()),
        (std::vector<std::string>{
            "server pornit pe portul " + std::to_string(info->port()) + " (" + kPlatformWords + ")",
            "app started on http://127.0.0.1:" + std::to_string(launcher.port()),
        }));
}

TEST(LauncherStartup, BackendGetsItsCommandLineFolderAndEnvironment) {
    // Values the launcher must override, not pass on.
    RunningLauncher launcher(LaunchOptions{.env = {{"VYN_DB", "/elsewhere/facturare.db"},
                                                   {"VYN_LAUNCH_TOKEN", "forged"},
                                                   {"VYN_PARENT_PID", "1"},
                                                   {"PYTHONUTF8", "0"}}});
    ASSERT_TRUE(launcher.ok());
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);
    const std::string resources = VYN_STANDIN_DIR;
    const std::string port = std::to_string(launcher.port());

    // Guards the begin() + 1 below, which would be invalid on an empty list. The first entry, the
    // program itself, is left out of the comparison.
    ASSERT_FALSE(info->argv.empty());
    EXPECT_EQ(std::vector<std::string>(info->argv.begin() + 1, info->argv.end()),
              (std::vector<std::string>{"-B", "-E", "-s", resources + "/app/run.py", "--host",
                                        "127.0.0.1", "--port", std::to_string(info->port())}));
    // The expected path is made canonical because a process's working directory is reported with
    // symbolic links resolved.
    EXPECT_EQ(fs::path(info->cwd), fs::canonical(resources + "/app"));
    // The back-end must be a direct child of the launcher, which makes its parent the same process
    // that VYN_PARENT_PID names below.
    EXPECT_EQ(info->ppid, launcher.process().pid());

    // The cookie port and base URL carry the launcher's public port, the one a browser uses, while
    // --port above carries the back-end's private one. The forged VYN_DB, VYN_PARENT_PID and
    // PYTHONUTF8 values must have been replaced.
    const std::map<std::string, std::string> expected{
        {"VYN_DB", (launcher.userDir() / "facturare.db").string()},
        {"VYN_PARENT_PID", std::to_string(launcher.process().pid())},
        {"VYN_COOKIE_PORT", port},
        {"VYN_BASE_URL", "http://localhost:" + port},
        {"PYTHONDONTWRITEBYTECODE", "1"},
        {"PYTHONUTF8", "1"},
        {"PYTHONIOENCODING", "utf-8"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(info->envValue(name), value) << name;
    // The token's value cannot be known in advance, so the test asks only that it is not the
    // inherited one and has 32 characters.
    EXPECT_NE(info->envValue("VYN_LAUNCH_TOKEN"), "forged");
    EXPECT_EQ(info->envValue("VYN_LAUNCH_TOKEN").size(), 32u);
    if (info->environRaw) // each name once: a duplicate would let the wrong value win somewhere
        for (const char* name : {"VYN_DB", "VYN_LAUNCH_TOKEN", "VYN_PARENT_PID", "PYTHONUTF8"}) {
            // The "=" ends the name, so a longer variable that begins with the same letters is not
            // counted.
            const auto entries = std::count_if(
                info->environRaw->begin(), info->environRaw->end(), [&](const std::string& entry) {
                    return entry.starts_with(std::string(name) + "=");
                });
            EXPECT_EQ(entries, 1) << name;
        }
    // The database must turn up in the user folder, not at the path given in the environment.
    EXPECT_TRUE(fs::is_regular_file(launcher.userDir() / "facturare.db"));
}

// The back-end runs in the application folder, not in the launcher's working directory, so a
// relative VYN_DB such as "data/user/facturare.db" would point it to a different place.
TEST(LauncherStartup, RelativeUserFolderStillGivesTheBackendAnAbsoluteDatabasePath) {
    TempDir workingDir;
    RunningLauncher launcher(
        LaunchOptions{.userDir = "data/user", .workingDir = workingDir.path().string()});
    ASSERT_TRUE(launcher.ok());
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);
    // The temporary folder may itself be reached through a symbolic link, so it is resolved before
    // being compared with the path the launcher worked out.
    const fs::path userDir = fs::canonical(workingDir.path()) / "data" / "user";
    EXPECT_EQ(fs::path(info->envValue("VYN_DB")), userDir / "facturare.db");
    EXPECT_TRUE(fs::is_regular_file(userDir / "facturare.db"));
    EXPECT_TRUE(fs::is_regular_file(userDir / "jurnal.txt"));
}

TEST(LauncherStartup, ServerLogHoldsOnlyTheLatestBackendsOutput) {
    TempDir userDir;
    const auto logPath = userDir.path() / "server.log";
    // The closing parenthesis is part of the text, so that pid 81 is not found in the line of pid
    // 812.
    const auto startLine = [](int pid) {
        return "stand-in back-end (pid " + std::to_string(pid) + ") listening on";
    };
    // Kept outside the block because the first launcher is gone by the time its pid is searched
    // for.
    int firstPid = 0;
    {
        // The block ends this launcher before the next one starts. With both alive on one user
        // folder, the second would hand over instead of starting a back-end of its own.
        RunningLauncher first(LaunchOptions{.userDir = userDir.path().string()});
        ASSERT_TRUE(first.ok());
        const auto info = first.backendInfo();
        ASSERT_TRUE(info);
        firstPid = info->pid;
        const std::string log = readFile(logPath);
        EXPECT_NE(log.find(startLine(firstPid)), std::string::npos) << log;
        EXPECT_NE(log.find("GET /backend-info"), std::string::npos) << log; // its standard error
    }
    RunningLauncher second(LaunchOptions{.userDir = userDir.path().string()});
    ASSERT_TRUE(second.ok());
    const auto info = second.backendInfo();
    ASSERT_TRUE(info);
    const std::string log = readFile(logPath);
    EXPECT_NE(log.find(startLine(info->pid)), std::string::npos) << log;
    // The first run's line was seen in this file earlier, so its absence now means that the second
    // start emptied the log instead of appending to it.
    EXPECT_EQ(log.find(startLine(firstPid)), std::string::npos) << log;
}

// A launcher ended by a signal never stops its back-end; the back-end watches for
// that itself, so no orphan keeps the database open.
TEST(LauncherStartup, BackendEndsOnceItsLauncherIsKilled) {
    RunningLauncher launcher;
    ASSERT_TRUE(launcher.ok());
    // The private port has to be learned now, as the launcher cannot be asked once it is killed.
    const auto info = launcher.backendInfo();
    ASSERT_TRUE(info);
    // SIGKILL cannot be caught, so the launcher gets no chance to stop the back-end on its way
    // out.
    ASSERT_EQ(::kill(launcher.process().pid(), SIGKILL), 0);
    ASSERT_TRUE(launcher.process().waitForEnd(kQuickEnd));
    // The back-end looks once a second.
    for (int i = 0; i < 500 && !refusesConnections(info->port()); ++i)
        std::this_thread::sleep_for(milliseconds(20));
    // The loop above also ends when its 500 tries of 20 ms, about 10 s, run out, so the result is
    // decided by this last look.
    EXPECT_TRUE(refusesConnections(info->port()));
}

TEST(LauncherStartup, SecondCopyOnTheSamePortLeavesTheFirstAlone) {
    RunningLauncher first;
    ASSERT_TRUE(first.ok());
    // Taken before the second copy starts, so that the comparison below fails if that copy adds
    // even one line.
    const std::string journal = readFile(first.journalPath());

    auto second = LauncherProcess::start(
        LaunchOptions{.userDir = first.userDir().string(), .port = std::to_string(first.port())});
    ASSERT_TRUE(second);
    const auto ending = second->waitForEnd(kQuickEnd);
    ASSERT_TRUE(ending) << "the second copy did not end";
    EXPECT_EQ(ending->exitStatus, 0);
    // Headless, the person who started it learns where the running copy is.
    EXPECT_EQ(second->stdoutText(), "VYN Invoice is already running at http://127.0.0.1:" +
                                        std::to_string(first.port()) + "\n");
    EXPECT_EQ(readFile(first.journalPath()), journal);
    // A second back-end would have emptied the log and written its own start line.
    EXPECT_EQ(countOf(readFile(first.serverLogPath()), "stand-in back-end (pid"), 1u);

    // The first copy must still serve after the second has come and gone.
    const auto ping = fetch(first.port(), makeRequest(bhttp::verb::get, "/__ping", first.port()));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->body(), "vyn-invoice");
}

TEST(LauncherStartup, PublicPortHeldByAnotherProgramMovesToAFreeOne) {
    // Accepts connections into its queue and never answers: not a running copy.
    asio::io_context context;
    tcp::acceptor holder{context};
    error_code ec;
    holder.open(tcp::v4(), ec);
    ASSERT_FALSE(ec);
    // Port 0 lets the system choose a free port; the number is read back once the socket is
    // listening. The acceptor lives to the end of the test, so the port stays taken while the
    // launcher starts.
    holder.bind({asio::ip::make_address_v4("127.0.0.1"), 0}, ec);
    ASSERT_FALSE(ec);
    holder.listen(asio::socket_base::max_listen_connections, ec);
    ASSERT_FALSE(ec);
    const unsigned short busy = holder.local_endpoint().port();

    TempDir userDir;
    auto launcher = LauncherProcess::start(
        LaunchOptions{.userDir = userDir.path().string(), .port = std::to_string(busy)});
    ASSERT_TRUE(launcher);
    const auto line = launcher->readStdoutLine(kStartLimit);
    ASSERT_TRUE(line) << launcher->stderrText();
    static const std::regex running(R"(VYN Invoice is running at http://127\.0\.0\.1:(\d+))");
    std::smatch match;
    // The line must match in full, and its only group gives the port the launcher moved to.
    ASSERT_TRUE(std::regex_match(*line, match, running)) << *line;
    const std::string port = match[1].str();
    EXPECT_NE(port, std::to_string(busy));
    // The journal has to name the new port as well, not the one that was asked for.
    EXPECT_TRUE(contains(journalMessages(userDir.path() / "jurnal.txt"),
                         "app started on http://127.0.0.1:" + port));
    const auto movedPort = static_cast<unsigned short>(std::stoi(port));
    // Asking on the new port shows that the printed address really leads to the application.
    const auto ping = fetch(movedPort, makeRequest(bhttp::verb::get, "/__ping", movedPort));
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->body(), "vyn-invoice");
}

TEST(LauncherStartup, UninstallAsFirstArgumentEndsAtOnce) {
    TempDir userDir;
    const ReservedPort reserved;
    const unsigned short port = reserved.port();
    auto launcher = LauncherProcess::start(LaunchOptions{
        .userDir = userDir.path().string(), .port = reserved.text(), .args = {"--uninstall"}});
    ASSERT_TRUE(launcher);
    const auto ending = launcher->waitForEnd(kQuickEnd);
    ASSERT_TRUE(ending);
    EXPECT_EQ(ending->exitStatus, 0);
    EXPECT_EQ(launcher->stdoutText(), "");
    // No journal and no server log, together with the refused connection, show that the launcher
    // ended before it began a start.
    EXPECT_FALSE(fs::exists(userDir.path() / "jurnal.txt"));
    EXPECT_FALSE(fs::exists(userDir.path() / "server.log"));
    EXPECT_TRUE(refusesConnections(port));

    // Only the first position counts: behind another argument, --uninstall has no such effect and
    // the start goes ahead as usual.
    RunningLauncher asSecondArgument(LaunchOptions{.args = {"--verbose", "--uninstall"}});
    EXPECT_TRUE(asSecondArgument.ok());
}

TEST(LauncherStartup, HelpAndVersionAnswerOnStandardOutputAndTouchNothing) {
    TempDir home;
    // This subfolder is deliberately not created, so its existence afterwards would betray a
    // launcher that prepared its user folder before answering.
    const fs::path userDir = home.path() / "user";
    const ReservedPort reserved;
    const unsigned short port = reserved.port();
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        // The second argument checks that the option in front decides what happens, even with
        // --uninstall behind it.
        auto launcher = LauncherProcess::start(LaunchOptions{.userDir = userDir.string(),
                                                             .port = std::to_string(port),
                                                             .args = {option, "--uninstall"}});
        ASSERT_TRUE(launcher);
        const auto ending = launcher->waitForEnd(kQuickEnd);
        ASSERT_TRUE(ending);
        EXPECT_EQ(ending->exitStatus, 0);
        EXPECT_EQ(launcher->stderrText(), "");
        const std::string out = launcher->stdoutText();
        // The string_view makes this a comparison of text; comparing the two char pointers would
        // compare addresses.
        if (std::string_view(option) == "--version") {
            EXPECT_EQ(out, "VYN Invoice 1.1\n");
        } else {
            // The paths are those set for this run, so the help must show the folder in effect and
            // not just a default.
            for (const std::string& part :
                 {std::string("--version"), std::string("VYN_PORT"), std::string("47900"),
                  std::string("VYN_NOUI"), std::string("VYN_USERDIR"), std::string("VYN_LAN_PORT"),
                  std::string("VYN_RESOURCES"), "User folder: " + userDir.string(),
                  "Journal:     " + (userDir / "jurnal.txt").string()})
                EXPECT_NE(out.find(part), std::string::npos) << part << " not in:\n" << out;
        }
        EXPECT_FALSE(fs::exists(userDir)) << "the user folder was made";
        EXPECT_TRUE(refusesConnections(port));
    }
}

TEST(LauncherStartup, MissingBackendFilesEndTheStartWithTheReinstallMessage) {
    for (const char* missing : {"app/run.py", "python/bin/python3"}) {
        SCOPED_TRACE(missing);
        TempDir resources;
        fs::copy(VYN_STANDIN_DIR, resources.path(), fs::copy_options::recursive);
        fs::remove(resources.path() / missing);
        TempDir userDir;
        // This content must survive: a start that fails on missing files has to end before it
        // empties the log of the previous run.
        writeFile(userDir.path() / "server.log", "from an earlier run\n");

        auto launcher = LauncherProcess::start(LaunchOptions{.userDir = userDir.path().string(),
                                                             .resources = resources.path().string(),
                                                             .port = "0"});
        ASSERT_TRUE(launcher);
        const auto ending = launcher->waitForEnd(kQuickEnd);
        ASSERT_TRUE(ending) << "the launcher did not end";
        EXPECT_EQ(ending->exitStatus, 0);
        EXPECT_EQ(launcher->stdoutText(), "");
        EXPECT_NE(launcher->stderrText().find(kNoPython), std::string::npos)
            << launcher->stderrText();
        // The error is the journal's only line, so no back-end start was recorded before the files
        // were found missing.
        EXPECT_EQ(journalMessages(userDir.path() / "jurnal.txt"),
                  std::vector<std::string>{"eroare pornire: " + kNoPython});
        EXPECT_EQ(readFile(userDir.path() / "server.log"), "from an earlier run\n");
    }
}

TEST(LauncherStartup, ReadinessLooksAtTheServerHeaderNotTheStatus) {
    // The state request answers 500 and the header has "/2" after the name, yet the launcher must
    // take the back-end as ready. An error status does not count against it, and the header need
    // not be the bare name.
    RunningLauncher launcher(LaunchOptions{
        .env = {{"VYN_STANDIN_STATE_STATUS", "500"}, {"VYN_STANDIN_SERVER", "VYNInvoice/2"}}});
    EXPECT_TRUE(launcher.ok());
}

} // namespace
} // namespace vyn::test
