// The look at the firewall: ufw's files read by table, the advice for each
// answer, and the check that runs a probe away from the user-interface
// thread and speaks at most once.

#include "app/shell/FirewallCheck.h"
#include "app/shell/UfwRules.h"

#include "tests/docview/core/TestRecordings.h"
#include "tests/support/ScratchFolder.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using calyra::TFirewallState;

TEST(FirewallCheckTest, UfwRulesThatLetThePortIn) {
    struct Case {
        const char* rules;
        bool allows;
    };
    // Range and list forms count when 3050 lies in them: 3000:3100 holds it, 3051:3100 starts one
    // above. 30500 shows that the port is compared as a number and not as a prefix. A bare
    // iptables line without its tuple comment does not count, and a tuple cut short or with a port
    // too large for an int must give false instead of throwing.
    const Case cases[] = {
        {"### tuple ### allow tcp 3050 0.0.0.0/0 any 0.0.0.0/0 in\n-A ufw-user-input -p tcp "
         "--dport 3050 -j ACCEPT\n",
         true},
        {"### tuple ### allow any 3050 0.0.0.0/0 any 192.168.1.0/24 in\n", true},
        {"### tuple ### allow tcp 3000:3100 0.0.0.0/0 any 0.0.0.0/0 in\n", true},
        {"### tuple ### allow tcp 22,80,3050 0.0.0.0/0 any 0.0.0.0/0 in\n", true},
        {"### tuple ### limit tcp 3050 0.0.0.0/0 any 0.0.0.0/0 in\n", true},
        {"### tuple ### allow tcp 3050 0.0.0.0/0 any 0.0.0.0/0 Firebird - in\n", true},
        {"### tuple ### allow udp 3050 0.0.0.0/0 any 0.0.0.0/0 in\n", false},
        {"### tuple ### deny tcp 3050 0.0.0.0/0 any 0.0.0.0/0 in\n", false},
        {"### tuple ### allow tcp 3050 0.0.0.0/0 any 0.0.0.0/0 out\n", false},
        {"### tuple ### allow tcp 30500 0.0.0.0/0 any 0.0.0.0/0 in\n", false},
        {"### tuple ### allow tcp 3051:3100 0.0.0.0/0 any 0.0.0.0/0 in\n", false},
        {"### tuple ### allow tcp 22 0.0.0.0/0 any 0.0.0.0/0 in\n", false},
        {"# allow tcp 3050\n-A ufw-user-input -p tcp --dport 3050 -j ACCEPT\n", false},
        {"### tuple ### allow tcp\n### tuple ### allow tcp 99999999999:x 0.0.0.0/0 any 0.0.0.0/0 "
         "in\n",
         false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The rules text is added to a failure, since the cases have no names.
        EXPECT_EQ(calyra::UfwRulesAllow(c.rules, 3050), c.allows) << c.rules;
    }
}

// A scratch folder laid out like /etc, so the probe can be run without touching the computer's own
// ufw files. A new one is made for each case, so no file is left over from the case before.
class UfwFolder {
public:
    UfwFolder() {
        // Both subfolders have to exist before Write, because an ofstream makes the file but not
        // its folder.
        fs::create_directories(Path() / "ufw");
        fs::create_directories(Path() / "default");
    }
    fs::path Path() const { return folder_.Path(); }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so the
    // probe finds the whole text.
    void Write(const char* name, const std::string& text) { std::ofstream(Path() / name) << text; }

private:
    calytest::ScratchFolder folder_;
};

TEST(FirewallCheckTest, TheUfwProbeReadsItsFiles) {
    struct Case {
        const char* what;
        const char* conf;     // null: no ufw.conf
        const char* defaults; // null: no default file
        const char* rules;    // null: rules not readable
        TFirewallState::Answer answer;
    };
    // Null and "" differ: null leaves the file out, "" writes an empty one. With the policy DROP
    // the answer hangs on the rules, so missing rules give Unknown; with ACCEPT the port is open
    // even though the rules cannot be read. A missing ufw.conf counts as Off.
    const Case cases[] = {
        {"not installed", nullptr, nullptr, nullptr, TFirewallState::Off},
        {"disabled", "ENABLED=no\n", nullptr, "", TFirewallState::Off},
        {"enabled, rules unreadable", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", nullptr,
         TFirewallState::Unknown},
        {"enabled, port open", "# comment\nENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n",
         "### tuple ### allow tcp 3050 0.0.0.0/0 any 0.0.0.0/0 in\n", TFirewallState::PortOpen},
        {"enabled, port closed", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n",
         "### tuple ### allow tcp 22 0.0.0.0/0 any 0.0.0.0/0 in\n", TFirewallState::PortClosed},
        {"enabled, everything accepted", "ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"ACCEPT\"\n",
         nullptr, TFirewallState::PortOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UfwFolder etc;
        if (c.conf) {
            etc.Write("ufw/ufw.conf", c.conf);
        }
        if (c.defaults) {
            etc.Write("default/ufw", c.defaults);
        }
        if (c.rules) {
            etc.Write("ufw/user.rules", c.rules);
        }
        // The probe takes the folder to look in as its argument and adds the ufw/ and default/
        // parts itself.
        calyra::TUfwProbe probe(etc.Path().string());
        const TFirewallState state = probe.Query(3050);
        EXPECT_EQ(state.State, c.answer);
        // The rule is checked just for the closed port, the one answer that leads to advice.
        if (c.answer == TFirewallState::PortClosed) {
            EXPECT_EQ(state.Rule, "ufw allow 3050/tcp");
        }
    }
}

TEST(FirewallCheckTest, OnlyAClosedPortGivesAdviceAndItNamesTheRule) {
    TFirewallState state;
    // The rule is set for all the answers, so an empty advice comes from the state and not from a
    // missing rule.
    state.Rule = "firewall-cmd --permanent --add-port=3050/tcp && firewall-cmd --reload";
    for (auto answer : {TFirewallState::Unknown, TFirewallState::Off, TFirewallState::PortOpen}) {
        state.State = answer;
        EXPECT_EQ(calyra::FirewallAdvice(state, 3050), "") << answer;
    }
    state.State = TFirewallState::PortClosed;
    const std::string advice = calyra::FirewallAdvice(state, 3050);
    EXPECT_NE(advice.find("TCP port 3050"), std::string::npos);
    EXPECT_NE(advice.find(state.Rule), std::string::npos);
}

// A probe with a fixed answer. It carries a rule whatever the answer, so a check that speaks for
// the wrong state would have a text to show.
class FakeProbe : public calyra::TFirewallProbe {
public:
    explicit FakeProbe(TFirewallState::Answer answer) {
        Answer.State = answer;
        Answer.Rule = "ufw allow 3050/tcp";
    }
    TFirewallState Query(int port) override {
        EXPECT_EQ(port, 3050);
        return Answer;
    }
    TFirewallState Answer;
};

TEST(FirewallCheckTest, TheCheckSpeaksOnTheUserInterfaceThreadOnlyForAClosedPort) {
    docviewtest::EnsureQtApp();
    struct Case {
        TFirewallState::Answer answer;
        std::size_t told;
    };
    const Case cases[] = {{TFirewallState::Off, 0},
                          {TFirewallState::PortOpen, 0},
                          {TFirewallState::Unknown, 0},
                          {TFirewallState::PortClosed, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        std::vector<std::string> told;
        // Noted here because the test's own thread is the one that runs the event loop; the
        // callback compares its thread with this one.
        const std::thread::id gui = std::this_thread::get_id();
        calyra::TFirewallCheck check(std::make_unique<FakeProbe>(c.answer), 3050,
                                     [&](const std::string& advice) {
                                         EXPECT_EQ(std::this_thread::get_id(), gui);
                                         told.push_back(advice);
                                     });
        // Once Wait returns the probe has finished, but its answer still waits for the event loop.
        // This makes the next check certain instead of a matter of timing.
        check.Wait();
        EXPECT_TRUE(told.empty()) << "nothing before the event loop runs";
        QApplication::processEvents();
        // The second round would bring out an advice told twice; the count must still be one for a
        // closed port and zero for the others.
        QApplication::processEvents();
        // An ASSERT, since told[0] below needs the entry to be there.
        ASSERT_EQ(told.size(), c.told);
        if (c.told) {
            EXPECT_NE(told[0].find("ufw allow 3050/tcp"), std::string::npos);
        }
    }
}

// The check goes out of scope after the probe has finished but before the event loop has run, so
// the answer is still on its way. Running the loop afterwards must not call the callback, which
// belongs to an object that is gone.
TEST(FirewallCheckTest, AnAnswerThatArrivesAfterTheCheckWentIsDropped) {
    docviewtest::EnsureQtApp();
    int told = 0;
    {
        calyra::TFirewallCheck check(std::make_unique<FakeProbe>(TFirewallState::PortClosed), 3050,
                                     [&](const std::string&) { ++told; });
        check.Wait();
    }
    QApplication::processEvents();
    EXPECT_EQ(told, 0);
}

TEST(FirewallCheckTest, WithoutASystemBusFirewalldCannotBeAskedAndNothingIsSaid) {
    docviewtest::EnsureQtApp();
    // With a bus the answer would depend on the computer's own firewall, so the test can say
    // something definite only where neither the socket nor the address variable is there.
    if (fs::exists("/run/dbus/system_bus_socket") || std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
        GTEST_SKIP() << "this computer has a system bus";
    }
    // Asked from a thread of its own, as the program asks it.
    TFirewallState state;
    // The join comes before state is read, so the two threads do not touch it at the same time.
    std::thread asking([&] { state = calyra::TFirewalldProbe().Query(3050); });
    asking.join();
    EXPECT_EQ(state.State, TFirewallState::Unknown);
    EXPECT_EQ(calyra::FirewallAdvice(state, 3050), "");
}

} // namespace
