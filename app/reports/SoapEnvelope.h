#pragma once

// SOAP 1.1 envelopes in the RPC style with SOAP encoding, as the report and
// usage servers exchange them, in UTF-8.
//
// A message is one operation element in the service's namespace whose
// children are the parts (an answer's single part is "return"); records are
// elements typed (xsi:type) in the types' namespace with one child per
// member, in order; scalars carry xsd types; an enumeration travels as the
// name of its value. An optional header holds one record (the report
// server's session header).
//
// The reader is strict and bounded: no document type declarations (so no
// entity expansion), a limited size, depth and element count, and before
// any parsing a look over the bytes that bounds what makes parsing slow
// (attributes per tag, name lengths, the length of a tag or comment, the
// number of tags and references); a string's length is bounded as it is
// read. So any answer within the limits is read in a small fraction of a
// second. Anything else is a clear failure, never an exception.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace soap {

// One value of a message: a scalar (its XML schema type and text) or a
// record (its type name in the types' namespace and its members in order).
// A base64 value holds the raw bytes in `bytes` (the writer encodes them);
// a value marked `streamed` is written as the place where the writer splits
// the message, so a large file can be sent in between (see WriteRequest).
struct Value {
    struct Field; // a record's member: its name (first) and value (second)
    enum class Kind { String, Int, UnsignedInt, Base64, Enum, Record };
    Kind kind = Kind::String;
    QString type;  // enumeration or record type name (types' namespace)
    QString text;  // String, Int, UnsignedInt and Enum values
    QByteArray bytes; // Base64 values
    bool streamed = false;
    std::vector<Field> members; // Record values

    static Value String(const QString& text);
    static Value Int(std::int32_t value);
    static Value UnsignedInt(std::uint32_t value);
    static Value Base64(const QByteArray& bytes);
    // A base64 value whose bytes are sent separately (one per message).
    static Value StreamedBase64();
    static Value Enum(const QString& type, const QString& name);
    static Value Record(const QString& type);
    Value& Add(const QString& name, Value member);

    // Reading a parsed record: the member named `name`, or null.
    const Value* Member(const QString& name) const;
};

struct Value::Field {
    QString first;
    Value second;
};

// The names a service travels under.
struct Service {
    QString operationNamespace; // "urn:reportserver-Ireportserver"
    QString typesNamespace;     // "urn:reportserver"
    // SOAPAction of an operation: operationNamespace + "#" + operation.
    QByteArray SoapAction(const QString& operation) const;
};

Service ReportServerService();
Service UsageServerService();

// A message to write: the operation element's name, its parts in order and
// an optional header record (its element name is its type name).
struct Message {
    QString operation; // "Login", or "LoginResponse" for an answer
    std::vector<std::pair<QString, Value>> parts;
    bool hasHeader = false;
    Value header;
};

// The whole envelope. A streamed value is written empty.
QByteArray WriteEnvelope(const Service& service, const Message& message);
// The envelope split at its streamed value: `head` ends just before the
// value's content and `tail` starts right after it. False when the message
// has no streamed value.
bool WriteEnvelopeParts(const Service& service, const Message& message, QByteArray& head,
                        QByteArray& tail);

// A SOAP fault's code and text.
struct Fault {
    QString code;
    QString text;
};

// Limits of the reader.
struct ReadLimits {
    std::int64_t maxBytes = 16 << 20;
    int maxDepth = 16;
    int maxElements = 10000;
    int maxAttributes = 32;          // in one start tag
    int maxNameChars = 256;          // an element's or attribute's name
    int maxMarkupBytes = 16 * 1024;  // one tag, comment, instruction or CDATA section
    int maxTags = 40000;             // tags, comments and instructions in all
    int maxReferences = 65536;       // character and entity references in all
    int maxTextChars = 1 << 20;      // one string value (base64 values are bounded by maxBytes)
};

// A read envelope.
struct Envelope {
    bool isFault = false;
    Fault fault;
    bool hasHeader = false;
    Value header; // the header's first record, its type from the element name
    QString operationNamespace;
    QString operation; // local name of the body's element
    std::vector<std::pair<QString, Value>> parts;

    const Value* Part(const QString& name) const;
};

// Reads an envelope. False with `error` (a short English text) when the
// bytes are not a well-formed SOAP 1.1 envelope within `limits`. Records are
// recognised by having child elements (or an xsi:type naming a record);
// scalars keep their text, base64 values are decoded strictly.
bool ReadEnvelope(const QByteArray& bytes, const ReadLimits& limits, Envelope& envelope,
                  std::string& error);

// Helpers for the readers of answers: a scalar member's value, false when it
// is missing or not of the kind.
bool ReadInt(const Value* value, std::int32_t& out);
bool ReadUnsignedInt(const Value* value, std::uint32_t& out);
bool ReadText(const Value* value, QString& out);
bool ReadBytes(const Value* value, QByteArray& out);

// Writes `bytes` of a fault answer with `code` and `text`.
QByteArray WriteFault(const QString& code, const QString& text);

} // namespace soap
