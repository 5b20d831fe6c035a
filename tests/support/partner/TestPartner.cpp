// calyra-test-partner: a stand-in for the occlusion program on the other
// end of Calyra's link, for tests. It connects to Calyra's socket, announces
// its window, answers what Calyra sends, follows a script and writes what
// it received to a log.
//
// Options (each may also come from the environment variable named, which
// is how a test passes them when Calyra starts the partner itself):
//   -h<pid>                Calyra's process id; the socket is
//                          RuntimeObjectPath("link", "<pid>") in the user's
//                          private runtime folder.
//   -r<identifier>         accepted and logged (the recording to show).
//   --socket=<path>        connect to this socket instead.
//   --script=<file>        the script; "-" reads standard input.
//                          CALYRA_TEST_PARTNER_SCRIPT
//   --log=<file>           the log of what happened. CALYRA_TEST_PARTNER_LOG
//   --kind=tscan|matscan   lParam 0 or 1 of its WindowHandle announcement
//                          (default tscan). CALYRA_TEST_PARTNER_KIND
//   --window=<n>           the window value it announces (default: its pid).
//   --answer=<n>           the result given to messages Calyra sends with
//                          time-out (default 1). CALYRA_TEST_PARTNER_ANSWER
//   --no-announce          no WindowHandle when it has connected.
//   --max-time=<s>         it ends itself after this long (default 60).
//
// Script: one command per line; blank lines and lines starting with '#'
// are skipped; tokens are split on blanks, "..." keeps blanks. Message
// names are short ("Record", "ALine-Bite2") or full. Numbers are decimal
// or 0x-hexadecimal. A time is "@now", "@mark" or "@<16 hex digits>",
// each optionally followed by +N or -N milliseconds; it stands for two
// parameters (low, high) where a command takes wParam and lParam, and for
// the 16-digit identifier where a command takes an id.
//   post <Msg> [w] [l]          posts a frame
//   send <Msg> [w] [l]          sends with time-out; logs "reply <Msg> <result>"
//   window <n>                  posts WindowHandle n with its kind (0: goodbye)
//   mark                        remembers the current time as @mark
//   stamp <Hz> <s> [Msg]        posts SynchRecording (or Msg) with @now at
//                               that rate for that many seconds
//   save <id> <comment...>      sends SaveRecording 1, text id NUL comment NUL
//   discard <id>                sends SaveRecording 0, text id NUL NUL
//   close <id>                  sends CloseMovie, text id NUL NUL
//   update <id> <comment...>    sends UpdateMovie, text id NUL comment NUL
//   trim <time>, resize <time>  posts TrimRecording / Resize
//   export <folder> [alias]     sends Export-Patient 0, text folder NUL alias NUL
//   export-anonymous <folder> <alias>   the same with wParam 1
//   import <folder>             sends Import-Patient, text folder NUL NUL
//   expect <Msg> [ms]           waits (default 5000 ms) for a frame of Msg;
//                               each arrival satisfies one expect; exit 3 if none
//   expect-start [ms]           waits for the start arguments
//   answer <Msg> <n>            result for later sent frames of Msg
//   until-file <path> [ms]      answers frames until the file exists (default
//                               30000 ms); exit 3 if it does not
//   wait <ms>                   answers frames for that long
//   serve [ms]                  answers frames until Calyra closes the link
//   log <text>                  writes "note <text>"
//   bye                         posts WindowHandle 0, closes, exits 0
//   quit                        closes, exits 0 (also at the script's end)
//   die                         ends at once, closing nothing (a crash)
//
// Log lines (a text with each NUL written as '|'):
//   argv <arguments>, connected, disconnected, error <what>,
//   start <arguments, each followed by |>,
//   recv post|send <Msg> <w> <l> <text>, reply <Msg> <result>,
//   expect <Msg> ok|failed, note <text>
//
// Exit codes: 0 done, 2 could not connect, 3 an expect failed, 4 bad
// script or option.

#include "app/acquisition/TScanLinkProtocol.h"
#include "platform/win/RuntimeFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tscan = calyra::tscan;

namespace {

constexpr int kExitConnect = 2;
constexpr int kExitExpect = 3;
constexpr int kExitUsage = 4;
constexpr int kSendTimeoutMs = 1000;
// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kUnixEpochAsFileTime = 116444736000000000ull;

using Clock = std::chrono::steady_clock;

std::uint64_t FileTimeNow() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochAsFileTime +
           static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100);
}

std::string Printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c == '\0') {
            c = '|';
        } else if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return out;
}

const char* EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

struct TOptions {
    std::string Socket;
    std::string Script;
    std::string Log;
    int Kind = 0; // 0 T-Scan, 1 MatScan
    std::int64_t Window = 0;
    std::int64_t Answer = 1;
    bool Announce = true;
    unsigned MaxTime = 60;
};

class TScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TExpectFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::int64_t ParseNumber(const std::string& token) {
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(token.c_str(), &end, 0);
    if (token.empty() || errno != 0 || *end != '\0') {
        throw TScriptError("not a number: " + token);
    }
    return value;
}

class TPartner {
public:
    explicit TPartner(const TOptions& options) : Options(options) {
        if (!options.Log.empty()) {
            Log.open(options.Log, std::ios::app);
        }
    }
    ~TPartner() {
        if (Socket >= 0) {
            ::close(Socket);
        }
    }
    TPartner(const TPartner&) = delete;
    TPartner& operator=(const TPartner&) = delete;

    void Write(const std::string& line) {
        if (Log) {
            Log << line << '\n';
            Log.flush();
        }
    }

    // Connects, trying for a few seconds while Calyra's socket is not there yet.
    bool Connect() {
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < until) {
            Socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (Socket < 0 || Options.Socket.size() >= sizeof address.sun_path) {
                return false;
            }
            std::memcpy(address.sun_path, Options.Socket.c_str(), Options.Socket.size() + 1);
            if (::connect(Socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
                Connected = true;
                Write("connected");
                return true;
            }
            ::close(Socket);
            Socket = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void Announce(std::int64_t window) { Post(tscan::tmWindowHandle, window, Options.Kind); }

    void Post(std::size_t message, std::int64_t wParam, std::int64_t lParam, const std::string& text = {}) {
        tscan::TFrame frame;
        frame.Kind = tscan::TFrameKind::Post;
        frame.Message = static_cast<std::uint8_t>(message);
        frame.WParam = wParam;
        frame.LParam = lParam;
        frame.Text = text;
        WriteFrame(frame);
    }

    std::int64_t Send(std::size_t message, std::int64_t wParam, std::int64_t lParam, const std::string& text = {}) {
        tscan::TFrame frame;
        frame.Kind = tscan::TFrameKind::Send;
        frame.Message = static_cast<std::uint8_t>(message);
        frame.Serial = NextSerial++;
        frame.WParam = wParam;
        frame.LParam = lParam;
        frame.Text = text;
        std::int64_t result = 0;
        if (WriteFrame(frame)) {
            const auto until = Clock::now() + std::chrono::milliseconds(kSendTimeoutMs);
            while (Connected && Clock::now() < until && !Replies.count(frame.Serial)) {
                Pump(until);
            }
            if (auto found = Replies.find(frame.Serial); found != Replies.end()) {
                result = found->second;
                Replies.erase(found);
            }
        }
        Write("reply " + std::string(tscan::ShortMessageName(message)) + " " + std::to_string(result));
        return result;
    }

    // Waits at most until `until` for bytes and handles the frames they
    // complete (one read's worth).
    void Pump(Clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (!Connected) {
            return;
        }
        pollfd watch{Socket, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) {
            return;
        }
        char chunk[4096];
        const ssize_t got = ::read(Socket, chunk, std::min(sizeof chunk, Decoder.Room()));
        if (got <= 0) {
            Disconnect();
            return;
        }
        Decoder.Append(chunk, static_cast<std::size_t>(got));
        tscan::TFrame frame;
        tscan::TDecodeStatus status;
        while ((status = Decoder.Next(frame)) == tscan::TDecodeStatus::Complete) {
            Handle(frame);
        }
        if (status == tscan::TDecodeStatus::Malformed) {
            Write("error malformed frame");
            Disconnect();
        }
    }

    void PumpUntil(Clock::time_point until) {
        do {
            Pump(until);
        } while (Connected && Clock::now() < until);
    }

    // Handles what arrives for `milliseconds`.
    void PumpFor(int milliseconds) {
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        do {
            Pump(until);
        } while (Connected && Clock::now() < until);
    }

    // Waits until a frame of `message` (or the start arguments) arrived.
    bool Expect(std::optional<std::size_t> message, int milliseconds) {
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        auto& count = message ? Arrived[*message] : StartsArrived;
        while (count == 0 && Connected && Clock::now() < until) {
            Pump(until);
        }
        if (count == 0) {
            return false;
        }
        --count;
        return true;
    }

    // Answers frames until the file at `path` exists, at most
    // `milliseconds`; whether it exists.
    bool UntilFile(const std::string& path, int milliseconds) {
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (::access(path.c_str(), F_OK) != 0 && Connected && Clock::now() < until) {
            Pump(std::min(until, Clock::now() + std::chrono::milliseconds(50)));
        }
        return ::access(path.c_str(), F_OK) == 0;
    }

    void Serve(int milliseconds) {
        const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
        while (Connected && Clock::now() < until) {
            Pump(until);
        }
    }

    void Disconnect() {
        if (!Connected) {
            return;
        }
        Connected = false;
        ::shutdown(Socket, SHUT_RDWR);
        Write("disconnected");
    }

    std::map<std::size_t, std::int64_t> Answers;
    std::uint64_t Mark = 0;

private:
    bool WriteFrame(const tscan::TFrame& frame) {
        const std::string bytes = tscan::EncodeFrame(frame);
        if (!Connected || bytes.empty()) {
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t wrote = ::send(Socket, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (wrote <= 0) {
                Disconnect();
                return false;
            }
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    void Handle(const tscan::TFrame& frame) {
        const std::string name(tscan::ShortMessageName(frame.Message));
        switch (frame.Kind) {
        case tscan::TFrameKind::Reply: Replies[frame.Serial] = frame.WParam; return;
        case tscan::TFrameKind::StartArguments:
            Write("start " + Printable(frame.Text));
            ++StartsArrived;
            return;
        case tscan::TFrameKind::Post:
        case tscan::TFrameKind::Send: break;
        }
        const bool sent = frame.Kind == tscan::TFrameKind::Send;
        Write(std::string("recv ") + (sent ? "send " : "post ") + name + " " + std::to_string(frame.WParam) + " " +
              std::to_string(frame.LParam) + " " + Printable(frame.Text));
        ++Arrived[frame.Message];
        if (sent) {
            const auto answer = Answers.find(frame.Message);
            tscan::TFrame reply;
            reply.Kind = tscan::TFrameKind::Reply;
            reply.Message = frame.Message;
            reply.Serial = frame.Serial;
            reply.WParam = answer != Answers.end() ? answer->second : Options.Answer;
            WriteFrame(reply);
        }
    }

    const TOptions& Options;
    std::ofstream Log;
    int Socket = -1;
    bool Connected = false;
    tscan::TFrameDecoder Decoder;
    std::uint32_t NextSerial = 1;
    std::map<std::uint32_t, std::int64_t> Replies;
    std::map<std::size_t, int> Arrived;
    int StartsArrived = 0;
};

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) {
            ++at;
        }
        if (at >= line.size()) {
            break;
        }
        std::string token;
        if (line[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string::npos) {
                throw TScriptError("unclosed quote");
            }
            token = line.substr(at + 1, close - at - 1);
            at = close + 1;
        } else {
            while (at < line.size() && line[at] != ' ' && line[at] != '\t') {
                token += line[at++];
            }
        }
        tokens.push_back(token);
    }
    return tokens;
}

class TScript {
public:
    TScript(TPartner& partner, const TOptions& options) : Partner(partner), Options(options) {}

    // Runs one line; false when the script ends here.
    bool Run(const std::vector<std::string>& t) {
        const std::string& command = t[0];
        if (command == "post" || command == "send") {
            Need(t, 2);
            const std::size_t message = Message(t[1]);
            const std::vector<std::int64_t> values = Parameters(t, 2);
            const std::int64_t w = values.size() > 0 ? values[0] : 0;
            const std::int64_t l = values.size() > 1 ? values[1] : 0;
            if (command == "post") {
                Partner.Post(message, w, l);
            } else {
                Partner.Send(message, w, l);
            }
        } else if (command == "window") {
            Need(t, 2);
            Partner.Announce(ParseNumber(t[1]));
        } else if (command == "mark") {
            Partner.Mark = FileTimeNow();
        } else if (command == "stamp") {
            Need(t, 3);
            Stamp(ParseNumber(t[1]), ParseNumber(t[2]), t.size() > 3 ? Message(t[3]) : std::size_t{tscan::tmSynchRecording});
        } else if (command == "save" || command == "update") {
            Need(t, 2);
            const std::string comment = Rest(t, 2);
            const std::string text = tscan::MakeCommentsText(Identifier(t[1]), &comment);
            Partner.Send(command == "save" ? tscan::tmSaveRecording : tscan::tmUpdateMovie, command == "save" ? 1 : 0,
                         0, text);
        } else if (command == "discard" || command == "close") {
            Need(t, 2);
            Partner.Send(command == "discard" ? tscan::tmSaveRecording : tscan::tmCloseMovie, 0, 0,
                         tscan::MakeCommentsText(Identifier(t[1]), nullptr));
        } else if (command == "trim" || command == "resize") {
            Need(t, 2);
            const std::uint64_t time = Time(t[1]);
            Partner.Post(command == "trim" ? tscan::tmTrimRecording : tscan::tmResize, tscan::TimeLow(time),
                         tscan::TimeHigh(time));
        } else if (command == "export" || command == "export-anonymous") {
            Need(t, command == "export" ? 2 : 3);
            Partner.Send(tscan::tmExportPatient, command == "export" ? 0 : 1, 0,
                         tscan::MakeFolderText(t[1], t.size() > 2 ? t[2] : ""));
        } else if (command == "import") {
            Need(t, 2);
            Partner.Send(tscan::tmImportPatient, 0, 0, tscan::MakeFolderText(t[1], ""));
        } else if (command == "expect" || command == "expect-start") {
            const bool start = command == "expect-start";
            if (!start) {
                Need(t, 2);
            }
            const std::size_t at = start ? 1 : 2;
            const int ms = t.size() > at ? static_cast<int>(ParseNumber(t[at])) : 5000;
            const std::optional<std::size_t> message = start ? std::nullopt : std::optional(Message(t[1]));
            const std::string name = start ? "start" : t[1];
            if (!Partner.Expect(message, ms)) {
                Partner.Write("expect " + name + " failed");
                throw TExpectFailed(name);
            }
            Partner.Write("expect " + name + " ok");
        } else if (command == "answer") {
            Need(t, 3);
            Partner.Answers[Message(t[1])] = ParseNumber(t[2]);
        } else if (command == "until-file") {
            Need(t, 2);
            const int ms = t.size() > 2 ? static_cast<int>(ParseNumber(t[2])) : 30000;
            if (!Partner.UntilFile(t[1], ms)) {
                Partner.Write("until-file " + t[1] + " failed");
                throw TExpectFailed("file " + t[1]);
            }
            Partner.Write("until-file " + t[1] + " ok");
        } else if (command == "wait") {
            Need(t, 2);
            Partner.PumpFor(static_cast<int>(ParseNumber(t[1])));
        } else if (command == "serve") {
            Partner.Serve(t.size() > 1 ? static_cast<int>(ParseNumber(t[1])) : static_cast<int>(Options.MaxTime) * 1000);
        } else if (command == "log") {
            Partner.Write("note " + Rest(t, 1));
        } else if (command == "bye") {
            Partner.Announce(0);
            return false;
        } else if (command == "quit") {
            return false;
        } else if (command == "die") {
            std::_Exit(0);
        } else {
            throw TScriptError("unknown command: " + command);
        }
        return true;
    }

private:
    static void Need(const std::vector<std::string>& t, std::size_t count) {
        if (t.size() < count) {
            throw TScriptError("too few arguments to " + t[0]);
        }
    }

    static std::size_t Message(const std::string& name) {
        const std::optional<std::size_t> index = tscan::FindMessage(name);
        if (!index) {
            throw TScriptError("unknown message: " + name);
        }
        return *index;
    }

    static std::string Rest(const std::vector<std::string>& t, std::size_t from) {
        std::string text;
        for (std::size_t i = from; i < t.size(); ++i) {
            text += (i > from ? " " : "") + t[i];
        }
        return text;
    }

    std::uint64_t Time(const std::string& token) const {
        if (token.empty() || token[0] != '@') {
            throw TScriptError("not a time: " + token);
        }
        std::size_t sign = token.find_first_of("+-", 1);
        const std::string base = token.substr(1, sign == std::string::npos ? std::string::npos : sign - 1);
        std::uint64_t time = 0;
        if (base == "now") {
            time = FileTimeNow();
        } else if (base == "mark") {
            time = Partner.Mark;
        } else if (base.size() == 16) {
            time = tscan::ParseTimeIdentifier(base);
        } else {
            throw TScriptError("not a time: " + token);
        }
        if (sign != std::string::npos) {
            const std::int64_t ms = ParseNumber(token.substr(sign + 1));
            const std::uint64_t units = static_cast<std::uint64_t>(ms) * 10000u;
            time = token[sign] == '+' ? time + units : time - units;
        }
        return time;
    }

    std::string Identifier(const std::string& token) const {
        return token.starts_with('@') ? tscan::TimeIdentifier(Time(token)) : token;
    }

    // Numbers, with each time standing for two (low, high).
    std::vector<std::int64_t> Parameters(const std::vector<std::string>& t, std::size_t from) const {
        std::vector<std::int64_t> values;
        for (std::size_t i = from; i < t.size(); ++i) {
            if (t[i].starts_with('@')) {
                const std::uint64_t time = Time(t[i]);
                values.push_back(tscan::TimeLow(time));
                values.push_back(tscan::TimeHigh(time));
            } else {
                values.push_back(ParseNumber(t[i]));
            }
        }
        return values;
    }

    void Stamp(std::int64_t rate, std::int64_t seconds, std::size_t message) {
        if (rate <= 0 || rate > 1000 || seconds < 0) {
            throw TScriptError("stamp: rate 1..1000 Hz, seconds >= 0");
        }
        const auto period = std::chrono::microseconds(1000000 / rate);
        const auto start = Clock::now();
        for (std::int64_t i = 0; i < rate * seconds; ++i) {
            Partner.PumpUntil(start + period * i);
            const std::uint64_t now = FileTimeNow();
            Partner.Post(message, tscan::TimeLow(now), tscan::TimeHigh(now));
        }
    }

    TPartner& Partner;
    const TOptions& Options;
};

bool ParseOptions(int argc, char** argv, TOptions& options, std::string& argvLine) {
    options.Script = EnvOr("CALYRA_TEST_PARTNER_SCRIPT", "");
    options.Log = EnvOr("CALYRA_TEST_PARTNER_LOG", "");
    std::string kind = EnvOr("CALYRA_TEST_PARTNER_KIND", "tscan");
    std::string answer = EnvOr("CALYRA_TEST_PARTNER_ANSWER", "1");
    options.Window = getpid();
    std::string calyraPid;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        argvLine += (i > 1 ? " " : "") + arg;
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const std::string v = equals == std::string::npos ? std::string() : arg.substr(equals + 1);
        if (name == "--socket") {
            options.Socket = v;
        } else if (name == "--script") {
            options.Script = v;
        } else if (name == "--log") {
            options.Log = v;
        } else if (name == "--kind") {
            kind = v;
        } else if (name == "--window") {
            options.Window = ParseNumber(v);
        } else if (name == "--answer") {
            answer = v;
        } else if (arg == "--no-announce") {
            options.Announce = false;
        } else if (name == "--max-time") {
            options.MaxTime = static_cast<unsigned>(ParseNumber(v));
        } else if (arg.rfind("-h", 0) == 0) {
            calyraPid = arg.substr(2);
        } else if (arg.rfind("-r", 0) == 0) {
            // the recording to show: logged with the command line
        } else {
            return false;
        }
    }
    if (kind != "tscan" && kind != "matscan") {
        return false;
    }
    options.Kind = kind == "matscan" ? 1 : 0;
    options.Answer = ParseNumber(answer);
    if (options.Socket.empty() && !calyraPid.empty()) {
        options.Socket = win::RuntimeObjectPath(tscan::kSocketKind, calyraPid);
    }
    return !options.Socket.empty();
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    std::string argvLine;
    bool parsed = false;
    try {
        parsed = ParseOptions(argc, argv, options, argvLine);
    } catch (const TScriptError&) {
        parsed = false;
    }
    TPartner partner(options);
    partner.Write("argv " + argvLine);
    if (!parsed) {
        partner.Write("error bad options");
        return kExitUsage;
    }
    ::alarm(options.MaxTime);

    if (!partner.Connect()) {
        partner.Write("error cannot connect to " + options.Socket);
        return kExitConnect;
    }
    if (options.Announce) {
        partner.Announce(options.Window);
    }

    std::ifstream file;
    std::istream* script = nullptr;
    if (options.Script == "-") {
        script = &std::cin;
    } else if (!options.Script.empty()) {
        file.open(options.Script);
        if (!file) {
            partner.Write("error cannot read script " + options.Script);
            return kExitUsage;
        }
        script = &file;
    }
    TScript runner(partner, options);
    std::string line;
    try {
        while (script && std::getline(*script, line)) {
            const std::vector<std::string> tokens = Tokens(line);
            if (tokens.empty() || tokens[0].starts_with('#')) {
                continue;
            }
            if (!runner.Run(tokens)) {
                break;
            }
        }
    } catch (const TExpectFailed&) {
        partner.Disconnect();
        return kExitExpect;
    } catch (const TScriptError& error) {
        partner.Write(std::string("error ") + error.what());
        partner.Disconnect();
        return kExitUsage;
    }
    // What Calyra sent just before the end is still answered.
    partner.PumpFor(0);
    partner.Disconnect();
    return 0;
}
