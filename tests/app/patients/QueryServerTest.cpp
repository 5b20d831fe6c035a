// The query server for practice-management software: a client on its
// socket asks by table, commands stay refused while the user has not
// allowed them, and malformed traffic ends the connection unanswered.

#include "app/patients/QueryServer.h"

#include "tests/app/patients/QueryClient.h"
#include "tests/database/DatabaseFixture.h"
#include "tests/support/EnvironmentScope.h"
#include "tests/support/RegistryScope.h"
#include "tests/support/ScratchFolder.h"

#include "app/patients/RegistryKey.h"
#include "shared/RegistryPaths.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace calyra::query;
using querytest::Client;
using querytest::Query;

// Records what the server asked of the program.
class RecordingControl : public QueryControl {
public:
    // Each command is turned into one line of text, arguments included, so a test can compare the
    // whole sequence of calls with a single vector.
    bool OpenTrace(int traceNumber) override { return Log("open trace " + std::to_string(traceNumber)); }
    bool OpenSummary(int summaryNumber) override { return Log("open summary " + std::to_string(summaryNumber)); }
    bool CloseTrace() override { return Log("close"); }
    bool CopyView(int viewIndex, int width, int height) override {
        return Log("copy " + std::to_string(viewIndex) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> Calls;

private:
    // Reports success for every command, so an answer other than "OK" given with this control
    // comes from the checks made before the call and not from a failed command.
    bool Log(const std::string& call) {
        Calls.push_back(call);
        return true;
    }
};


// Two patients with one trace and one analysis each, with dates two days apart, so that a filter
// by id, number or date can be seen to keep one and drop the other. Tests either call AnswerQuery
// directly through Answer or start a real server on a socket through Serve.
class QueryServerTest : public dbtest::DatabaseTest {
protected:
    void SetUp() override {
        dbtest::DatabaseTest::SetUp();
        AddPatient(1, "Ann", "Lee");
        AddPatient(2, "Bob", "Ray");
        Execute("update PATIENT set PATIENTID = 'A-1' where PATNUM = 1");
        // The doubled quote is SQL for a single one: the id stored is B'2, which a lookup that
        // pasted the id into its statement would break on.
        Execute("update PATIENT set PATIENTID = 'B''2' where PATNUM = 2");
        AddTrace(10, 1, "Visit 1", "2011-03-07");
        AddTrace(11, 2, "Visit 2", "2011-03-09");
        // A trace is listed under the kinds of data it holds.
        Execute("update TRACE set DATAEGN = 'E'");
        // Analysis 100 carries the narrative as its blob and ends with 10, the number of the first
        // trace; 101 has null in place of the blob and ends with 11.
        ExecuteWithBlob("insert into ANALYSIS values (100, '2011-03-08', 'Clench', 'EMG', ?, 10)",
                        "notes of the clench");
        Execute("insert into ANALYSIS values (101, '2011-03-10', 'Swallow', 'EGN', null, 11)");
    }

    // The server is given functions rather than pointers and gets the database and the control by
    // calling them. The reference returned points into `server_`, so it holds until the fixture
    // goes or Serve is called again. EXPECT is used because an ASSERT cannot stand in a function
    // that returns a value.
    QueryServer& Serve(QueryControl* control) {
        server_.emplace([this] { return database.get(); }, [control] { return control; });
        EXPECT_TRUE(server_->Listen("CALYRA_TEST"));
        return *server_;
    }

    // Skips socket and framing. A null control stands for a user who has not allowed commands.
    std::string Answer(const QueryRecord& record, QueryControl* control = nullptr) {
        return AnswerQuery(*database, record, control);
    }

    // The order of these members matters: the folder must exist before the environment variable
    // takes its path, and as members are destroyed in reverse, the server goes first, while its
    // folder and the variable are still there.
    calytest::ScratchFolder runtimeFolder_;
    calytest::EnvironmentScope runtime_{"XDG_RUNTIME_DIR", runtimeFolder_.Path().string()};
    std::optional<QueryServer> server_;
};

// A line starts either at the beginning of the list or after a CR LF. A plain search would not do:
// "1\t" is also found inside "11\t", so patient 1 would seem to be listed when only 11 is.
bool HasLineStarting(const std::string& list, const std::string& start) {
    return list.rfind(start, 0) == 0 || list.find("\r\n" + start) != std::string::npos;
}

TEST_F(QueryServerTest, ListsAndNarrativeByTable) {
    // No id, just a day: 7 March is the day of trace 10, while trace 11 of 9 March must stay out.
    QueryRecord firstDay = Query(2, 1);
    firstDay.First = {2011, 3, 7};
    // The range covers all of March 2011, so both analyses, of the 8th and the 10th, fall inside
    // it.
    QueryRecord between = Query(3, 2);
    between.First = {2011, 3, 1};
    between.Second = {2011, 3, 31};
    struct Case {
        const char* name;
        QueryRecord record;
        std::vector<std::string> linesStarting; // lines the answer must hold
        std::vector<std::string> absent;        // lines it must not hold
        const char* exact;                      // or the exact answer
    };
    // The number field is text read up to its first character that is no digit, so "2abc" means
    // patient 2. An id made of SQL is compared as a value and finds nobody. A well-formed query
    // without a match gets "Not found"; a wrong tag, an unknown kind, mode 0 for a list or month
    // 13 gets "Invalid query".
    const std::vector<Case> cases = {
        {"patient by id", Query(1, 0, "A-1"), {"1\t"}, {"2\t"}, nullptr},
        {"patient by quoted id", Query(1, 0, "B'2"), {"2\t"}, {"1\t"}, nullptr},
        {"patient by number", Query(1, 0, "", "2abc"), {"2\t"}, {"1\t"}, nullptr},
        {"every patient", Query(1), {"1\t", "2\t"}, {}, nullptr},
        {"unknown id", Query(1, 0, "nobody"), {}, {}, "Not found"},
        {"id made of SQL", Query(1, 0, "' or 1=1 --"), {}, {}, "Not found"},
        {"traces of a patient", Query(2, 1, "A-1"), {"10\t"}, {"11\t"}, nullptr},
        {"traces of a day", firstDay, {"10\t"}, {"11\t"}, nullptr},
        {"traces, no subject nor date", Query(2, 1), {}, {}, "Not found"},
        {"traces of an unknown id", Query(2, 1, "nobody"), {}, {}, "Not found"},
        {"summaries between dates", between, {"100\t", "101\t"}, {}, nullptr},
        {"narrative by number", Query(4, 1, "", "100"), {}, {}, "notes of the clench"},
        {"narrative by id", Query(4, 1, "A-1"), {}, {}, "Not found"},
        {"mode 0 for a list", Query(2, 0, "A-1"), {}, {}, "Invalid query"},
        {"kind 9", Query(9, 1), {}, {}, "Invalid query"},
        {"kind 0", Query(0, 1), {}, {}, "Invalid query"},
        {"month 13", [] { QueryRecord r = Query(2, 1); r.First = {2011, 13, 1}; return r; }(), {}, {}, "Invalid query"},
        {"wrong tag", [] { QueryRecord r = Query(1); r.Tag = 1; return r; }(), {}, {}, "Invalid query"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string answer = Answer(c.record);
        // An exact answer replaces the line checks; the two lists of such a case are empty.
        if (c.exact != nullptr) {
            EXPECT_EQ(answer, c.exact);
            continue;
        }
        for (const std::string& line : c.linesStarting)
            EXPECT_TRUE(HasLineStarting(answer, line)) << answer;
        for (const std::string& line : c.absent)
            EXPECT_FALSE(HasLineStarting(answer, line)) << answer;
    }
}

TEST_F(QueryServerTest, CommandsAreRefusedWhileReadOnlyAndRunWhenAllowed) {
    QueryRecord copy = Query(8, 3);
    copy.ViewIndex = 16;
    copy.Width = 640;
    copy.Height = 480;
    // View 21 is turned down although control is allowed, and the answer is "Not found" rather
    // than "Not allowed".
    QueryRecord farView = Query(8, 0);
    farView.ViewIndex = 21;
    for (const QueryRecord& command : {Query(5, 1, "", "10"), Query(6, 1, "", "100"), Query(7), copy}) {
        EXPECT_EQ(Answer(command), "Not allowed") << command.Kind;
    }
    RecordingControl control;
    EXPECT_EQ(Answer(Query(5, 1, "", "10"), &control), "OK");
    EXPECT_EQ(Answer(Query(5, 1, "A-1"), &control), "Not found"); // a trace needs its number
    EXPECT_EQ(Answer(Query(6, 1, "", "100"), &control), "OK");
    EXPECT_EQ(Answer(Query(7), &control), "OK");
    EXPECT_EQ(Answer(copy, &control), "OK");
    EXPECT_EQ(Answer(farView, &control), "Not found");
    // Six commands were sent with the control but four calls arrive: the trace asked for by
    // patient id and the copy of view 21 are answered before the control is reached.
    EXPECT_EQ(control.Calls, (std::vector<std::string>{"open trace 10", "open summary 100", "close", "copy 16 640x480"}));
}

TEST_F(QueryServerTest, ControlSettingIsOffUntilTheUserTurnsItOn) {
    calytest::ScratchFolder hives;
    calytest::RegistryScope registry(hives.Path());
    // The scratch folder holds no setting yet, so a missing value must count as off.
    EXPECT_FALSE(QueryControlAllowedSetting());
    calyra::RegistryKey::Create(RegistryRoot, RegistryRootKey + "\\Query").WriteInteger("AllowControl", 1);
    EXPECT_TRUE(QueryControlAllowedSetting());
}

TEST_F(QueryServerTest, ClientOnTheSocketGetsItsOwnAnswers) {
    const QueryServer& server = Serve(nullptr);
    Client first(server.SocketPath());
    Client second(server.SocketPath());
    ASSERT_TRUE(first.Connected());
    ASSERT_TRUE(second.Connected());
    // Both queries are pending before either answer is read: each is
    // answered from its own record, on its own connection.
    first.Send(FrameBytes(EncodeQueryRecord(Query(1, 0, "A-1"))));
    second.Send(FrameBytes(EncodeQueryRecord(Query(1, 0, "nobody"))));
    const std::optional<std::string> a = first.Answer();
    const std::optional<std::string> b = second.Answer();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(HasLineStarting(*a, "1\t")) << *a;
    EXPECT_EQ(*b, "Not found");
    // The connection stays open after its first answer, and the refusal comes from the null
    // control given to Serve.
    EXPECT_EQ(first.Ask(Query(7)), "Not allowed");
}

TEST_F(QueryServerTest, FloodOfQueriesIsAnsweredInOrder) {
    const QueryServer& server = Serve(nullptr);
    Client client(server.SocketPath());
    ASSERT_TRUE(client.Connected());
    // The 200 frames are joined and sent in one go, so frame borders do not match what a read
    // delivers: the server has to split the bytes itself and keep what is left for the next query.
    std::string flood;
    for (int i = 0; i < 200; ++i)
        flood += FrameBytes(EncodeQueryRecord(Query(1, 0, i % 2 ? "A-1" : "nobody")));
    client.Send(flood);
    for (int i = 0; i < 200; ++i) {
        const std::optional<std::string> answer = client.Answer();
        ASSERT_TRUE(answer) << i;
        // Odd queries name patient 1 and even ones nobody, so a lost, doubled or swapped answer
        // shows up at its index.
        if (i % 2)
            EXPECT_TRUE(HasLineStarting(*answer, "1\t")) << i;
        else
            EXPECT_EQ(*answer, "Not found") << i;
    }
}

TEST_F(QueryServerTest, AListOfTenThousandPatientsArrivesWholeAndTheServerGoesOn) {
    // The loop runs from 3 to 10002, which adds 10000 patients to the two of the fixture.
    Execute("execute block as declare i integer = 3; begin while (i < 10003) do begin "
            "insert into PATIENT (PATNUM, BIRTHDATE, FNAME, GENDER, LNAME, PATIENTID) values "
            "(:i, '1961-03-07', 'Many', 'F', 'Patients', 'M-' || :i); i = i + 1; end end");
    const QueryServer& server = Serve(nullptr);
    Client client(server.SocketPath());
    ASSERT_TRUE(client.Connected());
    const std::optional<std::string> list = client.Ask(Query(1));
    ASSERT_TRUE(list);
    // Counts the CR LF pairs, stepping over the two characters of each. Exactly 10002 means that
    // every patient's line is ended by one and that no heading is added.
    std::size_t lines = 0;
    for (std::size_t at = list->find("\r\n"); at != std::string::npos; at = list->find("\r\n", at + 2))
        ++lines;
    EXPECT_EQ(lines, 10002u);
    EXPECT_TRUE(HasLineStarting(*list, "10002\t"));
    EXPECT_LE(list->size(), kMaxAnswerSize);
    // The same connection is answered next, from the index.
    const std::optional<std::string> one = client.Ask(Query(1, 0, "M-9999"));
    ASSERT_TRUE(one);
    EXPECT_TRUE(HasLineStarting(*one, "9999\t")) << *one;
}

TEST_F(QueryServerTest, ShortRecordNeverReusesAnEarlierTail) {
    const QueryServer& server = Serve(nullptr);
    Client client(server.SocketPath());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Ask(Query(1, 0, "", "2")).has_value());
    // Only tag and kind: the number field of the earlier query is not kept,
    // so this lists every patient rather than patient 2.
    const std::string full = EncodeQueryRecord(Query(1));
    // The frame is complete for its own length of four bytes, so the server must take it as a
    // whole, short record and not wait for the remaining fields.
    client.Send(FrameBytes(full.substr(0, 4)));
    const std::optional<std::string> answer = client.Answer();
    ASSERT_TRUE(answer);
    EXPECT_TRUE(HasLineStarting(*answer, "1\t")) << *answer;
    EXPECT_TRUE(HasLineStarting(*answer, "2\t")) << *answer;
}

TEST_F(QueryServerTest, OversizedOrTruncatedMessagesGetNoAnswer) {
    const QueryServer& server = Serve(nullptr);
    {
        // Each bad message has a connection of its own, closed at the end of its block.
        Client client(server.SocketPath());
        ASSERT_TRUE(client.Connected());
        client.Send(FrameBytes(EncodeQueryRecord(Query(1)) + "x")); // 125 bytes
        EXPECT_EQ(client.Answer(), std::nullopt);
    }
    {
        Client client(server.SocketPath());
        ASSERT_TRUE(client.Connected());
        // The length in front still announces a full record, so the server is left waiting in the
        // middle of a frame.
        client.Send(FrameBytes(EncodeQueryRecord(Query(1))).substr(0, 60)); // the rest never comes
        EXPECT_EQ(client.Answer(300), std::nullopt);
    }
    // The server still answers afterwards.
    Client client(server.SocketPath());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask(Query(1, 0, "nobody")), "Not found");
}

TEST_F(QueryServerTest, NoAnswerWithoutADatabase) {
    // Listening and connecting work without a database; the query alone goes unanswered, which the
    // client sees as nullopt and not as "Not found".
    QueryServer server([] { return static_cast<FirebirdDatabase*>(nullptr); }, {});
    ASSERT_TRUE(server.Listen("CALYRA_TEST_EMPTY"));
    Client client(server.SocketPath());
    ASSERT_TRUE(client.Connected());
    EXPECT_EQ(client.Ask(Query(1)), std::nullopt);
}

TEST(QueryPeerTest, OnlyTheSameUserMayAsk) {
    // The fields are process, user and group. The stranger shares group 1000 and is still refused,
    // and so is root: the user id must be equal, and nothing else counts.
    const ucred self{1, 1000, 1000};
    const ucred stranger{2, 1001, 1000};
    const ucred root{3, 0, 0};
    EXPECT_TRUE(QueryPeerAllowed(self, 1000));
    EXPECT_FALSE(QueryPeerAllowed(stranger, 1000));
    EXPECT_FALSE(QueryPeerAllowed(root, 1000));
    // An invalid descriptor has no peer, so there are no credentials to compare.
    EXPECT_EQ(PeerCredentials(-1), std::nullopt);
}

TEST(QueryRecordTest, FramesAndFields) {
    // The id has 40 characters, more than its field holds, so encoding has to cut it; 31 come
    // back.
    QueryRecord record = Query(2, 3, "0123456789012345678901234567890123456789", "42");
    record.First = {2011, 3, 7};
    record.Second = {2012, 4, 8};
    record.ViewIndex = 20;
    const std::string bytes = EncodeQueryRecord(record);
    ASSERT_EQ(bytes.size(), kQueryRecordSize);
    const QueryRecord back = DecodeQueryRecord(bytes.data(), bytes.size());
    EXPECT_EQ(back.PatientId, record.PatientId.substr(0, 31)); // the field keeps its NUL
    EXPECT_EQ(back.Number, "42");
    EXPECT_EQ(back.Second.Day, 8);
    EXPECT_EQ(back.ViewIndex, 20);

    const std::string frame = FrameBytes(bytes);
    // Three bytes do not even complete the length in front, and one byte less than the frame
    // leaves the record short. Both mean that more must be read, not that the message is bad.
    EXPECT_EQ(FrameQuery(frame.data(), 3).Framing, QueryFrame::Incomplete);
    EXPECT_EQ(FrameQuery(frame.data(), frame.size() - 1).Framing, QueryFrame::Incomplete);
    EXPECT_EQ(FrameQuery(frame.data(), frame.size()).Consumed, frame.size());
    const std::string tooLong = FrameBytes(bytes + "x");
    // The first four bytes are enough to reject the message: the length is judged before the
    // record itself has arrived.
    EXPECT_EQ(FrameQuery(tooLong.data(), 4).Framing, QueryFrame::Malformed);

    // A number too large for the result counts as 0, like text without a leading digit, and is not
    // cut to the largest value.
    EXPECT_EQ(LeadingNumber("99999999999999"), 0);
    EXPECT_EQ(LeadingNumber("12x"), 12);
    EXPECT_EQ(LeadingNumber("x12"), 0);
    EXPECT_FALSE(IsValidQueryDate({2011, 2, 29}));
    EXPECT_TRUE(IsValidQueryDate({2012, 2, 29}));
    // Year 0 stands for no date given, so month and day are not looked at.
    EXPECT_TRUE(IsValidQueryDate({0, 99, 99}));
}

} // namespace
