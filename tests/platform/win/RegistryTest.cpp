/*
 * Runs the registry calls against hive files in a scratch folder and checks both what the calls
 * return and what reaches the disk. The fixture redirects the user and machine hives for the life
 * of a test, and its helpers wrap creating, setting, reading and listing. Several tests fork a
 * child that works on the same hives and reports through its exit status. The reload tests point
 * the user hive at a copy in a new folder, so that its text has to be parsed instead of being
 * answered from memory.
 */
#include "platform/win/Registry.h"
#include "platform/win/UserSetting.h"

#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every test gets its own user and machine hive folders.
class RegistryTest : public ::testing::Test {
protected:
    // Opens the key or makes it along with its missing parents. A failure is recorded but does not
    // stop the test, and the key returned is then null. The caller closes it.
    static HKEY Create(HKEY root, const char* path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        return key;
    }
    // The size counts the terminating zero, so "\xB5V" is stored as 3 bytes. A failed ASSERT
    // leaves only this helper; the test that called it goes on.
    static void SetString(HKEY key, const char* name, const std::string& text) {
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                static_cast<DWORD>(text.size() + 1)),
                  ERROR_SUCCESS);
    }
    // A failed read comes back as "<missing>", whatever the error; that includes a value of more
    // than 256 bytes, which does not fit the buffer.
    static std::string GetString(HKEY key, const char* name) {
        char buffer[256] = {};
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS) {
            return "<missing>";
        }
        EXPECT_EQ(type, REG_SZ);
        return buffer;
    }
    static void SetDword(HKEY key, const char* name, DWORD value) {
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
                  ERROR_SUCCESS);
    }
    // Walks the indexes from 0 until the registry says there are no more, so the result keeps the
    // order in which the registry lists the keys.
    static std::vector<std::string> SubKeys(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            // Goes in as the room in the buffer and comes back as the length of the name without
            // its zero. It has to be set anew for each index, or a short name would leave too
            // little room for the next.
            DWORD size = sizeof name;
            const LONG rc = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            EXPECT_EQ(rc, ERROR_SUCCESS);
            names.emplace_back(name, size);
        }
        return names;
    }
    // Same walk as SubKeys, over values. The default value is listed with an empty name.
    static std::vector<std::string> ValueNames(HKEY key) {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            const LONG rc = RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
            if (rc == ERROR_NO_MORE_ITEMS) {
                break;
            }
            EXPECT_EQ(rc, ERROR_SUCCESS);
            names.emplace_back(name, size);
        }
        return names;
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // hives are redirected into it, and the redirection ends while the folder is still there.
    calytest::ScratchFolder folder_;
    const fs::path root_ = folder_.Path();
    calytest::RegistryScope registry_{root_};
};

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra");
    SetDword(key, "MaxMarkers", 12);
    RegCloseKey(key);

    HKEY again = nullptr;
    DWORD disposition = 0;
    // Would also succeed by making a second key if case mattered, so the disposition below has to
    // say that an existing one was opened.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\halvorstead\\CALYRA", 0, nullptr, 0, KEY_READ, nullptr,
                             &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    DWORD value = 0;
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(again, "maxMARKERS", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 12u);
    // The name keeps the case it was created with.
    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\HALVORSTEAD", 0, KEY_READ, &parent), ERROR_SUCCESS);
    EXPECT_EQ(SubKeys(parent), std::vector<std::string>{"Calyra"});
    RegCloseKey(parent);
    RegCloseKey(again);
}

TEST_F(RegistryTest, DefaultValueIsTheValueWithoutName) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Layouts");
    // A null name and an empty name mean the same value: what is written through one is read
    // through the other, and the list holds a single entry.
    SetString(key, nullptr, "Default layout");
    EXPECT_EQ(GetString(key, ""), "Default layout");
    SetString(key, "", "Changed");
    EXPECT_EQ(GetString(key, nullptr), "Changed");
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{""});
    RegCloseKey(key);
}

TEST_F(RegistryTest, AUserSettingMakesItsKeyAndReplacesTheDefaultValue) {
    const char* path = "Software\\Halvorstead\\Calyra\\Mastication\\Units";
    WriteUserDefaultString(path, "mm");
    WriteUserDefaultString(path, "\xB5m"); // the second write replaces the first
    HKEY key = nullptr;
    // The key was not created by the test, so opening it shows that the setting made the whole
    // path.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(GetString(key, nullptr), "\xB5m");
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{""});
    RegCloseKey(key);
}

TEST_F(RegistryTest, TypedValuesRoundTripWithTheirSizes) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra");
    SetString(key, "Unit", "\xB5V"); // code page 1252 text
    SetDword(key, "ZoomWidth", 256);
    // Zeros inside and a byte above 127 would show a store that treated the data as text.
    const BYTE blob[] = {0, 1, 2, 0, 255};
    ASSERT_EQ(RegSetValueEx(key, "Colors", 0, REG_BINARY, blob, sizeof blob), ERROR_SUCCESS);

    EXPECT_EQ(GetString(key, "Unit"), "\xB5V");
    DWORD type = 0;
    DWORD size = 0;
    // With no data buffer the call succeeds and gives the type and size only.
    ASSERT_EQ(RegQueryValueEx(key, "Colors", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, sizeof blob);
    BYTE small[2];
    size = sizeof small;
    // Two bytes can't take five: the call fails but still reports the full size, so a caller can
    // make room and ask again.
    EXPECT_EQ(RegQueryValueEx(key, "Colors", nullptr, nullptr, small, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof blob);
    BYTE read[8] = {};
    // The refused call left 5 here, so it is set back to the room in the new buffer.
    size = sizeof read;
    ASSERT_EQ(RegQueryValueEx(key, "Colors", nullptr, nullptr, read, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(read, blob, sizeof blob), 0);
    EXPECT_EQ(RegQueryValueEx(key, "Nothing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Deleting ignores case too: the value was set as ZoomWidth.
    EXPECT_EQ(RegDeleteValue(key, "zoomwidth"), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueEx(key, "ZoomWidth", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // The hive file holds the same bytes when read again from disk by a new process.
    const pid_t child = fork();
    if (child == 0) {
        HKEY k = nullptr;
        char text[16] = {};
        DWORD n = sizeof text;
        // Checks run in the child can't reach the parent's test result, so they are gathered into
        // one exit status. The size of 3 is two characters and the terminating zero.
        const bool ok = RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra", 0, KEY_READ, &k) == 0 &&
                        RegQueryValueEx(k, "Unit", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &n) == 0 &&
                        std::strcmp(text, "\xB5V") == 0 && n == 3;
        // Ends the child at once. Returning instead would destroy the fixture, scratch folder
        // included, while the parent still uses it, and go on to run the remaining tests a second
        // time.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // WIFEXITED comes first because a child killed by a signal has no exit status to read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RegistryTest, SubkeysEnumerateByNameAndValuesInTheOrderFirstSet) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Views");
    // Created out of order on purpose, and closed at once, since the keys stay without an open
    // handle.
    for (const char* name : {"Zoom", "emg", "Average", "XY"}) {
        RegCloseKey(Create(key, name));
    }
    // Sorted without regard to case: by plain byte values "emg" would come last, after "Zoom".
    EXPECT_EQ(SubKeys(key), (std::vector<std::string>{"Average", "emg", "XY", "Zoom"}));
    SetDword(key, "Second", 2);
    SetDword(key, "First", 1);
    SetDword(key, "Third", 3);
    SetDword(key, "second", 22); // setting again keeps the place
    // "second" changed the value in place, so the name keeps its first spelling and the count
    // below is 3, not 4.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Second", "First", "Third"}));
    DWORD subKeys = 0;
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                              nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 4u);
    EXPECT_EQ(values, 3u);
    char name[3];
    DWORD size = sizeof name;
    // "Average" needs 8 bytes with its zero and the buffer has 3. The name is refused, not cut.
    EXPECT_EQ(RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletingAKeyWithSubkeysTakesTheTree) {
    // Makes Database, List and Clinic on the way. This handle to the deepest key stays open while
    // the tree above it is deleted.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Database\\List\\Clinic");
    SetString(key, "Path", "/srv/clinic.fdb");
    HKEY calyra = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra");
    // RegDeleteKey takes only a key without subkeys, and its refusal must leave the tree whole for
    // RegDeleteTree to remove.
    EXPECT_EQ(RegDeleteKey(calyra, "Database"), ERROR_ACCESS_DENIED); // has subkeys
    EXPECT_EQ(RegDeleteTree(calyra, "DATABASE"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyEx(calyra, "Database", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    // A handle to a key that was deleted says so.
    EXPECT_EQ(RegSetValueEx(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegDeleteKey(calyra, "Database"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    RegCloseKey(calyra);
}

TEST_F(RegistryTest, HivesAreSeparateAndRedirectable) {
    HKEY user = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Database\\AutoBackup");
    HKEY machine = Create(HKEY_LOCAL_MACHINE, "Software\\Halvorstead\\Calyra\\Database\\AutoBackup");
    // The same path and value name in both hives, with different text: a mix-up of the roots would
    // make one of the reads return the other's text.
    SetString(user, "Time", "user");
    SetString(machine, "Time", "machine");
    EXPECT_EQ(GetString(user, "Time"), "user");
    EXPECT_EQ(GetString(machine, "Time"), "machine");
    EXPECT_TRUE(fs::exists(root_ / "user" / "user.reg"));
    EXPECT_TRUE(fs::exists(root_ / "machine" / "machine.reg"));
    EXPECT_EQ(win::UserRegistryFile(), (root_ / "user" / "user.reg").string());
    RegCloseKey(user);
    RegCloseKey(machine);
}

TEST_F(RegistryTest, SavesReplaceTheFileWholeAndLeaveNoTemporaryFiles) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra");
    SetDword(key, "A", 1);
    const fs::path file = root_ / "user" / "user.reg";
    struct stat before {};
    // The inode number identifies the file itself, whatever its name. While a replacement is being
    // written the old file still holds its number, so the new one must have another.
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    SetDword(key, "B", 2);
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino); // a new file renamed over the old one
    // Readable and writable by the owner only.
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    for (const auto& entry : fs::directory_iterator(root_ / "user")) {
        const std::string name = entry.path().filename().string();
        // The lock file may stay behind between saves; a leftover file under another name would be
        // a save that did not finish cleaning up.
        EXPECT_TRUE(name == "user.reg" || name == "user.reg.lock") << name;
    }
    RegCloseKey(key);
}

// Writing a value again as it stands leaves the file alone; any other write
// (another type with the same bytes, other bytes, a new value) saves it.
TEST_F(RegistryTest, AValueWrittenAgainUnchangedLeavesTheFileAlone) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra\\Database");
    SetDword(key, "Type", 1);
    const fs::path file = root_ / "user" / "user.reg";
    // A save puts a new file in place, so a changed inode number means the hive was saved and an
    // equal one that it was left alone.
    auto inode = [&file] {
        struct stat st {};
        EXPECT_EQ(stat(file.c_str(), &st), 0);
        return st.st_ino;
    };
    const DWORD one = 1;
    const DWORD two = 2;
    struct Write {
        const char* what;
        const char* name;
        DWORD type;
        const DWORD* value;
        bool saves;
    };
    // The rows build on one another and must stay in this order. The third turns Type into
    // REG_BINARY, so the fourth differs from it only in its bytes, and the sixth repeats the value
    // the fifth made.
    const Write writes[] = {
        {"the same value", "Type", REG_DWORD, &one, false},
        {"the same value, the name in other case", "TYPE", REG_DWORD, &one, false},
        {"the same bytes as another type", "Type", REG_BINARY, &one, true},
        {"other bytes", "Type", REG_BINARY, &two, true},
        {"a new value", "Kind", REG_DWORD, &two, true},
        {"the new value again", "Kind", REG_DWORD, &two, false},
    };
    for (const Write& write : writes) {
        const ino_t before = inode();
        ASSERT_EQ(RegSetValueEx(key, write.name, 0, write.type, reinterpret_cast<const BYTE*>(write.value),
                                sizeof(DWORD)),
                  ERROR_SUCCESS)
            << write.what;
        EXPECT_EQ(inode() != before, write.saves) << write.what;
    }
    // What is read back is the last of each.
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueEx(key, "Type", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(value, 2u);
    // Neither the write as "TYPE" nor the change of type made a second entry or moved the first.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"Type", "Kind"}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing) {
    // Made before the fork, so that both processes find the key and only their writes compete.
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Halvorstead\\Calyra\\Backups"));
    // Run by both processes, each with its own prefix, so the names can't collide: service0 to
    // service39 and manager0 to manager39. Failures are returned instead of asserted because the
    // child can only report through its exit status.
    auto writeMany = [](const char* prefix) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Halvorstead\\Calyra\\Backups", 0, KEY_WRITE, &key) != 0) {
            return false;
        }
        for (DWORD i = 0; i < 40; ++i) {
            const std::string name = prefix + std::to_string(i);
            if (RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), sizeof i) != 0) {
                return false;
            }
        }
        RegCloseKey(key);
        return true;
    };
    const pid_t child = fork();
    if (child == 0) {
        _exit(writeMany("service") ? 0 : 1);
    }
    EXPECT_TRUE(writeMany("manager"));
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Halvorstead\\Calyra\\Backups", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    // Two times 40. A process that saved its own view of the hive without first taking in the
    // other's changes would wipe some out and leave fewer.
    EXPECT_EQ(ValueNames(key).size(), 80u);
    RegCloseKey(key);
}

// A reader of a hive whose file has not changed since it was read does not
// wait for another process that holds the writers' lock; once that process
// has saved a change, the reader takes the file again.
TEST_F(RegistryTest, AnUnchangedHiveIsReadAndItsKeysOpenedWithoutWaitingForAWriter) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra");
    SetDword(key, "Markers", 1);
    // A failed read gives 0xFFFFFFFF, and a failed open further down 0xFFFFFFFE, so neither can
    // pass for the stored 1 or 2 and a failure shows which step it came from.
    auto markers = [&key] {
        DWORD value = 0;
        DWORD size = sizeof value;
        return RegQueryValueEx(key, "Markers", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
                       ERROR_SUCCESS
                   ? value
                   : 0xFFFFFFFFu;
    };
    ASSERT_EQ(markers(), 1u);

    // Two pipes put the processes in step: the child writes to the first once it holds the lock,
    // and waits on the second until it may let go.
    int locked[2];
    int release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const std::string lockFile = (root_ / "user" / "user.reg.lock").string();
    const pid_t writer = fork();
    if (writer == 0) {
        // The other process: holds the writers' lock until told, then saves
        // a change through the registry.
        const int fd = open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
        char byte = 'L';
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(locked[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) {
            _exit(1);
        }
        // Let go before the save. A flock lock belongs to the open file, not the process, so a
        // save that opens the lock file for itself would wait for this very descriptor.
        flock(fd, LOCK_UN);
        close(fd);
        const DWORD two = 2;
        _exit(RegSetValueEx(key, "Markers", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof two) ==
                      ERROR_SUCCESS
                  ? 0
                  : 1);
    }
    char byte = 0;
    // Blocks until the child reports that it holds the lock; without this the reads below might
    // run before there was a lock to wait for.
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    // Reading a value and opening a key that is there (as RegCreateKeyEx
    // does at every start) take no lock.
    auto whileLocked = std::async(std::launch::async, [&markers] {
        HKEY again = nullptr;
        DWORD disposition = 0;
        const bool opened = RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Halvorstead\\Calyra", 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &again,
                                           &disposition) == ERROR_SUCCESS &&
                            disposition == REG_OPENED_EXISTING_KEY;
        if (again) {
            RegCloseKey(again);
        }
        return opened ? markers() : 0xFFFFFFFEu;
    });
    // A reader that waited for the lock would still be waiting here.
    const bool answered = whileLocked.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Must come before get(): a reader waiting for the lock could finish only once the writer lets
    // go, and get() would wait for it without end. For the same reason the deadline's result is
    // checked after this line.
    ASSERT_EQ(write(release[1], "R", 1), 1);
    EXPECT_TRUE(answered);
    EXPECT_EQ(whileLocked.get(), 1u);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The writer has exited, so its save is on disk. The key was opened long before, and still the
    // read has to notice the changed file and return the new value.
    EXPECT_EQ(markers(), 2u);
    for (int fd : {locked[0], locked[1], release[0], release[1]}) {
        close(fd);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, ADamagedHiveIsSetAsideAndTheStoreStartsEmpty) {
    {
        std::ofstream out(root_ / "user" / "user.reg");
        // The header and the key line are well formed; only the number is not. One bad value is
        // enough to reject the file, and the Software key in it is not kept either.
        out << "CALYRA REGISTRY 1\n[Software]\n\"Broken\"=dword:12\x01zz\n";
    }
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    // The first use of the hive reads the file, finds the damage and reports it on stderr, which
    // is why the capture starts before this call.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("damaged"), std::string::npos) << report;
    EXPECT_EQ(calytest::SetAsideHiveFiles(root_ / "user" / "user.reg").size(), 1u);
    // The store works on.
    key = Create(HKEY_CURRENT_USER, "Software");
    SetDword(key, "Fresh", 1);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    // Fresh alone: nothing of the damaged text came over into the new store.
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Fresh"});
    RegCloseKey(key);
}

TEST_F(RegistryTest, EachDamagedHiveIsKeptUnderItsOwnName) {
    const fs::path hive = root_ / "user" / "user.reg";
    const std::string damaged[] = {"CALYRA REGISTRY 1\n[Software]\n\"First\"=dword:zz\n",
                                   "CALYRA REGISTRY 1\n[Software]\n\"Second\"=dword:zz\n"};
    HKEY key = nullptr;
    testing::internal::CaptureStderr();
    // Reading the first file moves it aside, which clears the place for the second. The texts
    // differ so that it can be told afterwards whether one replaced the other.
    for (const std::string& text : damaged) {
        std::ofstream(hive) << text;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    }
    testing::internal::GetCapturedStderr();
    // Both within one second: the second gets a name of its own, and the
    // first keeps what it held.
    const std::vector<fs::path> aside = calytest::SetAsideHiveFiles(hive);
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> kept;
    for (const fs::path& file : aside) {
        std::ifstream in(file, std::ios::binary);
        kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The order of the files need not be the order of the damage, so the texts are sorted; "First"
    // comes before "Second", as in the array.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<std::string>(std::begin(damaged), std::end(damaged)));
}

// Reads the user hive's file as a fresh start would: from a copy in a
// folder the store has not seen yet.
class RegistryReloadTest : public RegistryTest {
protected:
    // Copies the hive before redirecting the store to the copy. The source is the original
    // user.reg each time, so a test that reloads again has to put its next text there, not in the
    // copy. The counter gives each reload a folder of its own.
    void ReloadFromDisk() {
        const fs::path fresh = root_ / ("fresh" + std::to_string(++reloads_));
        fs::create_directories(fresh);
        fs::copy_file(root_ / "user" / "user.reg", fresh / "user.reg");
        reload_.reset(); // the old scope puts its value back before the new one is set
        reload_ = std::make_unique<calytest::EnvironmentScope>("CALYRA_USER_REGISTRY_DIR", fresh.string());
    }

private:
    int reloads_ = 0;
    std::unique_ptr<calytest::EnvironmentScope> reload_;
};

TEST_F(RegistryReloadTest, EveryTypeNumberIsWrittenSoThatItReadsBack) {
    // Besides types with names, numbers on both sides of the step from nine to ten digits and the
    // largest that fits 32 bits, where reading a number back could overflow.
    const DWORD types[] = {REG_NONE, REG_SZ, 11, 999999999u, 1000000000u, 4000000000u, 0xFFFFFFFFu};
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Types");
    for (DWORD type : types) {
        const std::string name = "t" + std::to_string(type);
        // No terminating zero, even for REG_SZ: the store must keep the bytes as given, so the
        // size read back is 3 for that type as well.
        const BYTE data[] = {1, 2, 3};
        ASSERT_EQ(RegSetValueEx(key, name.c_str(), 0, type, data, sizeof data), ERROR_SUCCESS);
    }
    RegCloseKey(key);

    ReloadFromDisk();
    // A type number the reader refused would make the whole file damaged, so this is checked
    // before the single values.
    EXPECT_FALSE(win::TakeDamagedHiveReport(HKEY_CURRENT_USER));
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Types", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (DWORD type : types) {
        SCOPED_TRACE(type);
        const std::string name = "t" + std::to_string(type);
        BYTE data[8] = {};
        DWORD size = sizeof data;
        DWORD stored = 0;
        ASSERT_EQ(RegQueryValueEx(key, name.c_str(), nullptr, &stored, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(stored, type);
        EXPECT_EQ(size, 3u);
        EXPECT_EQ(data[2], 3);
    }
    RegCloseKey(key);
}

TEST_F(RegistryReloadTest, NamesHoldingANulMakeTheFileDamaged) {
    // The doubled backslash puts the four characters \x00 into the file, an escape for the hive
    // reader to decode, not a zero byte. The first file has it in a value name and the second in a
    // key name; the third has an empty name in quotes.
    const char* files[] = {
        "CALYRA REGISTRY 1\n[Software]\n\"a\\x00b\"=dword:00000001\n",
        "CALYRA REGISTRY 1\n[Software\\x00Hidden]\n\"a\"=dword:00000001\n",
        "CALYRA REGISTRY 1\n[Software]\n\"\"=dword:00000001\n",
    };
    for (const char* text : files) {
        SCOPED_TRACE(text);
        std::ofstream(root_ / "user" / "user.reg", std::ios::binary | std::ios::trunc) << text;
        ReloadFromDisk();
        testing::internal::CaptureStderr();
        // The first registry call after the reload, so asking for the report is itself enough to
        // have the file read.
        EXPECT_TRUE(win::TakeDamagedHiveReport(HKEY_CURRENT_USER));
        testing::internal::GetCapturedStderr();
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(RegistryReloadTest, ABatchSavesItsChangesTogetherWhenItEnds) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Batch");
    SetDword(key, "Before", 1);
    // The file's bytes before the batch, for comparison while it is open.
    const std::string before = [&] {
        std::ifstream in(root_ / "user" / "user.reg", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    {
        win::RegistryBatch batch(HKEY_CURRENT_USER);
        {
            // Ends before the outer batch does. The file is compared after that, so the end of an
            // inner batch must not save anything.
            win::RegistryBatch inner(HKEY_CURRENT_USER);
            for (int i = 0; i < 50; ++i) {
                SetDword(key, ("v" + std::to_string(i)).c_str(), static_cast<DWORD>(i));
            }
        }
        // Read back within the batch, not yet on disk.
        EXPECT_EQ(ValueNames(key).size(), 51u);
        std::ifstream in(root_ / "user" / "user.reg", std::ios::binary);
        // Still the old bytes, although the 50 new values and "Before" are already visible through
        // the key, 51 in all.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before);
        EXPECT_TRUE(batch.Commit());
    }
    RegCloseKey(key);
    // The store may hold the values in memory, so only a fresh read proves that the commit wrote
    // them.
    ReloadFromDisk();
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Batch", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key).size(), 51u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesAreChecked) {
    HKEY key = Create(HKEY_CURRENT_USER, "Software");
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle is recognised as such, for a second close and for the query below.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueEx(key, "x", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
    HKEY result = nullptr;
    // A number that was not given out as a handle is refused with an error, and the result stays
    // null.
    EXPECT_EQ(RegOpenKeyEx(reinterpret_cast<HKEY>(0x1234), "x", 0, KEY_READ, &result), ERROR_INVALID_HANDLE);
    EXPECT_EQ(result, nullptr);
}

} // namespace
