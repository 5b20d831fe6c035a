// The envelope reader's strictness and the writer's round trip.

#include "app/reports/SoapEnvelope.h"

#include <gtest/gtest.h>

namespace {

using soap::Value;

// The head stops inside the open operation element, so whatever follows it becomes the operation's
// parts. Used without kTail it gives a message that is cut short.
const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body><op:LoginResponse xmlns:op=\"urn:reportserver-Ireportserver\">";
const char kTail[] = "</op:LoginResponse></soap:Body></soap:Envelope>";

// An inner "<return>iOK</return>" becomes the part named "return" of a LoginResponse.
QByteArray Wrap(const QByteArray& inner) {
    return kHead + inner + kTail;
}

TEST(SoapEnvelope, WrittenMessagesReadBack) {
    soap::Message message;
    message.operation = "UploadFile";
    message.hasHeader = true;
    message.header = Value::Record("TReportHeader");
    message.header.Add("SessionID", Value::String("S1"));
    Value record = Value::Record("TFileUploadStruct");
    // The text mixes what a writer can easily lose: a letter outside ASCII, the markup characters,
    // and a carriage return, which an XML parser turns into a line feed unless it is written as a
    // character reference.
    record.Add("Filename", Value::String(QString::fromUtf8("Caf\xC3\xA9 <&> \r\n\t\x01")));
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end.
    record.Add("File", Value::Base64(QByteArray("\x00\xFF\x10", 3)));
    record.Add("Compressed", Value::Int(-7));
    // The largest 32-bit value does not fit a signed integer, so it shows that the unsigned path
    // is used both ways.
    record.Add("CRC", Value::UnsignedInt(0xFFFFFFFFu));
    record.Add("Status", Value::Enum("iStatus", "iCRCError"));
    message.parts.emplace_back("pFileUploadStruct", record);
    const QByteArray bytes = soap::WriteEnvelope(soap::ReportServerService(), message);

    soap::Envelope envelope;
    std::string error;
    ASSERT_TRUE(soap::ReadEnvelope(bytes, {}, envelope, error)) << error;
    EXPECT_EQ(envelope.operation, "UploadFile");
    EXPECT_EQ(envelope.operationNamespace, "urn:reportserver-Ireportserver");
    ASSERT_TRUE(envelope.hasHeader);
    EXPECT_EQ(envelope.header.type, "TReportHeader");
    const Value* read = envelope.Part("pFileUploadStruct");
    ASSERT_NE(read, nullptr);
    QString text;
    ASSERT_TRUE(soap::ReadText(read->Member("Filename"), text));
    // The carriage return survives; a control character XML cannot carry
    // becomes '?'.
    EXPECT_EQ(text, QString::fromUtf8("Caf\xC3\xA9 <&> \r\n\t?"));
    QByteArray file;
    ASSERT_TRUE(soap::ReadBytes(read->Member("File"), file));
    EXPECT_EQ(file, QByteArray("\x00\xFF\x10", 3));
    std::int32_t compressed = 0;
    ASSERT_TRUE(soap::ReadInt(read->Member("Compressed"), compressed));
    EXPECT_EQ(compressed, -7);
    std::uint32_t crc = 0;
    ASSERT_TRUE(soap::ReadUnsignedInt(read->Member("CRC"), crc));
    EXPECT_EQ(crc, 0xFFFFFFFFu);
    // An enumeration value comes back as its name, through the same reader as a string.
    ASSERT_TRUE(soap::ReadText(read->Member("Status"), text));
    EXPECT_EQ(text, "iCRCError");
}

TEST(SoapEnvelope, StreamedValueSplitsTheMessage) {
    soap::Message message;
    message.operation = "UploadFile";
    Value record = Value::Record("TFileUploadStruct");
    record.Add("File", Value::StreamedBase64());
    record.Add("CRC", Value::UnsignedInt(1));
    message.parts.emplace_back("p", record);
    QByteArray head, tail;
    ASSERT_TRUE(soap::WriteEnvelopeParts(soap::UsageServerService(), message, head, tail));
    // The cut falls exactly between the start and end tags of File, so a caller can send the
    // encoded data between the two parts without adding anything.
    EXPECT_TRUE(head.endsWith("<File xsi:type=\"xsd:base64Binary\">"));
    EXPECT_TRUE(tail.startsWith("</File><CRC"));
    // Joined around a base64 text, the parts are the whole message.
    soap::Envelope envelope;
    std::string error;
    // "YWJj" is the base64 form of "abc".
    ASSERT_TRUE(soap::ReadEnvelope(head + "YWJj" + tail, {}, envelope, error)) << error;
    QByteArray file;
    ASSERT_TRUE(soap::ReadBytes(envelope.Part("p")->Member("File"), file));
    EXPECT_EQ(file, "abc");

    // Once an ordinary base64 value replaces the streamed one, the message has no place to be cut,
    // and the writer reports this by returning false.
    message.parts[0].second.members[0].second = Value::Base64("x");
    EXPECT_FALSE(soap::WriteEnvelopeParts(soap::UsageServerService(), message, head, tail));
}

TEST(SoapEnvelope, FaultsAreRecognised) {
    soap::Envelope envelope;
    std::string error;
    // The fault takes the same reading path as an answer: reading succeeds, and isFault is what
    // tells the caller that the operation failed.
    ASSERT_TRUE(soap::ReadEnvelope(soap::WriteFault("soap:Server", "No access"), {}, envelope, error)) << error;
    EXPECT_TRUE(envelope.isFault);
    EXPECT_EQ(envelope.fault.code, "soap:Server");
    EXPECT_EQ(envelope.fault.text, "No access");
}

TEST(SoapEnvelope, DamagedAnswersAreRefused) {
    // The start tags and end tags balance, so only the depth of 40 is at fault.
    const QByteArray deep = Wrap(QByteArray("<return>").repeated(40) + QByteArray("</return>").repeated(40));
    QByteArray many = "<return>";
    // Each element is 8 bytes, about 160,000 in all. That is far below the message of over 1 MiB
    // that the default limits accept further down, so the number of elements is what gets refused.
    for (int i = 0; i < 20000; ++i) {
        many += "<a>1</a>";
    }
    many += "</return>";
    // Each case breaks one rule. Of the two base64 cases, "YW*j" holds a character outside the
    // alphabet, while "YWJ" has only three characters where the encoding works in groups of four.
    const std::pair<const char*, QByteArray> cases[] = {
        {"empty", QByteArray()},
        {"not XML", "hello"},
        {"cut short", QByteArray(kHead) + "<return>iOK"},
        {"not an envelope", "<?xml version=\"1.0\"?><html><body/></html>"},
        {"envelope of another namespace",
         "<Envelope xmlns=\"urn:other\"><Body><x/></Body></Envelope>"},
        {"no body", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"></soap:Envelope>"},
        {"empty body",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body/></soap:Envelope>"},
        {"document type with entities",
         "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
             Wrap("<return>&b;</return>")},
        {"external entity", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" +
                                Wrap("<return>&e;</return>")},
        {"undeclared entity", Wrap("<return>&nope;</return>")},
        {"text mixed with elements", Wrap("<return>iOK<Status>iOK</Status></return>")},
        {"damaged base64", Wrap("<return xsi:type=\"xsd:base64Binary\">YW*j</return>")},
        {"base64 cut short", Wrap("<return xsi:type=\"xsd:base64Binary\">YWJ</return>")},
        {"multi-reference value", Wrap("<return href=\"#1\"/>")},
        {"two body elements", QByteArray(kHead) + "</op:LoginResponse><op:Other xmlns:op=\"urn:x\"/>" +
                                  "</soap:Body></soap:Envelope>"},
        {"trailing garbage", Wrap("<return>iOK</return>") + "<more/>"},
        {"nested too deeply", deep},
        {"too many elements", Wrap(many)},
    };
    for (const auto& [name, bytes] : cases) {
        soap::Envelope envelope;
        std::string error;
        EXPECT_FALSE(soap::ReadEnvelope(bytes, {}, envelope, error)) << name;
        // A refusal must also give a reason, since callers show or compare the error text.
        EXPECT_FALSE(error.empty()) << name;
    }
    soap::ReadLimits small;
    // The head alone is longer than 100 bytes. The same message is then read with the default
    // limits, which shows that the size was the only reason for the refusal.
    small.maxBytes = 100;
    soap::Envelope envelope;
    std::string error;
    EXPECT_FALSE(soap::ReadEnvelope(Wrap("<return>iOK</return>"), small, envelope, error));
    EXPECT_TRUE(soap::ReadEnvelope(Wrap("<return>iOK</return>"), {}, envelope, error)) << error;
}

// Attributes named a0, a1, ... in one start tag.
QByteArray Attributes(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        // The leading space lets the result follow a tag name directly: Attributes(2) gives '
        // a0="1" a1="1"'. The names differ because XML forbids the same attribute twice in one
        // tag.
        out += " a" + QByteArray::number(i) + "=\"1\"";
    }
    return out;
}

// Answers under the 1 MiB limit of small answers whose shapes made parsing
// take seconds: each is refused before the parser sees it, with the reason.
TEST(SoapEnvelope, CostlyShapesWithinTheSizeLimitAreRefused) {
    soap::ReadLimits small;
    small.maxBytes = 1 << 20;
    QByteArray manyTagsWithAttributes;
    // Each tag is 11 bytes, 495,000 in all, which stays under the size limit and leaves the number
    // of tags as the reason.
    for (int i = 0; i < 45000; ++i) {
        manyTagsWithAttributes += "<x" + Attributes(1) + "/>";
    }
    // Each message is paired with words its error must contain. Several lie just past a limit: 33
    // attributes are refused where 30 are read below, and a name of 257 characters where 256 are
    // read. In the long comment "--" is replaced by "- ", because XML forbids a double hyphen
    // inside a comment.
    const std::pair<QByteArray, const char*> cases[] = {
        {Wrap("<return" + Attributes(90000) + ">iOK</return>"), "too many attributes in one element"},
        {Wrap("<return" + Attributes(33) + ">iOK</return>"), "too many attributes in one element"},
        {Wrap("<return a" + QByteArray(256, 'n') + "=\"1\">iOK</return>"), "too long a name"},
        {Wrap("<r" + QByteArray(300, 'n') + ">iOK</r" + QByteArray(300, 'n') + ">"), "too long a name"},
        {Wrap("<!--" + QByteArray(900000, '-').replace("--", "- ") + "--><return>iOK</return>"),
         "too long a tag or comment"},
        {Wrap("<return a=\"" + QByteArray(20000, 'v') + "\">iOK</return>"), "too long a tag or comment"},
        {Wrap("<?pi " + QByteArray(20000, 'v') + "?><return>iOK</return>"), "too long a tag or comment"},
        {Wrap("<return>" + manyTagsWithAttributes + "</return>"), "too many tags"},
        {Wrap("<return>" + QByteArray("&amp;").repeated(70000) + "</return>"), "too many references"},
    };
    for (const auto& [bytes, reason] : cases) {
        // A message over maxBytes could be refused for its size, and the case would then prove
        // nothing about its shape.
        ASSERT_LE(bytes.size(), small.maxBytes) << reason;
        soap::Envelope envelope;
        std::string error;
        EXPECT_FALSE(soap::ReadEnvelope(bytes, small, envelope, error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
    // A string longer than a million characters is refused as it is read;
    // base64 data of that length is not (reports are larger).
    soap::ReadLimits large;
    large.maxBytes = 4 << 20;
    soap::Envelope envelope;
    std::string error;
    // This is 1,048,577 characters, one more than the text that the next test reads successfully.
    EXPECT_FALSE(soap::ReadEnvelope(Wrap("<return>" + QByteArray((1 << 20) + 1, 'x') + "</return>"), large,
                                    envelope, error));
    EXPECT_NE(error.find("too long a text"), std::string::npos) << error;
    // These 1,572,864 bytes become 2,097,152 base64 characters: twice the length allowed for a
    // text, yet within the 4 MiB set above.
    const QByteArray data(3 << 19, 'z');
    ASSERT_TRUE(soap::ReadEnvelope(Wrap("<return xsi:type=\"xsd:base64Binary\">" + data.toBase64() + "</return>"),
                                   large, envelope, error))
        << error;
    EXPECT_EQ(envelope.Part("return")->bytes, data);
}

// Shapes at the limits are read as usual.
TEST(SoapEnvelope, ShapesAtTheLimitsAreRead) {
    const QByteArray name(256, 'n');
    // One message combines a long comment, 30 attributes, a name of 256 characters, three
    // references and a text of 1,048,576 characters, so the limits must also hold together.
    const QByteArray bytes = Wrap("<!--" + QByteArray(16000, 'c') + "--><return" + Attributes(30) + "><" + name +
                                  " b=\"&lt;&amp;&gt;\">" + QByteArray(1 << 20, 'x') + "</" + name + "></return>");
    soap::Envelope envelope;
    std::string error;
    ASSERT_TRUE(soap::ReadEnvelope(bytes, {}, envelope, error)) << error;
    const Value* result = envelope.Part("return");
    ASSERT_NE(result, nullptr);
    // Only the child element counts as a member; the 30 attributes and the comment before it leave
    // no trace in the value.
    ASSERT_EQ(result->members.size(), 1u);
    EXPECT_EQ(result->members[0].first.size(), 256);
    EXPECT_EQ(result->members[0].second.text.size(), 1 << 20);
}

TEST(SoapEnvelope, ScalarReadersCheckTheirValues) {
    // Spaces around a number are accepted. A fraction, a number beyond 32 bits and an empty text
    // are refused rather than cut, wrapped or read as 0.
    const std::pair<const char*, bool> ints[] = {{"12", true}, {" -3 ", true}, {"1.5", false}, {"x", false},
                                                 {"99999999999", false}, {"", false}};
    for (const auto& [text, ok] : ints) {
        std::int32_t value = 0;
        const Value scalar = Value::String(text);
        EXPECT_EQ(soap::ReadInt(&scalar, value), ok) << text;
    }
    std::uint32_t u = 0;
    // A null value is refused like a malformed one, so the result of a lookup can be passed on
    // without a check of its own.
    EXPECT_FALSE(soap::ReadUnsignedInt(nullptr, u));
    const Value negative = Value::String("-1");
    EXPECT_FALSE(soap::ReadUnsignedInt(&negative, u));
    // This is the largest 32-bit value; a reader that went through a signed integer would refuse
    // it.
    const Value big = Value::String("4294967295");
    EXPECT_TRUE(soap::ReadUnsignedInt(&big, u));
    EXPECT_EQ(u, 4294967295u);
}

} // namespace
