// Reading the costliest answers an online server can send within the
// 1 MiB limit of small answers: the time from the bytes to the envelope (or
// its refusal). Every case must read in well under a second.

#include "app/reports/SoapEnvelope.h"
#include "bench/support/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

namespace {

const char kHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
    "<soap:Body><op:LoginResponse xmlns:op=\"urn:reportserver-Ireportserver\">";
const char kTail[] = "</op:LoginResponse></soap:Body></soap:Envelope>";
constexpr int kSmallAnswer = 1 << 20;

QByteArray Attributes(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += " a" + QByteArray::number(i) + "=\"1\"";
    }
    return out;
}

// `piece` repeated within `around`, as often as the small limit allows.
QByteArray Fill(const QByteArray& before, const QByteArray& piece, const QByteArray& after) {
    QByteArray inner = before;
    const qsizetype room = kSmallAnswer - qsizetype(sizeof kHead) - qsizetype(sizeof kTail) - after.size() - 64;
    while (inner.size() + piece.size() < room) {
        inner += piece;
    }
    return kHead + inner + after + kTail;
}

QByteArray Envelope(int which) {
    switch (which) {
    case 0: // one element with as many attributes as fit (the parser took 30 s)
        return Fill("<return", " a=\"1\"", ">iOK</return>");
    case 1: // elements of 32 attributes each, up to the tag limit
        return Fill("<return>", "<x" + Attributes(32) + "/>", "</return>");
    case 2: // comments of 16 KiB each
        return Fill("", "<!--" + QByteArray(16 * 1024 - 8, 'c') + "-->", "<return>iOK</return>");
    case 3: // names of 256 characters
        return Fill("<return>", "<" + QByteArray(256, 'n') + "/>", "</return>");
    case 4: // references, up to their limit, then plain text
        return Fill("<return>" + QByteArray("&amp;").repeated(65536), "x", "</return>");
    case 5: // a text of a million characters
        return Fill("<return>", "x", "</return>");
    default: // a plain answer
        return kHead + QByteArray("<return>iOK</return>") + kTail;
    }
}

const char* const kNames[] = {"one element, all attributes", "32 attributes a tag", "16 KiB comments",
                              "256-character names", "65,536 references", "1 MiB of text", "plain answer"};

void BM_ReadCostliestEnvelope(benchmark::State& state) {
    const QByteArray bytes = Envelope(static_cast<int>(state.range(0)));
    soap::ReadLimits limits;
    limits.maxBytes = kSmallAnswer;
    bool read = false;
    for (auto _ : state) {
        soap::Envelope envelope;
        std::string error;
        read = soap::ReadEnvelope(bytes, limits, envelope, error);
        benchmark::DoNotOptimize(envelope);
    }
    state.SetLabel(std::string(kNames[state.range(0)]) + (read ? ", read" : ", refused"));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadCostliestEnvelope)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return calybench::RunBenchmarks(argc, argv); }
