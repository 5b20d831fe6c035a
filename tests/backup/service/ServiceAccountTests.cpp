// The service's own user and group: read from the unit, and the groupadd
// and useradd argument lists that "--install" runs as root when they are
// missing (run here through a recording runner, so nothing is created).

#include "backup/service/ServiceAccount.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace backuptest {
namespace {

using calyrabackup::AccountCommands;
using calyrabackup::EnsureServiceAccount;
using calyrabackup::ServiceAccount;

using Commands = std::vector<std::vector<std::string>>;

// The commands with each program's folder dropped, so that the table holds
// what is run, wherever the system keeps the tools.
Commands WithBareNames(Commands commands) {
    for (std::vector<std::string>& command : commands)
        command.front() = std::filesystem::path(command.front()).filename().string();
    return commands;
}

TEST(ServiceAccountTest, TheShippedUnitRunsAsCalyrabackupInGroupCalyra) {
    const ServiceAccount account = calyrabackup::ShippedUnitAccount();
    EXPECT_EQ(account.user, "calyrabackup");
    EXPECT_EQ(account.group, "calyra");
    // The group of the engine's lock files, which it shares with the programs.
    EXPECT_EQ(account.supplementaryGroup, "firebird");
    const ServiceAccount none = calyrabackup::UnitAccount("[Service]\nType=simple\n");
    EXPECT_EQ(none.user, "");
    EXPECT_EQ(none.group, "");
}

TEST(ServiceAccountTest, OnlyWhatIsMissingIsCreatedGroupFirst) {
    const ServiceAccount account{"calyrabackup", "calyra", ""};
    const std::vector<std::string> groupadd{"groupadd", "--system", "calyra"};
    const std::vector<std::string> useradd{"useradd",       "--system", "--gid",          "calyra",
                                           "--no-create-home", "--home-dir", "/nonexistent", "--shell",
                                           "/usr/sbin/nologin", "calyrabackup"};
    const struct {
        bool groupExists;
        bool userExists;
        Commands expected;
    } cases[] = {
        {false, false, {groupadd, useradd}},
        {true, false, {useradd}},
        {false, true, {groupadd}},
        {true, true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WithBareNames(AccountCommands(account, c.groupExists, c.userExists, "/usr/sbin/nologin")),
                  c.expected)
            << "group " << c.groupExists << ", user " << c.userExists;
    }
    // A new user joins the engine's group when the system has it.
    const ServiceAccount withEngine{"calyrabackup", "calyra", "firebird"};
    std::vector<std::string> joining = useradd;
    joining.insert(joining.begin() + 4, {"--groups", "firebird"});
    EXPECT_EQ(WithBareNames(AccountCommands(withEngine, true, false, "/usr/sbin/nologin", true)), Commands{joining});
    EXPECT_EQ(WithBareNames(AccountCommands(withEngine, true, false, "/usr/sbin/nologin", false)), Commands{useradd});
}

TEST(ServiceAccountTest, ExistingAccountsRunNothing) {
    Commands ran;
    const auto record = [&ran](std::vector<std::string> command) {
        ran.push_back(std::move(command));
        return 0;
    };
    EXPECT_TRUE(EnsureServiceAccount({"root", "root", ""}, true, record));
    EXPECT_TRUE(ran.empty());
}

TEST(ServiceAccountTest, MissingAccountsAreCreatedOnlyAsRootAndAFailedCommandStopsIt) {
    const ServiceAccount missing{"calyra-test-no-user", "calyra-test-no-group", ""};
    Commands ran;
    int failAt = -1; // the command (by its order) that fails
    const auto record = [&](std::vector<std::string> command) {
        ran.push_back(std::move(command));
        return static_cast<int>(ran.size()) - 1 == failAt ? 9 : 0;
    };

    // Not root: refused, nothing run.
    EXPECT_FALSE(EnsureServiceAccount(missing, false, record));
    EXPECT_TRUE(ran.empty());

    // Root: the group, then the user in it.
    EXPECT_TRUE(EnsureServiceAccount(missing, true, record));
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_EQ(std::filesystem::path(ran[0].front()).filename(), "groupadd");
    EXPECT_EQ(ran[0].back(), "calyra-test-no-group");
    EXPECT_EQ(std::filesystem::path(ran[1].front()).filename(), "useradd");
    EXPECT_EQ(ran[1].back(), "calyra-test-no-user");

    // groupadd fails: reported, and no user is made.
    ran.clear();
    failAt = 0;
    EXPECT_FALSE(EnsureServiceAccount(missing, true, record));
    EXPECT_EQ(ran.size(), 1u);

    // A unit without a user or group: nothing to create, a failure.
    ran.clear();
    EXPECT_FALSE(EnsureServiceAccount({"", "calyra", ""}, true, record));
    EXPECT_TRUE(ran.empty());
}

} // namespace
} // namespace backuptest
