// Program and documentation updates without the application: the due
// checks, the settings, the manifests and their signatures, the
// documentation archive's confinement, whole update runs against the local
// HTTPS server and the package installer.

#include "app/reports/DocumentArchive.h"
#include "app/reports/OnlineTransport.h"
#include "app/reports/UpdateInstaller.h"
#include "app/reports/UpdateManifest.h"
#include "app/reports/UpdateRun.h"
#include "app/reports/UpdateSettings.h"
#include "platform/win/Registry.h"
#include "tests/app/reports/UpdateTestSupport.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TestReportServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace fs = std::filesystem;
using namespace calyra::updates;
using updatestest::TarItem;

namespace {

// Binary mode keeps the bytes exactly as stored, so downloads can be compared with what was
// served. A file that cannot be opened gives an empty string and not a failure, so the caller's
// own comparison has to catch a missing file.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Plants a text value directly in the registry, past the writers of the settings code, so that a
// test can store a type those settings do not expect. Call it with a RegistryScope alive. The
// ASSERT needs a void function and leaves this helper alone: the calling test carries on after a
// failure here.
void SetUpdateString(const char* name, const std::string& value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, UpdatesKeyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    // The size counts the closing NUL, as REG_SZ data should include it: "0" is stored as 2 bytes.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                  static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
}

// ---- due checks ----

struct DueCase {
    const char* what;
    // Year, month and day as eight digits, such as 20261214. Empty stands for no recorded check.
    std::string lastUpdate;
    // 0 is daily, 1 weekly, 2 monthly and 3 never. Other numbers are allowed in, and one case
    // below covers 7.
    int frequency;
    bool forced;
    bool programDue;
};

class ProgramDueTest : public testing::TestWithParam<DueCase> {};

TEST_P(ProgramDueTest, FollowsTheSchedule) {
    // A fixed day in place of the clock, so the distances in the cases below stay the same
    // whenever the tests run.
    const int today = DayNumber(2026, 12, 15);
    TUpdateSettings settings;
    settings.LastUpdate = GetParam().lastUpdate;
    settings.Frequency = GetParam().frequency;
    EXPECT_EQ(IsProgramCheckDue(settings, today, GetParam().forced), GetParam().programDue) << GetParam().what;
}

// The cases sit on both sides of each limit, counted back from 15 December 2026. Weekly means 7
// days: the 9th is 6 days ago and not due, the 8th is 7 days ago and due. Monthly means 30 days,
// not a calendar month: 16 November is 29 days ago, 15 November is 30. A date that cannot be read
// becomes 40 days ago, which is past both limits. Frequency 7 adds no days at all, so even a check
// made today is due again.
INSTANTIATE_TEST_SUITE_P(
    Schedule, ProgramDueTest,
    testing::Values(DueCase{"missing: always due", "", 1, false, true},
                    DueCase{"year 0 counts as 40 days ago (weekly)", "00001215", 1, false, true},
                    DueCase{"year 0 counts as 40 days ago (monthly)", "00001215", 2, false, true},
                    DueCase{"no valid date counts as 40 days ago", "20261345", 2, false, true},
                    DueCase{"daily, yesterday", "20261214", 0, false, true},
                    DueCase{"daily, today", "20261215", 0, false, false},
                    DueCase{"weekly, six days ago", "20261209", 1, false, false},
                    DueCase{"weekly, seven days ago", "20261208", 1, false, true},
                    DueCase{"monthly, 29 days ago", "20261116", 2, false, false},
                    DueCase{"monthly, 30 days ago", "20261115", 2, false, true},
                    DueCase{"never", "", 3, false, false},
                    DueCase{"never, forced", "20261215", 3, true, true},
                    DueCase{"other frequency adds nothing", "20261215", 7, false, true},
                    DueCase{"only the first eight characters count", "20261215garbage", 0, false, false}));

// Documentation differs from the program check in two ways. WebDocs switched off wins over a
// forced check, and an unusable date counts as today and not as 40 days ago. With the daily
// frequency, year 0 therefore gives a distance of 0 days and no check, while an empty value is day
// 0 and long overdue.
TEST(UpdateDueTest, DocumentationCheckNeedsWebDocsAndCountsBadDatesAsToday) {
    const int today = DayNumber(2026, 12, 15);
    TUpdateSettings settings;
    settings.WebDocs = false;
    EXPECT_FALSE(IsDocumentCheckDue(settings, today, true)) << "WebDocs 0: not even forced";
    settings.WebDocs = true;
    settings.Frequency = 3;
    EXPECT_TRUE(IsDocumentCheckDue(settings, today, true)) << "never, but forced (the normal call)";
    EXPECT_FALSE(IsDocumentCheckDue(settings, today, false));
    settings.Frequency = 0;
    settings.LastUpdate = "00001215";
    EXPECT_FALSE(IsDocumentCheckDue(settings, today, false)) << "year 0 counts as today";
    settings.LastUpdate = "";
    EXPECT_TRUE(IsDocumentCheckDue(settings, today, false)) << "empty is day 0";
}

TEST(UpdateDueTest, DaysFormatAndParseBack) {
    // Day numbers count from 30 December 1899. A date that does not exist gives -1, as for 29
    // February 2026, which is not a leap year.
    EXPECT_EQ(DayNumber(1899, 12, 30), 0);
    EXPECT_EQ(DayNumber(2026, 2, 29), -1);
    EXPECT_EQ(FormatDay(DayNumber(2026, 3, 1)), "20260301");
    // "202603" has no day digits, so the day reads as 0, the date is invalid and the result is 40
    // days before the day passed in: 99960. In the next two lines the day passed in is 0, and a
    // readable date gives its own day number regardless of it.
    EXPECT_EQ(ParseLastUpdate("202603", 100000, false), 100000 - 40) << "a day beyond the end is 0";
    EXPECT_EQ(ParseLastUpdate("2026031", 0, false), DayNumber(2026, 3, 1)) << "one digit of the day";
    EXPECT_EQ(ParseLastUpdate("20260301", 0, false), DayNumber(2026, 3, 1));
}

// ---- settings ----

TEST(UpdateSettingsTest, DefaultsThenRoundTrip) {
    calytest::ScratchFolder folder;
    calytest::RegistryScope hives(folder.Path());
    // Read before anything has been written, so these values are the defaults.
    TUpdateSettings settings = ReadUpdateSettings();
    EXPECT_EQ(settings.Frequency, 1);
    EXPECT_EQ(settings.Connection, 0);
    EXPECT_TRUE(settings.PassiveFTP);
    EXPECT_FALSE(settings.Logging);
    EXPECT_TRUE(settings.WebDocs);
    EXPECT_TRUE(settings.LastUpdate.empty());
    EXPECT_FALSE(settings.SendUsageReport) << "no usage report without consent";

    // Each of these six values differs from its default checked above. A value that is not
    // written, or not read back, would show up as the default and fail.
    settings.Frequency = 3;
    settings.Connection = 1;
    settings.PassiveFTP = false;
    settings.Logging = true;
    settings.WebDocs = false;
    settings.SendUsageReport = true;
    WriteSetupValues(settings);
    // The day of the last check and the installed documentation have writers of their own, apart
    // from WriteSetupValues. The day goes in as a number and comes back as the text 20261215.
    WriteLastUpdate(DayNumber(2026, 12, 15));
    WriteInstalledDocs("abc");
    const TUpdateSettings back = ReadUpdateSettings();
    EXPECT_EQ(back.Frequency, 3);
    EXPECT_EQ(back.Connection, 1);
    EXPECT_FALSE(back.PassiveFTP);
    EXPECT_TRUE(back.Logging);
    EXPECT_FALSE(back.WebDocs);
    EXPECT_TRUE(back.SendUsageReport);
    EXPECT_EQ(back.LastUpdate, "20261215");
    EXPECT_EQ(back.InstalledDocs, "abc");
}

TEST(UpdateSettingsTest, ValueOfAnotherTypeReadsAsDefaultAndRestartFlagIsConsumedOnce) {
    calytest::ScratchFolder folder;
    calytest::RegistryScope hives(folder.Path());
    // Text "0" where a number is expected. Were it converted, it would mean daily; the expected 1
    // shows that a value of the wrong type is ignored and not interpreted.
    SetUpdateString("Frequency", "0");
    EXPECT_EQ(ReadUpdateSettings().Frequency, 1);
    EXPECT_FALSE(ReadUpdateRestartFlag());
    WriteRestartMode(2);
    // Reading the flag also clears it, so the second read is false. Code that needs the answer
    // twice has to keep it.
    EXPECT_TRUE(ReadUpdateRestartFlag());
    EXPECT_FALSE(ReadUpdateRestartFlag());
}

// ---- manifests and signatures ----

struct ManifestCase {
    const char* what;
    std::string text;
    bool valid;
};

class ManifestTest : public testing::TestWithParam<ManifestCase> {};

// Well formed as a SHA-256 in hexadecimal, but the hash of nothing here: parsing checks the form
// of the line, and no file is compared with it.
const std::string kHash(64, 'a');

TEST_P(ManifestTest, ReadsOrRefuses) {
    std::string error;
    const auto manifest = ParseManifest(GetParam().text, error);
    EXPECT_EQ(manifest.has_value(), GetParam().valid) << GetParam().what << ": " << error;
    // A refusal has to come with a reason, as the parser's callers have nothing else to show.
    if (!GetParam().valid) {
        EXPECT_FALSE(error.empty());
    }
}

// The two accepted texts show what is tolerated: CR LF line ends and names the parser does not
// know, so a later manifest may add lines. The refused ones cover the heading, file names with
// folders, a package without its hash, malformed or huge sizes, repeated names, versions that are
// not dotted numbers, control bytes and total length. The NUL case passes the length 26, 24
// characters of heading plus the line feed and the NUL, since a plain literal would end before the
// byte under test. The last case exceeds kMaxManifestSize by the 25 characters of its first line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ManifestTest,
    testing::Values(
        ManifestCase{"package", "Calyra update manifest 1\nversion 3.4\npackage a.deb\npackage-size 10\npackage-sha256 " +
                                    kHash + "\n",
                     true},
        ManifestCase{"CR LF and unknown names", "Calyra update manifest 1\r\nfuture thing\r\n", true},
        ManifestCase{"no heading", "version 3.4\n", false},
        ManifestCase{"package with a folder", "Calyra update manifest 1\nversion 3.4\npackage ../a.deb\npackage-size 1\n"
                                              "package-sha256 " + kHash + "\n",
                     false},
        ManifestCase{"package without hash", "Calyra update manifest 1\nversion 3.4\npackage a.deb\npackage-size 1\n",
                     false},
        ManifestCase{"short hash", "Calyra update manifest 1\ndocs d.tar\ndocs-size 1\ndocs-sha256 abc\n", false},
        ManifestCase{"size no number", "Calyra update manifest 1\ndocs d.tar\ndocs-size -1\ndocs-sha256 " + kHash + "\n",
                     false},
        ManifestCase{"size too large",
                     "Calyra update manifest 1\ndocs d.tar\ndocs-size 99999999999\ndocs-sha256 " + kHash + "\n", false},
        ManifestCase{"name twice", "Calyra update manifest 1\nversion 3.4\nversion 3.5\n", false},
        ManifestCase{"version not dotted numbers", "Calyra update manifest 1\nversion 3.4;rm\n", false},
        ManifestCase{"target outside the prefix", "Calyra update manifest 1\ndocs-target /etc\n", false},
        ManifestCase{"NUL byte", std::string("Calyra update manifest 1\n\0", 26), false},
        ManifestCase{"too large", "Calyra update manifest 1\n" + std::string(kMaxManifestSize, 'x'), false}));

// Verification covers the exact bytes: one added space is enough to fail, and so is a shortened
// signature.
TEST(UpdateSignatureTest, OnlyTheKeysSignatureOfTheExactTextVerifies) {
    calytest::ScratchFolder folder;
    updatestest::TestUpdateKey key(folder.Path());
    const QByteArray text = "Calyra update manifest 1\nversion 9.9\n";
    const QByteArray signature = key.Sign(text);
    const auto installed = InstalledPublicKey();
    ASSERT_TRUE(installed);
    EXPECT_TRUE(VerifySignature(text.toStdString(), signature.toStdString(), *installed));
    EXPECT_FALSE(VerifySignature(text.toStdString() + " ", signature.toStdString(), *installed));
    EXPECT_FALSE(VerifySignature(text.toStdString(), signature.left(63).toStdString(), *installed));
    fs::create_directory(folder.Path() / "other");
    updatestest::TestUpdateKey other(folder.Path() / "other");
    // Creating the second key makes it the installed one, so the key is read again here. The
    // variable installed still holds the first key, under which this signature would verify.
    EXPECT_FALSE(VerifySignature(text.toStdString(), signature.toStdString(), *InstalledPublicKey()))
        << "another key";
}

TEST(UpdateSignatureTest, KeyFileMustHoldExactly64HexDigits) {
    calytest::ScratchFolder folder;
    const fs::path file = folder.Path() / "key";
    // Each of these streams is a temporary that closes at the end of its statement. The text is
    // therefore on disk before ReadPublicKey opens the file, and each new stream replaces the
    // former content.
    std::ofstream(file) << std::string(63, 'a');
    EXPECT_FALSE(ReadPublicKey(file.string()));
    // Blanks around the digits and capital letters are accepted; just the count and kind of the
    // digits matter.
    std::ofstream(file) << "  " << std::string(64, 'A') << "\n";
    EXPECT_TRUE(ReadPublicKey(file.string()));
    // The length is right at 64, but z is no hexadecimal digit.
    std::ofstream(file) << std::string(62, 'a') << "zz";
    EXPECT_FALSE(ReadPublicKey(file.string()));
    // Whatever follows the key counts too, however far on.
    std::ofstream(file) << std::string(64, 'a') << std::string(200, ' ') << "x";
    EXPECT_FALSE(ReadPublicKey(file.string()));
    // The counterpart of the case before: 256 characters in all, of which the 192 after the key
    // are blanks, and the key is accepted. Trailing blanks do no harm; other trailing text does.
    std::ofstream(file) << std::string(64, 'a') << std::string(192, ' ');
    EXPECT_TRUE(ReadPublicKey(file.string()));
    EXPECT_FALSE(ReadPublicKey((folder.Path() / "missing").string()));
}

TEST(UpdateVersionTest, ComparesPartsAsNumbers) {
    // Compared as text, "3.10" would come before "3.9". As numbers, 10 is greater than 9. A
    // missing part counts as 0, which makes 3.2 equal to 3.2.0 but older than 3.2.1.
    EXPECT_EQ(CompareVersions("3.10", "3.9"), 1);
    EXPECT_EQ(CompareVersions("3.2", "3.2.0"), 0);
    EXPECT_EQ(CompareVersions("3.2", "3.2.1"), -1);
    EXPECT_EQ(ProgramControlFile(3, 10), "CALYRA310.INF") << "numbers are not padded";
}

// Backslashes become slashes and a folder below the prefix ends in exactly one slash, whether or
// not the input had one. The bare prefix gets no slash added. Text without the prefix comes back
// untouched, its backslashes included.
TEST(UpdatePrefixTest, WebDocsPrefixBecomesTheDocumentsFolder) {
    EXPECT_EQ(ConvertDocumentsPrefix("{WEBDOCS}", "/docs"), "/docs");
    EXPECT_EQ(ConvertDocumentsPrefix("{WEBDOCS}\\Videos", "/docs"), "/docs/Videos/");
    EXPECT_EQ(ConvertDocumentsPrefix("{WEBDOCS}\\Videos\\", "/docs"), "/docs/Videos/");
    EXPECT_EQ(ConvertDocumentsPrefix("plain\\path", "/docs"), "plain\\path");
}

// ---- the documentation archive ----

struct ArchiveCase {
    const char* what;
    // The fields of an item are its name, the tar type flag, the content, the link target and
    // whether to damage the header. The flags are those of the tar format: '0' a file, '1' a hard
    // link, '2' a symbolic link, '3' a character device, '5' a folder and 'x' an extended header.
    std::vector<TarItem> items;
};

class HostileArchiveTest : public testing::TestWithParam<ArchiveCase> {};

TEST_P(HostileArchiveTest, IsRefusedWithNothingWritten) {
    calytest::ScratchFolder folder;
    const fs::path archive = folder.Path() / "docs.tar";
    const fs::path docs = folder.Path() / "docs";
    QFile out(QString::fromStdString(archive.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A harmless file comes first in each archive. Unpacking entry by entry would have written it
    // before reaching the bad one, so its absence shows that the whole archive is checked before
    // the first write.
    std::vector<TarItem> items = {{"first.txt", '0', "written first?", "", false}};
    for (const TarItem& item : GetParam().items) {
        items.push_back(item);
    }
    out.write(updatestest::Tar(items));
    out.close();
    std::vector<std::string> installed;
    std::string error;
    EXPECT_FALSE(UnpackArchive(archive.string(), docs.string(), installed, error)) << GetParam().what;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(installed.empty());
    EXPECT_FALSE(fs::exists(docs / "first.txt")) << "nothing is written before every entry was checked";
    // An entry named ../evil, taken from the docs folder, would land here, and so would
    // a/../../evil.
    EXPECT_FALSE(fs::exists(folder.Path() / "evil")) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileArchiveTest,
    testing::Values(ArchiveCase{"absolute path", {{"/tmp/evil", '0', "x", "", false}}},
                    ArchiveCase{"parent folder", {{"../evil", '0', "x", "", false}}},
                    ArchiveCase{"parent folder inside", {{"a/../../evil", '0', "x", "", false}}},
                    ArchiveCase{"backslash", {{"..\\evil", '0', "x", "", false}}},
                    ArchiveCase{"symbolic link", {{"evil", '2', "", "/etc/passwd", false}}},
                    ArchiveCase{"hard link", {{"evil", '1', "", "first.txt", false}}},
                    ArchiveCase{"device", {{"evil", '3', "", "", false}}},
                    ArchiveCase{"extension header", {{"evil", 'x', "path=../evil\n", "", false}}},
                    ArchiveCase{"damaged header", {{"evil", '0', "x", "", true}}}));

TEST(DocumentArchiveTest, UnpacksFilesAndFoldersInsideTheFolder) {
    calytest::ScratchFolder folder;
    const fs::path archive = folder.Path() / "docs.tar";
    QFile out(QString::fromStdString(archive.string()));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The leading "./" and the separate folder entry are both accepted. 1500 bytes fill two blocks
    // of 512 and part of a third, so the 36 bytes of padding must not end up in the file.
    out.write(updatestest::Tar({{"./Manuals/", '5', "", "", false},
                                {"Manuals/Guide.pdf", '0', QByteArray(1500, 'g'), "", false},
                                {"readme.txt", '0', "read me", "", false},
                                {"empty.txt", '0', "", "", false}}));
    out.close();
    std::vector<std::string> installed;
    std::string error;
    ASSERT_TRUE(UnpackArchive(archive.string(), (folder.Path() / "docs").string(), installed, error)) << error;
    // The list names files in archive order. Folders are left out, an empty file is not.
    EXPECT_EQ(installed, (std::vector<std::string>{"Manuals/Guide.pdf", "readme.txt", "empty.txt"}));
    EXPECT_EQ(ReadText(folder.Path() / "docs/Manuals/Guide.pdf"), std::string(1500, 'g'));
    EXPECT_EQ(ReadText(folder.Path() / "docs/readme.txt"), "read me");
}

TEST(DocumentArchiveTest, LinkAlreadyInTheFolderIsNotFollowed) {
    calytest::ScratchFolder folder;
    const fs::path docs = folder.Path() / "docs";
    const fs::path outside = folder.Path() / "outside";
    fs::create_directories(docs);
    fs::create_directories(outside);
    // Two ways out of the folder: a link in place of a parent folder and a link in place of the
    // file itself. The target "victim" does not exist, so an existence check that follows links
    // would report nothing there, yet opening the name for writing would create the file outside.
    fs::create_directory_symlink(outside, docs / "Manuals");
    fs::create_symlink(outside / "victim", docs / "readme.txt");
    for (const std::string& name : {std::string("Manuals/Guide.pdf"), std::string("readme.txt")}) {
        const fs::path archive = folder.Path() / "docs.tar";
        QFile out(QString::fromStdString(archive.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(updatestest::Tar({{name, '0', "through the link", "", false}}));
        out.close();
        std::vector<std::string> installed;
        std::string error;
        EXPECT_FALSE(UnpackArchive(archive.string(), docs.string(), installed, error)) << name;
        EXPECT_TRUE(fs::is_empty(outside)) << name;
    }
}

TEST(DocumentArchiveTest, TruncatedArchiveIsRefused) {
    QByteArray tar = updatestest::Tar({{"a.txt", '0', QByteArray(2000, 'a'), "", false}});
    std::vector<TArchiveEntry> entries;
    std::string error;
    // The entry takes a header of 512 bytes and 2000 bytes of content, so its content ends at
    // 2512. The cuts fall inside the header, right after it, and after 512 and 1536 bytes of
    // content. Each must be refused, not listed as a shorter file.
    for (const int keep : {100, 512, 1024, 2048}) {
        std::istringstream in(tar.left(keep).toStdString());
        EXPECT_FALSE(ListArchive(in, entries, error)) << keep;
    }
    std::istringstream whole(tar.toStdString());
    EXPECT_TRUE(ListArchive(whole, entries, error)) << error;
}

// ---- whole update runs against the local server ----

class UpdateRunTest : public testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test runs without its
    // server. The test CA has to be added before the first request, or the local server's
    // certificate would not be accepted. The timeouts are short to let the time-out case end
    // quickly. The documents folder is only named, not created: unpacking has to do that.
    void SetUp() override {
        ASSERT_TRUE(server_.Start());
        ASSERT_TRUE(online::AddTrustedCaFile(testsupport::TestReportServer::TestCaFile()));
        online::SetTimeouts({2000, 2000, 1500});
        docs_ = folder_.Path() / "docs";
    }
    // The timeouts are held outside the fixture, so they are reset for whatever test comes next.
    void TearDown() override { online::SetTimeouts({}); }

    // An empty url means the fixture's own server; the failure cases pass others. The current
    // version 3.3.0 decides the outcome: an offer of 3.4.0 is newer, one of 3.3.0 is not.
    TUpdateOptions ProgramOptions(const std::string& url = {}) const {
        TUpdateOptions options;
        options.Kind = TUpdateKind::Program;
        options.ServerURL = url.empty() ? server_.BaseUrl().toStdString() + "/updates" : url;
        options.ControlFile = "CALYRA33.INF";
        options.CurrentVersion = "3.3.0";
        return options;
    }
    TUpdateOptions DocumentOptions() const {
        TUpdateOptions options;
        options.Kind = TUpdateKind::Documents;
        options.ServerURL = server_.BaseUrl().toStdString() + "/updates";
        options.ControlFile = "webdoc.inf";
        options.DocumentsFolder = docs_.string();
        return options;
    }
    // Puts the manifest, its signature and the package on the server.
    void Offer(const QByteArray& manifest, const QByteArray& signature, const QByteArray& package) {
        server_.AddFile("/updates/CALYRA33.INF", manifest);
        server_.AddFile("/updates/CALYRA33.INF.sig", signature);
        // The package lies in a folder named after the control file without its extension. Its
        // name here is fixed, so a manifest has to name calyra_3.4.0.deb for the download to be
        // found, whatever version it states.
        server_.AddFile("/updates/CALYRA33/calyra_3.4.0.deb", package);
    }
    int Run(TUpdateRun& run) {
        // StartUpdate returns once the run has ended, so the state read next is the final one. The
        // cancellation test needs a TUpdateThread for that reason.
        run.StartUpdate();
        return run.State();
    }

    // The order of these members matters: the TMPDIR scope and the key both use the folder's path
    // when they are constructed, so the folder must come first. It is also destroyed after them.
    calytest::ScratchFolder folder_;
    // Downloads go to the private folder below the test's own TMPDIR.
    calytest::EnvironmentScope temp_{"TMPDIR", folder_.Path().string()};
    updatestest::TestUpdateKey key_{folder_.Path()};
    testsupport::TestReportServer server_;
    fs::path docs_;
    // The end differs from the rest, so a lost or misplaced last piece changes the content as well
    // as the length.
    const QByteArray package_ = QByteArray(70000, 'p') + "end of package";
};

TEST_F(UpdateRunTest, GoodSignatureAndHashGiveAVerifiedPackage) {
    // The last argument marks a service update, which ServiceUpdate has to report below.
    const QByteArray manifest = updatestest::ProgramManifest("3.4.0", "calyra_3.4.0.deb", package_, true);
    Offer(manifest, key_.Sign(manifest), package_);
    TUpdateOptions options = ProgramOptions();
    options.LogFile = (folder_.Path() / "CALYRAUPDATE.LOG").string();
    TUpdateRun run(options);
    ASSERT_EQ(Run(run), usProgramReady) << run.GetUpdateMessage();
    EXPECT_EQ(run.Percent(), 100);
    const std::string log = ReadText(options.LogFile);
    EXPECT_NE(log.find("Downloading version 3.4.0"), std::string::npos) << log;
    EXPECT_NE(log.find("has been downloaded and verified"), std::string::npos) << log;
    EXPECT_TRUE(run.ServiceUpdate());
    const std::string package = run.GetUpdateFile();
    EXPECT_EQ(QByteArray::fromStdString(ReadText(package)), package_);
    EXPECT_EQ(run.VerifiedSha256(), updatestest::Sha256Hex(package_));
    // The mask leaves just the read, write and execute bits, so set-group or sticky bits inherited
    // from the surroundings do not disturb the comparison. What remains must be the owner's three
    // bits.
    EXPECT_EQ(fs::status(fs::path(package).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all)
        << "downloads go to a private folder";
}

TEST_F(UpdateRunTest, PackageIsDeletedUnlessHandedOver) {
    const QByteArray manifest = updatestest::ProgramManifest("3.4.0", "calyra_3.4.0.deb", package_);
    Offer(manifest, key_.Sign(manifest), package_);
    std::string kept;
    std::string dropped;
    {
        TUpdateRun run(ProgramOptions());
        ASSERT_EQ(Run(run), usProgramReady);
        // TakeUpdate passes the file on to the caller: it outlives the run, and deleting it
        // becomes the caller's task, as the end of this test does. GetUpdateFile in the next block
        // merely tells the path, so that file goes when the run is destroyed. The blocks end both
        // runs before the checks.
        kept = run.TakeUpdate().Package;
    }
    {
        TUpdateRun run(ProgramOptions());
        ASSERT_EQ(Run(run), usProgramReady);
        dropped = run.GetUpdateFile();
    }
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(dropped));
    fs::remove(kept);
}

TEST_F(UpdateRunTest, SameOrOlderVersionIsUpToDate) {
    const QByteArray manifest = updatestest::ProgramManifest("3.3.0", "calyra_3.4.0.deb", package_);
    Offer(manifest, key_.Sign(manifest), package_);
    TUpdateRun run(ProgramOptions());
    EXPECT_EQ(Run(run), usUpToDate);
    // The version is compared before the download, so an offer that is no newer costs no package
    // request.
    EXPECT_EQ(server_.RequestCount("GET /updates/CALYRA33/calyra_3.4.0.deb"), 0);
}

// The text does more than describe: the test picks what to spoil by comparing it. A text that
// matches none of the branches leaves a good update in place, which then fails on the state.
struct FailureCase {
    const char* what;
    int state;
};

// WithParamInterface adds the parameter without a second testing::Test base, which UpdateRunTest
// already brings.
class UpdateFailureTest : public UpdateRunTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(UpdateFailureTest, InstallsNothingAndSaysWhy) {
    const std::string what = GetParam().what;
    QByteArray manifest = updatestest::ProgramManifest("3.4.0", "calyra_3.4.0.deb", package_);
    // Signed before anything is spoiled. In the "bad signature" case the manifest changes
    // afterwards and the signature no longer fits its text.
    QByteArray signature = key_.Sign(manifest);
    QByteArray served = package_;
    std::string url;
    if (what == "bad signature") {
        manifest.replace("3.4.0", "3.5.0");
    } else if (what == "hash mismatch") {
        // The length stays the same, so the hash has to catch this. The next two cases change the
        // length by one byte in either direction.
        served[100] = 'X';
    } else if (what == "truncated download") {
        served.chop(1);
    } else if (what == "oversized download") {
        served.append('+');
    } else if (what == "manifest missing") {
        // An empty manifest skips Offer below. The server then runs but has none of the files,
        // which counts as refused and not as a failed connection.
        manifest.clear();
    } else if (what == "time-out") {
        server_.SetBehaviour(testsupport::ServerService::Files, "GET /updates/CALYRA33.INF",
                             {testsupport::Misbehaviour::Timeout, 0});
    } else if (what == "server down") {
        url = "https://localhost:1/updates";
    } else if (what == "not https") {
        // The port is that of the running server, so the scheme is what stops this run, with
        // usNotAvailable and not usCannotConnect.
        url = "http://localhost:" + std::to_string(server_.Port()) + "/updates";
    }
    if (!manifest.isEmpty()) {
        Offer(manifest, signature, served);
    }
    TUpdateRun run(ProgramOptions(url));
    EXPECT_EQ(Run(run), GetParam().state) << what << ": " << run.GetUpdateMessage();
    EXPECT_FALSE(run.GetUpdateMessage().empty()) << what;
    EXPECT_TRUE(run.GetUpdateFile().empty()) << what;
    EXPECT_FALSE(run.TakeUpdate().Present()) << what;
}

INSTANTIATE_TEST_SUITE_P(Failures, UpdateFailureTest,
                         testing::Values(FailureCase{"bad signature", usRefused}, FailureCase{"hash mismatch", usRefused},
                                         FailureCase{"truncated download", usRefused},
                                         FailureCase{"oversized download", usRefused},
                                         FailureCase{"manifest missing", usRefused},
                                         FailureCase{"time-out", usCannotConnect},
                                         FailureCase{"server down", usCannotConnect},
                                         FailureCase{"not https", usNotAvailable}));

TEST_F(UpdateRunTest, CertificateForAnotherHostIsRefused) {
    testsupport::TestReportServer other(testsupport::ServerCertificate::OtherHost);
    ASSERT_TRUE(other.Start());
    // The manifest carries a proper signature, so the signature is not what stops this run.
    const QByteArray manifest = updatestest::ProgramManifest("3.4.0", "calyra_3.4.0.deb", package_);
    other.AddFile("/updates/CALYRA33.INF", manifest);
    other.AddFile("/updates/CALYRA33.INF.sig", key_.Sign(manifest));
    TUpdateRun run(ProgramOptions(other.BaseUrl().toStdString() + "/updates"));
    EXPECT_EQ(Run(run), usRefused) << run.GetUpdateMessage();
    EXPECT_TRUE(run.GetUpdateFile().empty());
}

TEST_F(UpdateRunTest, WithoutAnInstalledKeyNothingIsFetched) {
    SetPublicKeyFile((folder_.Path() / "no-such-key").string());
    TUpdateRun run(ProgramOptions());
    EXPECT_EQ(Run(run), usNotAvailable);
    // Without a key no signature could be checked, so the run ends before asking for the manifest.
    EXPECT_EQ(server_.RequestCount("GET /updates/CALYRA33.INF"), 0);
    // Puts the fixture's key back. The checks above are EXPECTs, which do not leave the test, so
    // this line is reached even if they fail.
    SetPublicKeyFile(key_.KeyFile().string());
}

TEST_F(UpdateRunTest, CancelledDownloadEndsFinishedWithItsFileGone) {
    const QByteArray manifest = updatestest::ProgramManifest("3.4.0", "calyra_3.4.0.deb", package_);
    Offer(manifest, key_.Sign(manifest), package_);
    // Just the package request hangs. The manifest and its signature arrive normally, which brings
    // the run to usDownloading and holds it there.
    server_.SetBehaviour(testsupport::ServerService::Files, "GET /updates/CALYRA33/calyra_3.4.0.deb",
                         {testsupport::Misbehaviour::Timeout, 0});
    // Replaces the short timeout from SetUp. With 1500 the stalled request could end by itself;
    // with 60000 an end within the 30 seconds checked below has to come from the cancellation.
    online::SetTimeouts({2000, 2000, 60000});
    auto run = std::make_shared<TUpdateRun>(ProgramOptions());
    TUpdateThread thread(run);
    QElapsedTimer waited;
    waited.start();
    // The run works on the other thread, so its state is polled. The limit of 10 seconds keeps a
    // run that never gets this far from hanging the test.
    while (run->State() != usDownloading && waited.elapsed() < 10000) {
        QThread::msleep(10);
    }
    ASSERT_EQ(run->State(), usDownloading);
    const std::string folder = DownloadFolder();
    run->CancelUpdate();
    thread.WaitFor();
    EXPECT_EQ(run->State(), usFinished);
    EXPECT_LT(waited.elapsed(), 30000);
    run.reset();
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a test for the prefix.
        EXPECT_EQ(entry.path().filename().string().rfind("calyra-", 0), std::string::npos) << entry.path();
    }
}

TEST_F(UpdateRunTest, DocumentationIsUnpackedIntoTheDocumentsFolder) {
    const QByteArray tar = updatestest::Tar({{"Guide.pdf", '0', "%PDF guide", "", false}});
    const QByteArray manifest = updatestest::DocumentsManifest("webdoc-1.tar", tar, "New guide", "Guide.pdf");
    server_.AddFile("/updates/webdoc.inf", manifest);
    server_.AddFile("/updates/webdoc.inf.sig", key_.Sign(manifest));
    server_.AddFile("/updates/webdoc/webdoc-1.tar", tar);
    TUpdateRun run(DocumentOptions());
    ASSERT_EQ(Run(run), usDocumentsInstalled) << run.GetUpdateMessage();
    EXPECT_EQ(ReadText(docs_ / "Guide.pdf"), "%PDF guide");
    EXPECT_EQ(run.GetUpdateMessage(), "New guide");
    EXPECT_EQ(run.GetUpdateFile(), (docs_ / "Guide.pdf").string());
    EXPECT_EQ(run.VerifiedSha256(), updatestest::Sha256Hex(tar));

    TUpdateOptions again = DocumentOptions();
    // The hash of the archive identifies the installed documentation. When the manifest names the
    // same hash, the run ends as usFinished and not as usDocumentsInstalled.
    again.InstalledDocs = updatestest::Sha256Hex(tar);
    TUpdateRun second(again);
    EXPECT_EQ(Run(second), usFinished) << "the same documentation is not fetched again";
}

TEST_F(UpdateRunTest, HostileDocumentationInstallsNothing) {
    // Signature, size and hash all fit this archive, so the refusal has to come from the paths. As
    // in the archive tests, the harmless file comes first and must not be written either.
    const QByteArray tar = updatestest::Tar({{"ok.txt", '0', "ok", "", false}, {"../escape.txt", '0', "x", "", false}});
    const QByteArray manifest = updatestest::DocumentsManifest("webdoc-1.tar", tar, "", "../../etc/passwd");
    server_.AddFile("/updates/webdoc.inf", manifest);
    server_.AddFile("/updates/webdoc.inf.sig", key_.Sign(manifest));
    server_.AddFile("/updates/webdoc/webdoc-1.tar", tar);
    TUpdateRun run(DocumentOptions());
    EXPECT_EQ(Run(run), usRefused);
    EXPECT_FALSE(fs::exists(docs_ / "ok.txt"));
    EXPECT_FALSE(fs::exists(folder_.Path() / "escape.txt"));
}

// ---- the installer and the elevated helper ----

// A fake package tool or installer: writes its arguments, one a line, and
// the content of its last argument into files of the test's.
fs::path FakeProgram(const fs::path& folder, const std::string& name) {
    const fs::path script = folder / name;
    const std::string record = (folder / (name + ".args")).string();
    // The arguments go to a ".part" file, then the last argument's content is copied, and the
    // rename comes last. Once the record exists under its final name, both files are complete,
    // which is what ArgumentsOf relies on. The quotes around $last keep a path with blanks in one
    // piece.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do last=\"$a\"; printf '%s\\n' \"$a\"; done > '" << record
                          << ".part'\ncat \"$last\" > '" << record << ".last'\nmv '" << record << ".part' '" << record
                          << "'\n";
    // Makes the script executable. The stream above has closed by then, as Linux refuses to
    // execute a file that is still open for writing.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

std::string ArgumentsOf(const fs::path& script) {
    const fs::path record = script.string() + ".args";
    QElapsedTimer waited;
    waited.start();
    // The program may still be running when the call that started it returns, so the record is
    // awaited for up to 5 seconds. An empty result means that it did not appear.
    while (!fs::exists(record) && waited.elapsed() < 5000) {
        QThread::msleep(10);
    }
    return fs::exists(record) ? ReadText(record) : std::string();
}

class InstallerTest : public testing::Test {
protected:
    void SetUp() override {
        fake_ = FakeProgram(folder_.Path(), "fake-installer");
        SetInstallerCommand({fake_.string(), "--fake"});
        // A name that a shell would split at the blanks and the semicolon and in which it would
        // run $(rm). It has to arrive as one unchanged argument, which shows that no shell takes
        // part.
        update_.Package = (folder_.Path() / "pkg with space; $(rm).deb").string();
        update_.Manifest = (folder_.Path() / "manifest").string();
        update_.Signature = (folder_.Path() / "signature").string();
        // Matches the content written to the package below, without a line end. The manifest and
        // signature are paths only, with no files behind them; the fake program opens just its
        // last argument.
        update_.Sha256 = updatestest::Sha256Hex("package");
        std::ofstream(update_.Package) << "package";
    }
    // Returns to the default command, which InstallerDefaultTest expects to find.
    void TearDown() override { SetInstallerCommand({}); }

    calytest::ScratchFolder folder_;
    fs::path fake_;
    TVerifiedUpdate update_;
};

TEST_F(InstallerTest, ReceivesExactlyTheVerifiedFiles) {
    std::string error;
    ASSERT_TRUE(StartInstaller(update_, error)) << error;
    // The command's own arguments come first, followed by manifest, signature and package in this
    // order. UpdateHelperTest passes the helper its files in the same order.
    EXPECT_EQ(ArgumentsOf(fake_), "--fake\n" + update_.Manifest + "\n" + update_.Signature + "\n" + update_.Package + "\n");
}

TEST_F(InstallerTest, ChangedFileIsNotHandedOn) {
    // The hash in update_ dates from SetUp and no longer fits. StartInstaller has to compute it
    // again from the file at the moment of handing over, not rely on the earlier check.
    std::ofstream(update_.Package) << "changed";
    std::string error;
    EXPECT_FALSE(StartInstaller(update_, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(fake_.string() + ".args")) << "the installer is never started";
}

TEST(InstallerDefaultTest, IsTheHelperBesideTheProgramUnderPkexec) {
    const std::vector<std::string> command = InstallerCommand();
    ASSERT_EQ(command.size(), 2u);
    EXPECT_EQ(command[0], "/usr/bin/pkexec");
    EXPECT_EQ(fs::path(command[1]).filename(), "calyra-install-update");
    // An absolute path leaves nothing to a search through PATH.
    EXPECT_TRUE(fs::path(command[1]).is_absolute());
}

// The elevated helper, run as the tests' build of it with the test key and
// a fake package tool.
class UpdateHelperTest : public testing::Test {
protected:
    // Also called directly by RefusesWhatDoesNotVerify, once for each case, so it must remain
    // repeatable.
    void SetUp() override {
        tool_ = FakeProgram(folder_.Path(), "fake-dpkg");
        manifest_ = updatestest::ProgramManifest("3.4.0", "calyra_3.4.0.deb", package_);
        Write("manifest", manifest_);
        Write("signature", key_.Sign(manifest_));
        Write("package", package_);
    }
    void Write(const std::string& name, const QByteArray& bytes) {
        // Opening for writing alone empties an existing file, so a shorter content leaves no old
        // bytes behind. The destructor closes the file when the function returns.
        QFile out(QString::fromStdString((folder_.Path() / name).string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Runs the helper as a process of its own and returns its exit code: 0 when the package was
    // installed, 2 when it was refused. TMPDIR is set in the child's environment only. The error
    // output is kept in stderr_ for the checks and messages of the tests.
    int RunHelper() {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(folder_.Path().string()));
        helper.setProcessEnvironment(environment);
        helper.start(CALYRA_UPDATE_HELPER,
                     {"--key", QString::fromStdString(key_.KeyFile().string()), "--installer",
                      QString::fromStdString(tool_.string()), QString::fromStdString((folder_.Path() / "manifest").string()),
                      QString::fromStdString((folder_.Path() / "signature").string()),
                      QString::fromStdString((folder_.Path() / "package").string())});
        EXPECT_TRUE(helper.waitForFinished(20000));
        stderr_ = helper.readAllStandardError().toStdString();
        return helper.exitCode();
    }
    bool ToolRan() const { return fs::exists(tool_.string() + ".args"); }

    calytest::ScratchFolder folder_;
    updatestest::TestUpdateKey key_{folder_.Path()};
    fs::path tool_;
    QByteArray manifest_;
    // 100004 bytes in all. The "package changed" case uses the same length on purpose.
    const QByteArray package_ = QByteArray(100000, 'q') + "tail";
    std::string stderr_;
};

TEST_F(UpdateHelperTest, InstallsItsOwnVerifiedCopy) {
    EXPECT_EQ(RunHelper(), 0) << stderr_;
    const std::string args = ArgumentsOf(tool_);
    ASSERT_EQ(args.rfind("-i\n", 0), 0u) << args;
    // Takes the path out of "-i", a line feed, the path and a final line feed. The first 3
    // characters and the last one go: 14 characters in all would leave a path of 10.
    const std::string copy = args.substr(3, args.size() - 4);
    // The name comes from the manifest; the file handed to the helper is called just "package".
    EXPECT_EQ(fs::path(copy).filename(), "calyra_3.4.0.deb");
    EXPECT_NE(fs::path(copy).parent_path(), folder_.Path()) << "not the user's file";
    // The copy itself is gone by now, so its content is checked through what the fake tool
    // recorded while it ran.
    EXPECT_EQ(QByteArray::fromStdString(ReadText(tool_.string() + ".args.last")), package_);
    EXPECT_FALSE(fs::exists(copy)) << "the copy goes once installed";
}

TEST_F(UpdateHelperTest, RefusesWhatDoesNotVerify) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
    };
    std::vector<Case> cases = {
        {"bad signature", [this] { Write("manifest", manifest_ + "service 1\n"); }},
        {"package changed", [this] { Write("package", QByteArray(100004, 'x')); }},
        {"package longer", [this] { Write("package", package_ + "+"); }},
        {"package shorter", [this] { Write("package", package_.chopped(1)); }},
        {"package a link", [this] {
             // The link can be created only once the file is gone, as create_symlink fails on an
             // existing name.
             fs::remove(folder_.Path() / "package");
             fs::create_symlink(folder_.Path() / "manifest", folder_.Path() / "package");
         }},
    };
    // Signed and whole, but not newer than the program the helper came with.
    auto version = [this](const std::string& v) {
        // The inner function runs later, from the loop, when the parameter v no longer exists, so
        // the text is captured by value. Unlike the "bad signature" case, it signs the new
        // manifest again.
        return [this, v] {
            manifest_ = updatestest::ProgramManifest(v, "calyra_old.deb", package_);
            Write("manifest", manifest_);
            Write("signature", key_.Sign(manifest_));
        };
    };
    const std::vector<Case> older = {
        {"same version", version(CALYRA_INSTALLED_VERSION)},
        {"same version, shorter", version(std::string(CALYRA_INSTALLED_VERSION).substr(0, 3))},
        {"older version", version("0.0.1")},
    };
    cases.insert(cases.end(), older.begin(), older.end());
    for (const Case& c : cases) {
        SetUp();
        c.spoil();
        // Exit code 2 stands for a refusal. Checking for this value and not just for failure keeps
        // a crash or a helper that did not start from passing as one.
        EXPECT_EQ(RunHelper(), 2) << c.what;
        EXPECT_NE(stderr_.find("nothing was installed"), std::string::npos) << c.what << ": " << stderr_;
        EXPECT_FALSE(ToolRan()) << c.what;
    }
}

} // namespace
