/*
 * Converts between SOAP envelopes and trees of Value. Writing recurses through WriteValue into one
 * buffer, which can be cut in two where a streamed file belongs. Reading goes through three gates
 * in order: the byte limit, ShapeCheck's scan of the raw bytes, and Reader, which pulls tokens
 * from the XML parser and builds the tree under further limits. The typed readers at the end
 * (ReadInt, ReadText and the like) then check a value's kind before they hand out its content.
 */
#include "app/reports/SoapEnvelope.h"

#include <QByteArrayView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstring>

namespace soap {
namespace {

const char kEnvelopeNs[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kEncodingNs[] = "http://schemas.xmlsoap.org/soap/encoding/";
const char kSchemaNs[] = "http://www.w3.org/2001/XMLSchema";
const char kInstanceNs[] = "http://www.w3.org/2001/XMLSchema-instance";

// Text content escaped for an element. Carriage returns are kept as a
// character reference (a parser would otherwise fold "\r\n" into "\n");
// characters that XML 1.0 cannot carry become '?'.
void AppendEscaped(QByteArray& out, const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    // This walks UTF-16 units. The two halves of a surrogate pair both reach the default case and
    // are appended in turn, so the pair is whole again when toUtf8() runs. Quotes stay as they
    // are, which suits element text but not attribute values.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'&': escaped += QLatin1String("&amp;"); break;
        case u'<': escaped += QLatin1String("&lt;"); break;
        case u'>': escaped += QLatin1String("&gt;"); break;
        case u'\r': escaped += QLatin1String("&#13;"); break;
        default:
            if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF) {
                escaped += QLatin1Char('?');
            } else {
                escaped += c;
            }
        }
    }
    out += escaped.toUtf8();
}

QByteArray XsdType(Value::Kind kind) {
    switch (kind) {
    case Value::Kind::String: return "xsd:string";
    case Value::Kind::Int: return "xsd:int";
    case Value::Kind::UnsignedInt: return "xsd:unsignedInt";
    case Value::Kind::Base64: return "xsd:base64Binary";
    // These kinds have no schema type of their own. The empty result tells WriteValue to use the
    // value's own type name with the "t:" prefix.
    case Value::Kind::Enum:
    case Value::Kind::Record: break;
    }
    return {};
}

// Writes one named value. When the value is the streamed one, the output
// so far goes to `head` and writing continues into a new buffer (the tail).
void WriteValue(QByteArray& out, const QString& name, const Value& value, QByteArray* head,
                bool& split) {
    const QByteArray tag = name.toUtf8();
    QByteArray type = XsdType(value.kind);
    if (type.isEmpty()) {
        type = "t:" + value.type.toUtf8();
    }
    out += '<' + tag + " xsi:type=\"" + type + "\">";
    switch (value.kind) {
    case Value::Kind::Record:
        for (const auto& [memberName, member] : value.members) {
            WriteValue(out, memberName, member, head, split);
        }
        break;
    case Value::Kind::Base64:
        // Only the first streamed value splits the output. With a null `head`, or after the split,
        // a streamed value is written from its own `bytes`, which StreamedBase64() leaves empty.
        if (value.streamed && head != nullptr && !split) {
            *head = out;
            // The head now ends right after this element's opening tag, and the tail begins with
            // its closing tag, so the base64 text fits exactly between them. Enclosing records
            // share `out` by reference, so their closing tags land in the tail too.
            out.clear();
            split = true;
        } else {
            out += value.bytes.toBase64();
        }
        break;
    default:
        AppendEscaped(out, value.text);
    }
    out += "</" + tag + '>';
}

// Returns the whole envelope, or only the part after the split when `split` comes back true.
// Element and type names go out as given; only text content is escaped.
QByteArray Write(const Service& service, const Message& message, QByteArray* head, bool& split) {
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += QByteArray("<soap:Envelope xmlns:soap=\"") + kEnvelopeNs + "\" xmlns:soapenc=\"" +
           kEncodingNs + "\" xmlns:xsd=\"" + kSchemaNs + "\" xmlns:xsi=\"" + kInstanceNs +
           "\" xmlns:t=\"" + service.typesNamespace.toUtf8() + "\" soap:encodingStyle=\"" +
           kEncodingNs + "\">\n";
    if (message.hasHeader) {
        out += "<soap:Header>";
        QByteArray record;
        // The header is built in a buffer of its own and gets a null `head`. A split here would
        // put just the header record into the head and lose the envelope's opening.
        WriteValue(record, QLatin1String("t:") + message.header.type, message.header, nullptr, split);
        out += record;
        out += "</soap:Header>\n";
    }
    out += "<soap:Body>\n";
    out += "<op:" + message.operation.toUtf8() + " xmlns:op=\"" +
           service.operationNamespace.toUtf8() + "\">";
    for (const auto& [name, part] : message.parts) {
        WriteValue(out, name, part, head, split);
    }
    out += "</op:" + message.operation.toUtf8() + ">\n";
    out += "</soap:Body>\n";
    out += "</soap:Envelope>\n";
    return out;
}

// Appends the base64 characters of `text` to `out`, leaving out white
// space; false at any other character.
bool AppendBase64(QStringView text, QByteArray& out) {
    const QByteArray latin1 = text.toLatin1();
    const qsizetype start = out.size();
    // Grows to the largest size the text could need, then trims to what was written. "QU JD" adds
    // five bytes at first and keeps four.
    out.resize(start + latin1.size());
    char* to = out.data() + start;
    for (const char c : latin1) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u == ' ' || u == '\t' || u == '\r' || u == '\n') {
            continue;
        }
        // '=' passes at any position here; whether the padding is right is left to the strict
        // decoding in ReadValue.
        if (!((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
              u == '/' || u == '=')) {
            // `out` stays at its enlarged size with bytes that were never written, so the caller
            // must discard it, as ReadValue does by failing.
            return false;
        }
        *to++ = c;
    }
    out.resize(to - out.constData());
    return true;
}

// The local part of a qualified name ("xsd:int" -> "int").
QStringView LocalName(QStringView qname) {
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    return colon < 0 ? qname : qname.mid(colon + 1);
}

// A look over the raw bytes, in one pass, for what would make parsing
// slow. It does not check well-formedness (the parser does); it only
// refuses shapes beyond the limits.
class ShapeCheck {
public:
    ShapeCheck(const QByteArray& bytes, const ReadLimits& limits) : bytes_(bytes), limits_(limits) {}

    // Walks from one piece of markup to the next. Comments, CDATA sections and processing
    // instructions are jumped over whole, so a '&' or '<' inside them is not counted.
    bool Run(std::string& problem) {
        const qsizetype n = bytes_.size();
        qsizetype i = 0;
        while (i < n) {
            const char c = bytes_[i];
            if (c == '&') {
                if (++references_ > limits_.maxReferences) {
                    return Fail(problem, "the answer holds too many references");
                }
                ++i;
            } else if (c != '<') {
                // The counting sits in the next condition, so whatever opens with '<' adds to
                // `tags_`, comments included; "<a>1</a>" counts as two.
                ++i;
            } else if (++tags_ > limits_.maxTags) {
                return Fail(problem, "the answer holds too many tags");
            } else if (StartsWith(i, "<!--")) {
                if (!SkipTo(i, 4, "-->", problem)) {
                    return false;
                }
            } else if (StartsWith(i, "<![CDATA[")) {
                if (!SkipTo(i, 9, "]]>", problem)) {
                    return false;
                }
            } else if (StartsWith(i, "<?")) {
                if (!SkipTo(i, 2, "?>", problem)) {
                    return false;
                }
            } else if (StartsWith(i, "<!")) {
                // This test must come after those for "<!--" and "<![CDATA[", which begin with the
                // same two characters. Refusing a document type also keeps out entity
                // declarations, which could expand a short answer into a very long one.
                return Fail(problem, "the answer declares a document type");
            } else if (!Tag(i, problem)) {
                return false;
            }
        }
        return true;
    }

private:
    static bool Fail(std::string& problem, const char* text) {
        problem = text;
        return false;
    }

    bool StartsWith(qsizetype at, const char* text) const {
        return QByteArrayView(bytes_).sliced(at).startsWith(QByteArrayView(text));
    }

    // Moves `at` past the `end` that closes the markup opened there
    // (`open` bytes long); refuses markup longer than the limit. Markup
    // left open is the parser's to refuse.
    bool SkipTo(qsizetype& at, qsizetype open, const char* end, std::string& problem) {
        const qsizetype window = std::min<qsizetype>(bytes_.size() - at, limits_.maxMarkupBytes);
        // The search starts behind the opening, so that its characters cannot serve as the end as
        // well: in "<!-->" the "-->" at offset 2 is passed over. The closing characters must lie
        // within the window too.
        const qsizetype found = QByteArrayView(bytes_).sliced(at, window).indexOf(QByteArrayView(end), open);
        if (found < 0) {
            // The window reached the last byte, so the markup is unclosed rather than too long.
            // Moving to the end stops Run's loop.
            if (window == bytes_.size() - at) {
                at = bytes_.size();
                return true;
            }
            return Fail(problem, "the answer holds too long a tag or comment");
        }
        // For "<!--a-->" at offset 10, `found` is 5 and the end is 3 bytes long, so scanning goes
        // on at 18.
        at += found + static_cast<qsizetype>(std::strlen(end));
        return true;
    }

    // A start or end tag from the '<' at `at` to its '>': its length, its
    // attributes (one per '=' outside the quoted values) and its names.
    bool Tag(qsizetype& at, std::string& problem) {
        const qsizetype n = bytes_.size();
        const qsizetype limit = std::min<qsizetype>(n, at + limits_.maxMarkupBytes);
        char quote = 0;
        int attributes = 0;
        int name = 0;
        for (qsizetype i = at + 1; i < limit; ++i) {
            const char c = bytes_[i];
            // Inside quotes only the matching quote and references matter. In <a b="x>y"> the
            // first '>' is part of the value and the second one ends the tag.
            if (quote != 0) {
                if (c == quote) {
                    quote = 0;
                } else if (c == '&' && ++references_ > limits_.maxReferences) {
                    return Fail(problem, "the answer holds too many references");
                }
                continue;
            }
            switch (c) {
            case '>':
                at = i + 1;
                return true;
            case '"':
            case '\'':
                quote = c;
                name = 0;
                break;
            case '=':
                if (++attributes > limits_.maxAttributes) {
                    return Fail(problem, "the answer holds too many attributes in one element");
                }
                name = 0;
                break;
            case ' ':
            case '\t':
            case '\r':
            case '\n':
            case '/':
            case '<':
                name = 0;
                break;
            default:
                // `name` counts the bytes since the last separator. A prefix belongs to the run,
                // so "xsi:type" counts 8, and a character of two UTF-8 bytes counts 2.
                if (++name > limits_.maxNameChars) {
                    return Fail(problem, "the answer holds too long a name");
                }
                break;
            }
        }
        // The window ran out while bytes remain, so the tag is longer than the limit.
        if (limit < n) {
            return Fail(problem, "the answer holds too long a tag or comment");
        }
        at = n; // a tag left open is the parser's to refuse
        return true;
    }

    // Both members are references, so the bytes and limits must outlive the check; ReadEnvelope
    // uses it as a temporary within one statement.
    const QByteArray& bytes_;
    const ReadLimits& limits_;
    int tags_ = 0;
    int references_ = 0;
};

// Builds the envelope from the token stream by recursive descent. Its methods share the parser's
// position, the element count and the first problem met, so they must run in document order, and a
// Reader serves for one answer.
class Reader {
public:
    Reader(const QByteArray& bytes, const ReadLimits& limits) : bytes_(bytes), limits_(limits) {}

    bool Read(Envelope& envelope, std::string& error) {
        // The fixed text is reported whatever made NextElement fail, so an empty body or one that
        // is no XML is also told as not being a SOAP envelope.
        if (!NextElement() || !Is(kEnvelopeNs, "Envelope")) {
            return Fail(error, "the answer is not a SOAP envelope");
        }
        if (!NextElement()) {
            return Fail(error, "the SOAP envelope has no body");
        }
        if (Is(kEnvelopeNs, "Header")) {
            if (!ReadHeader(envelope)) {
                return Fail(error, problem_);
            }
            if (!NextElement()) {
                return Fail(error, "the SOAP envelope has no body");
            }
        }
        if (!Is(kEnvelopeNs, "Body")) {
            return Fail(error, "the SOAP envelope has no body");
        }
        if (!NextElement()) {
            return Fail(error, "the SOAP body is empty");
        }
        if (Is(kEnvelopeNs, "Fault")) {
            envelope.isFault = true;
            if (!ReadFault(envelope.fault)) {
                return Fail(error, problem_);
            }
        } else {
            // The names must be copied before ReadChildren moves the parser on, since they
            // describe the current token.
            envelope.operationNamespace = xml_.namespaceUri().toString();
            envelope.operation = xml_.name().toString();
            Value parts;
            // The operation element counts as depth 1, so its parts are read at depth 2, the same
            // as a header entry.
            if (!ReadChildren(parts, 1)) {
                return Fail(error, problem_);
            }
            for (Value::Field& part : parts.members) {
                envelope.parts.emplace_back(std::move(part.first), std::move(part.second));
            }
        }
        // Nothing but the closing tags may follow.
        for (;;) {
            const auto token = Next();
            if (!Count()) {
                return Fail(error, problem_);
            }
            if (token == QXmlStreamReader::EndDocument) {
                break;
            }
            if (token == QXmlStreamReader::Invalid) {
                return Fail(error, "the answer is not well-formed XML: " + xml_.errorString().toStdString());
            }
            // This catches a second child of the body as well as an element after the body.
            if (token == QXmlStreamReader::StartElement) {
                return Fail(error, "the SOAP envelope holds more than one body element");
            }
            if (token == QXmlStreamReader::Characters && !xml_.isWhitespace()) {
                return Fail(error, "the SOAP envelope holds stray text");
            }
            if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
                return Fail(error, "the answer declares a document type");
            }
        }
        return true;
    }

private:
    bool Fail(std::string& error, const std::string& text) {
        error = text;
        return false;
    }

    // Keeps the first problem, which lies closest to the cause, while the callers unwind. It
    // returns false so that a caller can report and leave in one statement.
    bool Problem(const std::string& text) {
        if (problem_.empty()) {
            problem_ = text;
        }
        return false;
    }

    // The next token. The bytes are handed to the parser in pieces, so
    // that a long text (a report's base64) arrives as many short texts
    // instead of one that the parser would have to grow as it goes.
    QXmlStreamReader::TokenType Next() {
        constexpr qsizetype kPiece = 64 * 1024;
        for (;;) {
            const auto token = xml_.readNext();
            // The parser starts without data and reports a premature end whenever it runs dry;
            // adding bytes lets it resume. An answer of 150,000 bytes goes in as 65,536, 65,536
            // and 18,928. Once all bytes are fed, the same error reaches the caller, and a
            // truncated answer fails.
            if (token == QXmlStreamReader::Invalid && xml_.error() == QXmlStreamReader::PrematureEndOfDocumentError &&
                fed_ < bytes_.size()) {
                const qsizetype n = std::min(kPiece, bytes_.size() - fed_);
                xml_.addData(bytes_.sliced(fed_, n));
                fed_ += n;
                continue;
            }
            return token;
        }
    }

    bool Count() {
        // ReadEnvelope has already bounded the bytes; this bounds how many characters the parser
        // has gone through, tested after each token.
        if (xml_.characterOffset() > limits_.maxBytes) {
            return Problem("the answer is too large");
        }
        return true;
    }

    // Compares the namespace and the local name, so the server may choose its own prefixes.
    bool Is(const char* ns, const char* name) const {
        return xml_.namespaceUri() == QLatin1String(ns) && xml_.name() == QLatin1String(name);
    }

    // Advances to the next start element, allowing only whitespace, comments
    // and the XML declaration before it. False at an end element or on error.
    bool NextElement() {
        for (;;) {
            const auto token = Next();
            if (!Count()) {
                return false;
            }
            switch (token) {
            case QXmlStreamReader::EndDocument:
                return Problem("the answer ends too early");
            case QXmlStreamReader::StartElement:
                // The count is shared with ReadValue, so the limit covers the whole answer,
                // however deep an element lies.
                if (++elements_ > limits_.maxElements) {
                    return Problem("the answer holds too many elements");
                }
                return true;
            case QXmlStreamReader::Characters:
                if (!xml_.isWhitespace()) {
                    return Problem("the SOAP envelope holds stray text");
                }
                break;
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                return Problem("the answer declares a document type");
            case QXmlStreamReader::EndElement:
                // The parent element has ended, which is no failure. No problem is recorded, and
                // callers tell this case from an error by `problem_` being empty.
                return false;
            case QXmlStreamReader::Invalid:
                return Problem("the answer is not well-formed XML: " + xml_.errorString().toStdString());
            default:
                break;
            }
        }
    }

    bool ReadHeader(Envelope& envelope) {
        if (NextElement()) {
            envelope.hasHeader = true;
            const QString name = xml_.name().toString();
            if (!ReadValue(envelope.header, 2)) {
                return false;
            }
            // ReadValue leaves the type empty for the plain kinds and for a record without
            // xsi:type. The element's own name then stands in for it.
            if (envelope.header.type.isEmpty()) {
                envelope.header.type = name;
            }
            // Further header entries are skipped over.
            while (NextElement()) {
                Value ignored;
                // A skipped entry is still read in full, so the limits hold for it and damage in
                // it fails the answer.
                if (!ReadValue(ignored, 2)) {
                    return false;
                }
            }
        }
        // An empty header element also succeeds, with `hasHeader` still false.
        return problem_.empty();
    }

    bool ReadFault(Fault& fault) {
        while (NextElement()) {
            const QString name = xml_.name().toString();
            Value value;
            if (!ReadValue(value, 3)) {
                return false;
            }
            // Children are matched by local name. Others, such as "detail", are read and dropped,
            // a repeated one replaces the earlier text, and a fault with neither child succeeds
            // with both texts empty.
            if (name == QLatin1String("faultcode")) {
                fault.code = value.text;
            } else if (name == QLatin1String("faultstring")) {
                fault.text = value.text;
            }
        }
        return problem_.empty();
    }

    // Reads the child elements of the current element into `record`.
    bool ReadChildren(Value& record, int depth) {
        while (NextElement()) {
            const QString name = xml_.name().toString();
            Value member;
            if (!ReadValue(member, depth + 1)) {
                return false;
            }
            record.members.push_back({name, std::move(member)});
        }
        return problem_.empty();
    }

    // Reads the current element (its start tag just read) as a value.
    bool ReadValue(Value& value, int depth) {
        // The recursion goes one level deeper for each nested element, so this test also bounds
        // the use of the stack.
        if (depth > limits_.maxDepth) {
            return Problem("the answer is nested too deeply");
        }
        // `type` is a view into these attributes and is still needed after the parser has moved
        // past the start tag, so they are held here until the value is complete.
        const QXmlStreamAttributes attributes = xml_.attributes();
        // In SOAP encoding such an element has no content of its own and points to one elsewhere;
        // read as it stands, it would give an empty value.
        if (attributes.hasAttribute(QLatin1String("href"))) {
            return Problem("the answer uses multi-reference values, which are not supported");
        }
        const QStringView type = LocalName(attributes.value(QLatin1String(kInstanceNs), QLatin1String("type")));
        // This must be known before the content arrives: base64 text is filtered piece by piece
        // into its own buffer and is not held to `maxTextChars`, only to the limit on the whole
        // answer.
        const bool isBase64 = type == QLatin1String("base64Binary");
        QString text;
        bool textHasContent = false; // not white space alone
        QByteArray base64;
        bool hasChildren = false;
        for (;;) {
            const auto token = Next();
            if (!Count()) {
                return false;
            }
            if (token == QXmlStreamReader::EndDocument) {
                return Problem("the answer ends too early");
            }
            if (token == QXmlStreamReader::StartElement) {
                if (++elements_ > limits_.maxElements) {
                    return Problem("the answer holds too many elements");
                }
                // Indentation before the first child is allowed. In "<a> <b/></a>" the blank went
                // into `text`, but `textHasContent` stayed false, and the text is dropped when the
                // value becomes a record.
                if (textHasContent || !base64.isEmpty()) {
                    return Problem("the answer mixes text and elements");
                }
                hasChildren = true;
                const QString name = xml_.name().toString();
                Value member;
                if (!ReadValue(member, depth + 1)) {
                    return false;
                }
                value.members.push_back({name, std::move(member)});
            } else if (token == QXmlStreamReader::Characters) {
                if (hasChildren) {
                    if (!xml_.isWhitespace()) {
                        return Problem("the answer mixes text and elements");
                    }
                } else if (isBase64) {
                    if (!AppendBase64(xml_.text(), base64)) {
                        return Problem("the answer holds damaged base64 data");
                    }
                } else {
                    // One text may arrive in several tokens, so the limit is tested against the
                    // sum before the next piece is added.
                    if (text.size() + xml_.text().size() > limits_.maxTextChars) {
                        return Problem("the answer holds too long a text");
                    }
                    textHasContent = textHasContent || !xml_.isWhitespace();
                    text += xml_.text();
                }
            } else if (token == QXmlStreamReader::EndElement) {
                break;
            } else if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
                return Problem("the answer declares a document type");
            } else if (token == QXmlStreamReader::Invalid) {
                return Problem("the answer is not well-formed XML: " + xml_.errorString().toStdString());
            }
        }
        // Having children decides the kind, whatever xsi:type says.
        if (hasChildren) {
            value.kind = Value::Kind::Record;
            value.type = type.toString();
            return true;
        }
        if (isBase64) {
            auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
            // The length test refuses text that lacks its padding: "QUI=" has 4 characters and
            // passes, "QUI" has 3 and fails. Empty content passes and gives empty bytes.
            if (!decoded || base64.size() % 4 != 0) {
                return Problem("the answer holds damaged base64 data");
            }
            value.kind = Value::Kind::Base64;
            value.bytes = std::move(*decoded);
            return true;
        }
        // The text is stored unchecked, even for a number; ReadInt and ReadUnsignedInt parse it
        // when it is asked for.
        value.text = std::move(text);
        if (type == QLatin1String("int")) {
            value.kind = Value::Kind::Int;
        } else if (type == QLatin1String("unsignedInt")) {
            value.kind = Value::Kind::UnsignedInt;
        } else if (type.isEmpty() || type == QLatin1String("string")) {
            value.kind = Value::Kind::String;
        } else {
            // An unknown type name is taken for an enumeration, whose value travels as text. An
            // element of a record type without children ends up here too, with an empty text.
            value.kind = Value::Kind::Enum;
            value.type = type.toString();
        }
        return true;
    }

    const QByteArray& bytes_;
    qsizetype fed_ = 0;
    QXmlStreamReader xml_;
    ReadLimits limits_;
    int elements_ = 0;
    // Empty as long as nothing has failed; the loops over NextElement rely on this to recognize a
    // normal end.
    std::string problem_;
};

} // namespace

Value Value::String(const QString& text) {
    Value v;
    v.kind = Kind::String;
    v.text = text;
    return v;
}

Value Value::Int(std::int32_t value) {
    Value v;
    v.kind = Kind::Int;
    // Numbers are held as decimal text, the same form in which ReadValue stores them.
    v.text = QString::number(value);
    return v;
}

Value Value::UnsignedInt(std::uint32_t value) {
    Value v;
    v.kind = Kind::UnsignedInt;
    v.text = QString::number(value);
    return v;
}

Value Value::Base64(const QByteArray& bytes) {
    Value v;
    v.kind = Kind::Base64;
    v.bytes = bytes;
    return v;
}

// Marks the place of a file's content. It takes effect through WriteEnvelopeParts; WriteEnvelope
// writes the element empty.
Value Value::StreamedBase64() {
    Value v;
    v.kind = Kind::Base64;
    v.streamed = true;
    return v;
}

Value Value::Enum(const QString& type, const QString& name) {
    Value v;
    v.kind = Kind::Enum;
    v.type = type;
    v.text = name;
    return v;
}

Value Value::Record(const QString& type) {
    Value v;
    v.kind = Kind::Record;
    v.type = type;
    return v;
}

// Members keep the order in which they are added, and names may repeat. Returning the value itself
// allows calls to be chained.
Value& Value::Add(const QString& name, Value member) {
    members.push_back({name, std::move(member)});
    return *this;
}

// Gives the first member of that name, or null. The pointer leads into `members`, so it should not
// be kept across a later Add.
const Value* Value::Member(const QString& name) const {
    for (const auto& [memberName, member] : members) {
        if (memberName == name) {
            return &member;
        }
    }
    return nullptr;
}

QByteArray Service::SoapAction(const QString& operation) const {
    // The namespace "urn:a" and the operation "Foo" give "urn:a#Foo".
    return (operationNamespace + QLatin1Char('#') + operation).toUtf8();
}

Service ReportServerService() {
    return {QStringLiteral("urn:reportserver-Ireportserver"), QStringLiteral("urn:reportserver")};
}

Service UsageServerService() {
    return {QStringLiteral("urn:UsageServer-IUsageServer"), QStringLiteral("urn:UsageServer")};
}

QByteArray WriteEnvelope(const Service& service, const Message& message) {
    bool split = false;
    return Write(service, message, nullptr, split);
}

bool WriteEnvelopeParts(const Service& service, const Message& message, QByteArray& head,
                        QByteArray& tail) {
    bool split = false;
    QByteArray before;
    tail = Write(service, message, &before, split);
    // No streamed value among the parts. Both outputs are cleared so that a message without its
    // file cannot be sent by mistake; a streamed value in the header does not count, as it never
    // splits.
    if (!split) {
        head.clear();
        tail.clear();
        return false;
    }
    head = before;
    return true;
}

const Value* Envelope::Part(const QString& name) const {
    for (const auto& [partName, part] : parts) {
        if (partName == name) {
            return &part;
        }
    }
    return nullptr;
}

bool ReadEnvelope(const QByteArray& bytes, const ReadLimits& limits, Envelope& envelope,
                  std::string& error) {
    // Starts from an empty envelope, so nothing of an earlier answer remains. After a failure it
    // may be partly filled and must not be used.
    envelope = Envelope{};
    if (bytes.size() > limits.maxBytes) {
        error = "the answer is too large";
        return false;
    }
    // The scan must come before the parser, whose work it is there to limit.
    if (!ShapeCheck(bytes, limits).Run(error)) {
        return false;
    }
    Reader reader(bytes, limits);
    return reader.Read(envelope, error);
}

bool ReadInt(const Value* value, std::int32_t& out) {
    // String is accepted because an element without xsi:type is read as that kind. `out` keeps its
    // value on failure, and a number beyond 32 bits, such as 2147483648, is a failure.
    if (value == nullptr || (value->kind != Value::Kind::Int && value->kind != Value::Kind::String)) {
        return false;
    }
    bool ok = false;
    const int parsed = value->text.trimmed().toInt(&ok);
    if (ok) {
        out = parsed;
    }
    return ok;
}

bool ReadUnsignedInt(const Value* value, std::uint32_t& out) {
    if (value == nullptr ||
        (value->kind != Value::Kind::UnsignedInt && value->kind != Value::Kind::String &&
         value->kind != Value::Kind::Int)) {
        return false;
    }
    const QString text = value->text.trimmed();
    // A sign is refused before parsing, so "+5" and "-0" fail while "5" passes.
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        return false;
    }
    bool ok = false;
    const uint parsed = text.toUInt(&ok);
    if (ok) {
        out = parsed;
    }
    return ok;
}

bool ReadText(const Value* value, QString& out) {
    // The remaining kinds carry text, so this also gives an enumeration's name or a number's
    // digits, untrimmed.
    if (value == nullptr || value->kind == Value::Kind::Record || value->kind == Value::Kind::Base64) {
        return false;
    }
    out = value->text;
    return true;
}

bool ReadBytes(const Value* value, QByteArray& out) {
    if (value == nullptr) {
        return false;
    }
    if (value->kind == Value::Kind::Base64) {
        out = value->bytes;
        return true;
    }
    // Base64 sent without its type arrives as plain text and is decoded here, under the same rules
    // ReadValue applies to typed data.
    if (value->kind != Value::Kind::String) {
        return false;
    }
    QByteArray text = value->text.toLatin1();
    text.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || text.size() % 4 != 0) {
        return false;
    }
    out = std::move(*decoded);
    return true;
}

// Both texts are escaped, so ReadEnvelope can read the result back as a fault, with '?' in place
// of characters XML cannot carry.
QByteArray WriteFault(const QString& code, const QString& text) {
    QByteArray out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += QByteArray("<soap:Envelope xmlns:soap=\"") + kEnvelopeNs + "\">\n";
    out += "<soap:Body>\n<soap:Fault><faultcode>";
    AppendEscaped(out, code);
    out += "</faultcode><faultstring>";
    AppendEscaped(out, text);
    out += "</faultstring></soap:Fault>\n</soap:Body>\n</soap:Envelope>\n";
    return out;
}

} // namespace soap
