// The report request's own pieces: the request id, the certifying text, the
// description of the recording, the private and anonymised upload file,
// and the two conversations with the report server, with each way they can
// fail (a table per conversation) against the local test server.

#include "app/reports/OnlineProgress.h"
#include "app/reports/OnlineTransport.h"
#include "app/reports/ReportRequest.h"
#include "app/reports/ReportServer.h"
#include "data/RawDataFile.h"
#include "database/FileCompression.h"
#include "platform/win/TempFile.h"
#include "tests/app/reports/ReportRoadSupport.h"
#include "tests/docview/core/TestRecordings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <atomic>
#include <chrono>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace calyra::reports;
using testsupport::Behaviour;
using testsupport::Misbehaviour;
using testsupport::ServerService;

// Reads the file byte for byte: binary mode and the stream buffer iterator skip no white space and
// change no line ends. A missing file gives an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReportRequestTest, ARequestIdIsAnUpperCaseGuidWithoutBraces) {
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i) {
        const std::string id = NewRequestId();
        // regex_match has to cover the whole string, so braces, lower-case digits or trailing
        // characters would fail.
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
            << id;
        seen.insert(id);
    }
    // The set drops duplicates, so a size of 20 means that no identifier came twice.
    EXPECT_EQ(seen.size(), 20u);
}

TEST(ReportRequestTest, TheCertifyingTextCarriesBothPricesEvenWhenEmpty) {
    // The first argument is the price of the report, the second the one billed in the case of an
    // error; two different amounts show up a swap.
    const std::string text = CertifyingText("120.00", "25.00");
    EXPECT_NE(text.find("billed $120.00 US for the report"), std::string::npos);
    EXPECT_NE(text.find("you will be billed $25.00 US)."), std::string::npos);
    // The apostrophe is the single byte 0x92 of code page 1252, not UTF-8. The escape ends before
    // the s, which is no hexadecimal digit.
    EXPECT_NE(text.find("this patient\x92s stomatognathic"), std::string::npos) << "code page 1252 quote";
    EXPECT_NE(text.find("results. You understand and agree to hold Halvorstead"), std::string::npos);
    // An empty price leaves "$ US" in the sentence; the sentence itself is not dropped.
    const std::string unpriced = CertifyingText("", "");
    EXPECT_NE(unpriced.find("billed $ US for the report"), std::string::npos);
}

TEST(ReportRequestTest, TheDescriptionStatesThePatientAndTheMeasurements) {
    TRequestFacts base;
    base.DoctorName = "Dr. Gray";
    base.Gender = "F";
    base.BirthYear = 1980;
    base.BirthMonth = 6;
    base.BirthDay = 15;
    // Month, day and year. It is the patient's 40th birthday to the day, so the age is 40; the
    // quick scan case below goes back one day and gets 39.
    base.RecordingDate = "06/15/2020";
    struct Case {
        const char* name;
        // Changes a copy of the base facts, so the fields a case does not name keep their
        // defaults, which for the excursions and the protrusion read as not measured.
        std::function<void(TRequestFacts&)> change;
        // Put at the end of the description as it is: the "\n" of the second case is not turned
        // into "\r\n".
        std::string narrative;
        std::string expected;
    } cases[] = {
        {"recorded, nothing measured", [](TRequestFacts&) {}, "",
         "Report Request from Dr. Gray\r\nPatient Gender: F\r\nPatient age: 40\r\n"
         "Max opening:  0.0 mm,  Lateral deflection:  0.0 mm \r\nNo left excursion measured.\r\n"
         "No right excursion measured.\r\nNo protrusion measured.\r\n\r\n"},
        {"open position (3, 4, 0), excursions 0 and 7, protrusion straight",
         [](TRequestFacts& f) {
             // The opening is the length of the position vector: the root of 3 * 3 + 4 * 4 + 0 * 0
             // is 5.0 mm. The lateral deflection is the third component alone, here 0, and then no
             // side is named.
             f.MaxOpenPosition[0] = 3;
             f.MaxOpenPosition[1] = 4;
             // 0 is a measured value and is printed as "0 mm"; only the untouched default gives
             // "No left excursion measured."
             f.LeftExcursion = 0;
             f.RightExcursion = 7;
             f.Protrusion = 5;
             // Direction 1 is straight and prints no letter, direction 2 prints L and direction 0
             // prints R.
             f.ProtrusionDirection = 1;
         },
         "Headaches reported.\n",
         "Report Request from Dr. Gray\r\nPatient Gender: F\r\nPatient age: 40\r\n"
         "Max opening:  5.0 mm,  Lateral deflection:  0.0 mm \r\nLeft Excurstion: 0 mm\r\n"
         "Right Excurstion: 7 mm\r\nProtrusion: 5 \r\nHeadaches reported.\n"},
        {"deflection to the right from the open position",
         [](TRequestFacts& f) {
             f.MaxOpenPosition[1] = 40;
             // The root of 40 * 40 + 3 * 3 is about 40.11, printed as 40.1. The sign of this
             // component picks the side: a negative value is to the right, and the number is
             // printed without its sign.
             f.MaxOpenPosition[2] = -3;
             f.Protrusion = 6;
             f.ProtrusionDirection = 2;
         },
         "",
         "Report Request from Dr. Gray\r\nPatient Gender: F\r\nPatient age: 40\r\n"
         "Max opening: 40.1 mm,  Lateral deflection:  3.0 mm to the right.\r\nNo left excursion measured.\r\n"
         "No right excursion measured.\r\nProtrusion: 6 L\r\n"},
        {"quick scan uses the entered values",
         [](TRequestFacts& f) {
             // With a quick scan the opening and the deflection come from the two entered fields.
             // The 99 below is set only to show that the open position is then ignored; a positive
             // deflection is to the left.
             f.QuickScan = true;
             f.MaximumOpening = 48;
             f.LateralDeflection = 2;
             f.MaxOpenPosition[1] = 99;
             f.Protrusion = 4;
             f.ProtrusionDirection = 0;
             f.RecordingDate = "06/14/2020";
         },
         "",
         "Report Request from Dr. Gray\r\nPatient Gender: F\r\nPatient age: 39\r\n"
         "Max opening: 48.0 mm,  Lateral deflection:  2.0 mm to the left.\r\nNo left excursion measured.\r\n"
         "No right excursion measured.\r\nProtrusion: 4 R\r\n"},
        {"no valid birth date",
         [](TRequestFacts& f) { f.BirthMonth = 13; }, "",
         "Report Request from Dr. Gray\r\nPatient Gender: F\r\nPatient age: unknown\r\n"
         "Max opening:  0.0 mm,  Lateral deflection:  0.0 mm \r\nNo left excursion measured.\r\n"
         "No right excursion measured.\r\nNo protrusion measured.\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRequestFacts facts = base;
        c.change(facts);
        EXPECT_EQ(RequestDescription(facts, c.narrative), c.expected);
    }
}

TEST(ReportRequestTest, AgeCountsWholeYearsAndRefusesImpossibleDates) {
    TRequestFacts f;
    // Born on a leap day: in a common year the birthday counts from March 1, so 02/28/2001 still
    // gives 0 years and 03/01/2001 gives 1.
    f.BirthYear = 2000;
    f.BirthMonth = 2;
    f.BirthDay = 29;
    // -1 stands for no age. It is the answer to a day that does not exist, a recording date before
    // the birth, an empty date and a date with text after it.
    const std::pair<const char*, int> cases[] = {
        {"02/28/2001", 0}, {"03/01/2001", 1}, {"02/29/2020", 20}, {"02/30/2020", -1},
        {"1/1/1999", -1},  {"", -1},          {"12/31/2019x", -1},
    };
    for (const auto& [date, age] : cases) {
        f.RecordingDate = date;
        EXPECT_EQ(AgeInYears(f), age) << date;
    }
}

TEST(ReportRequestTest, TheUploadFileIsPrivateAnonymousCompressedAndGoesWithItsObject) {
    docviewtest::EnsureQtApp();
    auto recording = docviewtest::MakeRecording();
    recording->PatientName("LEE, ANN");
    recording->PatientId("ID-4711");
    std::string path;
    {
        // The block ends the object's life early, so that the check after it can see whether the
        // file went with it.
        TUploadFile file(*recording);
        path = file.Path();
        ASSERT_FALSE(path.empty());
        EXPECT_EQ(path.rfind(win::UserTempFolder(), 0), 0u) << path;
        struct stat folder {};
        ASSERT_EQ(stat(win::UserTempFolder().c_str(), &folder), 0);
        // The folder is open to its owner alone, and the mask 077 below asks that the file grants
        // nothing to group or others.
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);
        EXPECT_TRUE(file.Compressed());
        const std::string packed = ReadAll(path);
        ASSERT_GE(packed.size(), 2u);
        // 1f 8b are the two bytes a gzip file starts with.
        EXPECT_EQ(static_cast<unsigned char>(packed[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(packed[1]), 0x8b);

        // file_uncompress replaces the file it is given, so it works on a copy and the upload file
        // stays as it was.
        const std::string copy = path + ".check";
        // The unnamed stream is closed at the end of this statement, so the copy is completely
        // written before it is unpacked.
        std::ofstream(copy, std::ios::binary) << packed;
        ASSERT_TRUE(file_uncompress(copy.c_str()));
        const std::string plain = ReadAll(copy);
        std::remove(copy.c_str());
        EXPECT_EQ(plain.find("LEE, ANN"), std::string::npos) << "the name is blanked in the upload";
        EXPECT_EQ(plain.find("ID-4711"), std::string::npos) << "and the patient's identifier";
        // The name as a recording named with spaces has it in its image.
        auto blank = docviewtest::MakeRecording();
        // The expected name is taken through the same saving and reading as the upload, so the
        // comparison does not depend on how the header stores a name made of spaces.
        blank->PatientName(std::string(25, ' ').c_str());
        std::stringstream blankImage;
        ASSERT_TRUE(blank->save(blankImage));
        blankImage.seekg(0);
        const RawDataFile blankHeader(blankImage);
        std::istringstream image(plain);
        const RawDataFile header(image);
        EXPECT_STREQ(header.PatientName(), blankHeader.PatientName());
        EXPECT_STREQ(header.Date(), recording->Date()) << "the rest of the header stays";
        // The blanking must happen on the way into the file: the recording in memory still has the
        // patient's name and identifier.
        EXPECT_STREQ(recording->PatientName(), "LEE, ANN") << "the recording keeps its name";
        EXPECT_STREQ(recording->PatientId(), "ID-4711");
    }
    // The destructor deletes the file. Path() is no longer at hand here, which is why the path was
    // copied out.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
}

// ---- the conversations against the local server ------------------------------------------

class ReportConversationTest : public ::testing::Test {
protected:
    void SetUp() override { docviewtest::EnsureQtApp(); }
    // GoogleTest makes a new fixture object for each test, so each starts with its own world,
    // without behaviours or request counts from another.
    onlinetest::ReportServerWorld world;
};

TEST_F(ReportConversationTest, ThePriceQueryIsOkOnlyWhenTheServerAnsweredThePrices) {
    struct Case {
        const char* name;
        std::function<void(onlinetest::ReportServerWorld&)> arrange;
        const char* password;
        // Refused is kept for a login the server turns down, as with the wrong password. The other
        // failures in the table, a login answered with a different status among them, give
        // Unavailable.
        TPriceQuery::Result result;
    } cases[] = {
        {"server answers", [](auto&) {}, onlinetest::kPassword, TPriceQuery::Ok},
        {"login refused", [](auto&) {}, "wrong", TPriceQuery::Refused},
        {"server down", [](auto& w) { w.SetServerUrl(onlinetest::ClosedServerUrl()); }, onlinetest::kPassword,
         TPriceQuery::Unavailable},
        {"not configured", [](auto& w) { w.SetServerUrl(""); }, onlinetest::kPassword, TPriceQuery::Unavailable},
        {"plain http refused",
         [](auto& w) { w.SetServerUrl("http://localhost:" + std::to_string(w.Server().Port())); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"login never answered",
         [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"login answers a server time-out",
         [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Status, 1}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"HTTP error", [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::HttpError}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"malformed answer",
         [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Malformed}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"SOAP fault", [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Fault}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"prices answered with an HTTP error",
         [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::HttpError}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"prices refused (iError)",
         [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Status, 2}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
        {"prices never answered",
         [](auto& w) { w.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Timeout}); },
         onlinetest::kPassword, TPriceQuery::Unavailable},
    };
    // Stays false throughout the table, so none of these queries can end as Cancelled.
    const std::atomic<bool> notCancelled{false};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Server().ClearBehaviours();
        // The cases for the closed server, the empty address and plain http change the address, so
        // it is set back before each case.
        world.SetServerUrl(world.Server().BaseUrl().toStdString());
        c.arrange(world);
        const TPriceQuery query = QueryPrices(onlinetest::kAccount, c.password, notCancelled);
        EXPECT_EQ(query.result, c.result);
        if (c.result == TPriceQuery::Ok) {
            EXPECT_EQ(query.ClinicianPrice, "120.00");
            EXPECT_EQ(query.ErrorPrice, "25.00");
        }
    }

    // The user's Cancel while the prices are awaited ends the query as
    // cancelled, with no prices, whatever the server does after.
    world.Server().ClearBehaviours();
    world.SetServerUrl(world.Server().BaseUrl().toStdString());
    world.Server().SetBehaviour(ServerService::Report, "QueryPrices", {Misbehaviour::Timeout});
    online::SetTimeouts({2000, 3000, 60000}); // a Cancel, not a time-out, ends the query
    // Shared by two threads: the one below sets it while the query reads it, hence atomic.
    std::atomic<bool> cancel{false};
    // QueryPrices blocks the calling thread until it has a result, so the Cancel has to come from
    // a second one.
    std::thread user([&] {
        while (world.Server().RequestCount("QueryPrices") == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        cancel = true;
    });
    const TPriceQuery query = QueryPrices(onlinetest::kAccount, onlinetest::kPassword, cancel);
    // The thread uses local variables by reference and must have ended before they go; destroying
    // a thread that was not joined would end the program.
    user.join();
    EXPECT_EQ(query.result, TPriceQuery::Cancelled);
    EXPECT_EQ(query.ClinicianPrice, "");
    EXPECT_EQ(query.ErrorPrice, "");
}

// The progress form is shown once, taking the program's input, and goes only
// when the work has ended. (A window shown, hidden and shown again at once
// is sometimes left unmapped by the window manager: the form would never
// appear and could not be cancelled.)
TEST_F(ReportConversationTest, TheProgressFormShowsOnceAndTakesTheInputUntilTheWorkEnds) {
    class Counter : public QObject {
    public:
        // Installed on the application, the filter sees the events of all its objects in the GUI
        // thread. It only counts and returns false, so the events still reach their receivers.
        bool eventFilter(QObject* watched, QEvent* event) override {
            auto* widget = qobject_cast<QWidget*>(watched);
            // Child widgets get Show and Hide events of their own; only the top-level window with
            // the form's title may count.
            if (widget && widget->isWindow() && widget->windowTitle() == "Online Reports") {
                shows += event->type() == QEvent::Show ? 1 : 0;
                hides += event->type() == QEvent::Hide ? 1 : 0;
            }
            return false;
        }
        int shows = 0;
        int hides = 0;
    } counter;
    qApp->installEventFilter(&counter);
    std::atomic<bool> seenModal{false};
    // -1 means that the form was never seen, which the check for 0 below would report.
    int hidesWhileWorking = -1;
    QTimer poke;
    poke.setInterval(5);
    // The timer fires in the GUI thread while the form's event loop runs, so it can look at the
    // widgets although RunOffGuiThread has not returned yet.
    QObject::connect(&poke, &QTimer::timeout, [&] {
        auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (form != nullptr && form->windowTitle() == "Online Reports" && form->isVisible()) {
            // Taken before seenModal is set, because that flag lets the work end and the form then
            // hides as it should.
            hidesWhileWorking = counter.hides;
            seenModal = true;
        }
    });
    poke.start();
    calyra::reports::RunOffGuiThread(nullptr, "Checking the report account...", [&](const std::atomic<bool>&) {
        // Keeps the work going until the form was seen, but for no more than about 2000 * 5 ms =
        // 10 seconds, so a form that never appears makes the test fail and not hang.
        for (int i = 0; i < 2000 && !seenModal; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    poke.stop();
    qApp->removeEventFilter(&counter);
    EXPECT_TRUE(seenModal);
    EXPECT_EQ(hidesWhileWorking, 0);
    // Exactly one Show and one Hide over the whole run; a form shown, hidden and shown again would
    // count two of each.
    EXPECT_EQ(counter.shows, 1);
    EXPECT_EQ(counter.hides, 1);
}

// Escape and the window's close button cancel a conversation as Cancel
// does: the form stays (so no other command starts) until the work has
// ended, and the call under way ends at once, though its time-outs are a
// minute long; the work then sees the failure and can tell the user.
TEST_F(ReportConversationTest, EscapeAndTheCloseButtonCancelTheCallUnderWay) {
    online::TransportTimeouts timeouts;
    // With a minute for the answer and for the call, a time-out could hardly come before the
    // Cancel, and the outcome tells the two apart.
    timeouts.receiveMs = 60000;
    timeouts.callMs = 60000;
    online::SetTimeouts(timeouts);
    world.Server().SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout});
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close button");
        // Both passes use the same server, so the logins of this pass are recognised by a count
        // above this one.
        const int logins = world.Server().RequestCount("Login");
        // Written by the working thread and read by the timer in the GUI thread, hence atomic. The
        // three flags after it are touched in the GUI thread only.
        std::atomic<bool> workEnded{false};
        bool closed = false;
        bool stayedOpen = false;
        bool stayedUntilTheEnd = true;
        QTimer poke;
        poke.setInterval(10);
        QObject::connect(&poke, &QTimer::timeout, [&] {
            auto* form = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Acts once, and only after the login has reached the server, so that a call is really
            // under way when the form is asked to close.
            if (!closed && form != nullptr && world.Server().RequestCount("Login") > logins) {
                EXPECT_EQ(form->windowTitle(), "Online Reports");
                if (escape) {
                    // sendEvent delivers at once and does not take ownership, so the event can
                    // live on the stack and its effect is visible when the call returns.
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QApplication::sendEvent(form, &press);
                } else {
                    form->close();
                }
                closed = true;
                // Read directly after the key or the close: the form must have refused to go while
                // the work still runs.
                stayedOpen = form->isVisible();
            } else if (closed && !workEnded && form == nullptr) {
                // On later ticks no modal form while the work has not ended means that it went too
                // early.
                stayedUntilTheEnd = false;
            }
        });
        poke.start();
        online::CallError error;
        const reportserver::TSessionStruct session =
            RunWithProgress(nullptr, "Checking the report account...", [&](const std::atomic<bool>&) {
                auto result = ReportLogin(onlinetest::kAccount, onlinetest::kPassword, &error);
                // Set before the result is handed back, so a form that closes properly after the
                // work is not taken for one that closed too early.
                workEnded = true;
                return result;
            });
        poke.stop();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(stayedUntilTheEnd);
        // RunWithProgress hands back the result of the work: the login returns with iError, and
        // the reason it gives is Cancelled and not TimedOut.
        EXPECT_EQ(session.Status, reportserver::iError);
        EXPECT_EQ(error.outcome, online::CallOutcome::Cancelled) << error.text;
    }
}

TEST_F(ReportConversationTest, TheUploadCarriesTheRequestAndRetriesOnlyOnACrcError) {
    const std::string file = (world.Folder() / "upload.bin").string();
    // The stream is a temporary, closed at the end of the statement, so the 70000 bytes are on
    // disk before the first upload reads them.
    std::ofstream(file, std::ios::binary) << std::string(70000, 'x');
    TRequestUpload upload;
    upload.FilePath = file;
    upload.TraceName = "24051401.TRC";
    upload.Description = "Report Request from Dr. Gray\r\n";
    upload.RequestId = NewRequestId();
    // Only passed on to the server: the bytes are plain, and they arrive with their length of
    // 70000 unchanged.
    upload.Compressed = true;
    upload.Cost = "120.00";
    // Stays false for the whole table and is set only for the last request.
    std::atomic<bool> cancel{false};

    struct Case {
        const char* name;
        std::function<void(testsupport::TestReportServer&)> arrange;
        const char* password;
        TSendResult result;
        int uploads; // requests the server saw
    } cases[] = {
        {"sent", [](auto&) {}, onlinetest::kPassword, TSendResult::Sent, 1},
        {"login refused", [](auto&) {}, "wrong", TSendResult::LoginFailed, 0},
        {"login not answered", [](auto& s) { s.SetBehaviour(ServerService::Report, "Login", {Misbehaviour::Timeout}); },
         onlinetest::kPassword, TSendResult::LoginFailed, 0},
        {"CRC error every time",
         [](auto& s) { s.SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Status, 4}); },
         onlinetest::kPassword, TSendResult::UploadFailed, kUploadAttempts},
        {"upload refused with another status",
         [](auto& s) { s.SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Status, 2}); },
         onlinetest::kPassword, TSendResult::UploadFailed, 1},
        {"HTTP error", [](auto& s) { s.SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::HttpError}); },
         onlinetest::kPassword, TSendResult::UploadFailed, 1},
        {"malformed answer",
         [](auto& s) { s.SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Malformed}); },
         onlinetest::kPassword, TSendResult::UploadFailed, 1},
        // The server took the whole upload and never answered: it may have
        // the request, so the request is not given up as failed.
        {"upload taken, its answer withheld",
         [](auto& s) { s.SetBehaviour(ServerService::Report, "UploadFile", {Misbehaviour::Timeout}); },
         onlinetest::kPassword, TSendResult::Unconfirmed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.Server().ClearBehaviours();
        c.arrange(world.Server());
        // The server keeps counting over the cases, so each one compares the difference with its
        // own number.
        const int before = world.Server().RequestCount("UploadFile");
        EXPECT_EQ(SendRequest(onlinetest::kAccount, c.password, upload, cancel), c.result);
        // Only a CRC error is repeated, up to kUploadAttempts times; another status, an HTTP error
        // or a malformed answer ends the request after one upload. A failed login sends none. The
        // unanswered upload is not repeated either, as a second one could hand in the same request
        // twice.
        EXPECT_EQ(world.Server().RequestCount("UploadFile") - before, c.uploads);
    }
    const auto uploads = world.Server().Uploads();
    ASSERT_FALSE(uploads.empty());
    // The first upload recorded is that of the case "sent", where nothing was disturbed.
    const auto& sent = uploads.front();
    EXPECT_EQ(sent.FileID, upload.RequestId);
    EXPECT_EQ(sent.Filename, "24051401.TRC");
    EXPECT_EQ(sent.FileDescription, "Report Request from Dr. Gray\r\n");
    // The upload was given no name, and the field arrives empty.
    EXPECT_EQ(sent.Name, "");
    EXPECT_EQ(sent.ReportType, 1);
    EXPECT_EQ(sent.Compressed, 1);
    EXPECT_EQ(sent.ReportCost, "120.00");
    EXPECT_TRUE(sent.crcMatched);
    EXPECT_EQ(sent.File.size(), 70000);

    // A cancelled request sends nothing at all.
    world.Server().ClearBehaviours();
    // Taken just before the cancelled request, since the server has already seen the logins of the
    // table.
    const int logins = world.Server().RequestCount("Login");
    cancel = true;
    // The flag is looked at before the conversation starts, so not even a login goes out, and the
    // result is Cancelled and not LoginFailed.
    EXPECT_EQ(SendRequest(onlinetest::kAccount, onlinetest::kPassword, upload, cancel), TSendResult::Cancelled);
    EXPECT_EQ(world.Server().RequestCount("Login"), logins);
}

} // namespace
