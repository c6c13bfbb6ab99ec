// Reader and writer throughput against peer libraries on three generated
// corpora, and peak memory while reading the large document. Prints Google
// Benchmark's lines, then a summary table with the ratios.

#include "CorpusGenerator.h"
#include "HeapCounter.h"

#include "json/CJSONDeserializer.h"
#include "json/CJSONSerializer.h"

#include <QByteArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <malloc.h>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One corpus in the three forms the readers take: owning strings, Qt byte arrays over the same
// bytes without copying, and simdjson's padded copies. totalBytes, the sum of text sizes, is what
// each benchmark reports per iteration.
struct Corpus {
    std::string name;
    std::vector<std::string> texts;
    std::vector<QByteArray> bytes; // views of texts, for ours and Qt
    std::vector<simdjson::padded_string> padded;
    size_t totalBytes = 0;

    Corpus(std::string corpusName, std::vector<std::string> documents)
        : name(std::move(corpusName))
        , texts(std::move(documents))
    {
        // texts is complete before this loop and never changed afterwards, so the pointers
        // fromRawData keeps stay valid while the Corpus lives.
        for (const std::string& text : texts) {
            bytes.push_back(QByteArray::fromRawData(text.data(), qsizetype(text.size())));
            padded.emplace_back(text);
            totalBytes += text.size();
        }
    }
};

// A reader parses one document and keeps what it built until the returned
// holder is destroyed (so that memory can be measured while it lives).
using Holder = std::shared_ptr<void>;
// parse takes the corpus and a document index and aborts on any parse error, so no timing includes
// a failed parse.
struct Reader {
    std::string name;
    std::function<Holder(const Corpus&, size_t)> parse;
};

template <typename T>
Holder hold(T&& value)
{
    // The shared_ptr's deleter knows the real type, so the parsed tree is destroyed properly
    // through the type-erased Holder.
    return std::make_shared<std::decay_t<T>>(std::forward<T>(value));
}

std::vector<Reader> readers()
{
    return {
        { "ours",
            [](const Corpus& corpus, size_t i) {
                std::optional<JSONValue> value = CJSONDeserializer().deserializeAsDictionary(corpus.bytes[i]);
                if (!value)
                    std::abort();
                return hold(std::move(*value));
            } },
        { "RapidJSON",
            [](const Corpus& corpus, size_t i) {
                auto document = std::make_shared<rapidjson::Document>();
                document->Parse(corpus.texts[i].data(), corpus.texts[i].size());
                if (document->HasParseError())
                    std::abort();
                return Holder(document);
            } },
        { "nlohmann",
            [](const Corpus& corpus, size_t i) { return hold(nlohmann::json::parse(corpus.texts[i])); } },
        { "simdjson",
            [](const Corpus& corpus, size_t i) {
                // The parser owns the document it parsed.
                auto parser = std::make_shared<simdjson::dom::parser>();
                simdjson::dom::element root;
                if (parser->parse(corpus.padded[i]).get(root))
                    std::abort();
                // root points into the parser's storage, so the parser is what must be kept alive.
                return Holder(parser);
            } },
        { "QJsonDocument",
            [](const Corpus& corpus, size_t i) {
                QJsonParseError error;
                QJsonDocument document = QJsonDocument::fromJson(corpus.bytes[i], &error);
                if (error.error != QJsonParseError::NoError)
                    std::abort();
                return hold(std::move(document));
            } },
    };
}

// With --benchmark_repetitions, each benchmark also reports the fastest
// repetition ("best"): on a shared machine it is the one least disturbed by
// other work, and the summary uses it.
benchmark::internal::Benchmark* withBest(benchmark::internal::Benchmark* benchmark)
{
    // Takes the largest of the repetitions' values; for the bytes_per_second counter that
    // Collector reads, that is the highest throughput.
    return benchmark->ComputeStatistics("best", [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    });
}

// simdjson's parser is meant to be reused: its timing loop keeps one per
// corpus, as its users do.
void registerReaders(const Corpus& corpus)
{
    for (const Reader& reader : readers()) {
        // Names like read/classic-1000x1KB/ours; printSummary rebuilds the same names to look up
        // results.
        const std::string name = "read/" + corpus.name + "/" + reader.name;
        if (reader.name == "simdjson") {
            withBest(benchmark::RegisterBenchmark(name.c_str(), [&corpus](benchmark::State& state) {
                // One parser per timing run, reused for every document, so its buffers are
                // allocated on the first parse only.
                simdjson::dom::parser parser;
                for (auto _ : state) {
                    for (const auto& text : corpus.padded) {
                        simdjson::dom::element root;
                        if (parser.parse(text).get(root))
                            std::abort();
                        benchmark::DoNotOptimize(root);
                    }
                }
                // Each iteration parses the whole corpus, so 50 iterations count 50 times
                // totalBytes.
                state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.totalBytes));
            }));
            continue;
        }
        // Each holder is a temporary dropped at the end of the statement, so freeing the parsed
        // tree is timed along with the parse.
        withBest(benchmark::RegisterBenchmark(name.c_str(), [&corpus, parse = reader.parse](benchmark::State& state) {
            for (auto _ : state) {
                for (size_t i = 0; i < corpus.texts.size(); ++i)
                    benchmark::DoNotOptimize(parse(corpus, i));
            }
            state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.totalBytes));
        }));
    }
}

void registerWriters(const Corpus& corpus)
{
    // Every document is parsed once, before timing, into both libraries' trees, so the timed loops
    // only serialize. The shared pointers are captured by value and keep the trees alive as long
    // as the benchmarks.
    auto ours = std::make_shared<std::vector<JSONValue>>();
    auto theirs = std::make_shared<std::vector<std::unique_ptr<rapidjson::Document>>>();
    for (size_t i = 0; i < corpus.texts.size(); ++i) {
        ours->push_back(*CJSONDeserializer().deserializeAsDictionary(corpus.bytes[i]));
        theirs->push_back(std::make_unique<rapidjson::Document>());
        theirs->back()->Parse(corpus.texts[i].data(), corpus.texts[i].size());
    }
    const std::string prefix = "write/" + corpus.name + "/";
    withBest(benchmark::RegisterBenchmark((prefix + "ours").c_str(), [&corpus, ours](benchmark::State& state) {
        const CJSONSerializer serializer;
        for (auto _ : state) {
            for (const JSONValue& value : *ours)
                benchmark::DoNotOptimize(serializer.serializeObject(value));
        }
        // Throughput is measured against the source text's size, not the size of each writer's
        // output.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.totalBytes));
    }));
    withBest(benchmark::RegisterBenchmark((prefix + "RapidJSON").c_str(), [&corpus, theirs](benchmark::State& state) {
        for (auto _ : state) {
            for (const auto& document : *theirs) {
                // A new buffer and writer per document, so setting up the output is part of each
                // timing.
                rapidjson::StringBuffer buffer;
                rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
                document->Accept(writer);
                benchmark::DoNotOptimize(buffer.GetString());
            }
        }
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(corpus.totalBytes));
    }));
}

// Keeps every benchmark's throughput for the summary: the best repetition
// when runs are repeated (--benchmark_repetitions), else the one run.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> bytesPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto counter = run.counters.find("bytes_per_second");
            if (counter == run.counters.end())
                continue;
            // A best aggregate always overwrites, and any other run is stored only when the name
            // is still absent. The best value therefore wins whenever it is reported, and
            // otherwise the first run seen stays.
            const bool best = run.run_type == Run::RT_Aggregate && run.aggregate_name == "best";
            if (best || !bytesPerSecond.count(run.run_name.str()))
                bytesPerSecond[run.run_name.str()] = counter->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Returns the number after the first line starting with field, times 1024: VmRSS:   2048 kB gives
// 2097152, since std::stol skips the spaces and stops at the unit. -1 means no such line.
long statusField(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size())) * 1024;
    }
    return -1;
}

struct Peak {
    double heap = -1;
    double rss = -1;
};

// Peak heap and resident growth of one parse of the large document, in a
// child process so that parsers do not share freed memory.
Peak measurePeak(const Reader& reader, const Corpus& corpus)
{
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    // The child parses and measures, while the parent only reads one Peak's 16 bytes from the
    // pipe.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // Returns freed heap to the system first, so the baseline resident size is as low as it
        // can be before the parse.
        malloc_trim(0);
        const long baseline = statusField("VmRSS:");
        std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
        // The corpus already exists in the child when counting starts, so the document's text is
        // not in the heap figure.
        HeapCounter::start();
        {
            Holder document = reader.parse(corpus, 0);
            // Stopped while the document is still held, so its building is counted but not its
            // freeing, and the high-water mark is read while it is resident.
            HeapCounter::stop();
            const long highWater = statusField("VmHWM:");
            const Peak peak { double(HeapCounter::peakBytes()), double(highWater - baseline) };
            if (write(channel[1], &peak, sizeof peak) != sizeof peak)
                _exit(1);
        }
        // _exit skips the static destructors and atexit handlers that the copied parent state
        // would otherwise run in the child.
        _exit(0);
    }
    close(channel[1]);
    Peak peak;
    // A short read, as when the child exits early, leaves both fields at -1.
    if (read(channel[0], &peak, sizeof peak) != sizeof peak)
        peak = {};
    close(channel[0]);
    waitpid(child, nullptr, 0);
    return peak;
}

double megabytes(double bytes)
{
    // Decimal megabytes: 1.5e9 bytes per second prints as 1500.
    return bytes / 1e6;
}

void printSummary(const Collector& collector, const std::vector<const Corpus*>& corpora)
{
    const auto rate = [&](const std::string& name) {
        const auto found = collector.bytesPerSecond.find(name);
        // A benchmark that did not run, for example one excluded by --benchmark_filter, reads as
        // 0.
        return found == collector.bytesPerSecond.end() ? 0.0 : megabytes(found->second);
    };
    std::printf("\nReading, MB/s (10^6 bytes of JSON text per second; the best repetition when repeated)\n\n");
    std::printf("| corpus | ours | RapidJSON | nlohmann | simdjson | QJsonDocument | ours/RapidJSON | ours/nlohmann |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Corpus* corpus : corpora) {
        const std::string prefix = "read/" + corpus->name + "/";
        const double ours = rate(prefix + "ours");
        std::printf("| %s | %.0f | %.0f | %.0f | %.0f | %.0f | %.2f | %.2f |\n", corpus->name.c_str(), ours,
            rate(prefix + "RapidJSON"), rate(prefix + "nlohmann"), rate(prefix + "simdjson"),
            rate(prefix + "QJsonDocument"), ours / rate(prefix + "RapidJSON"), ours / rate(prefix + "nlohmann"));
    }
    std::printf("\nWriting, MB/s of the same JSON text (ours writes UTF-16 QString, RapidJSON UTF-8)\n\n");
    std::printf("| corpus | ours | RapidJSON Writer | ours/RapidJSON |\n|---|---:|---:|---:|\n");
    for (const Corpus* corpus : corpora) {
        const std::string prefix = "write/" + corpus->name + "/";
        const double ours = rate(prefix + "ours");
        std::printf("| %s | %.0f | %.0f | %.2f |\n", corpus->name.c_str(), ours, rate(prefix + "RapidJSON"),
            ours / rate(prefix + "RapidJSON"));
    }
}

void printPeaks(const Corpus& large)
{
    // Results are multiples of the document size: a heap peak of 60e6 bytes for a 20e6-byte
    // document prints 3.00x.
    const double size = double(large.totalBytes);
    std::printf("\nPeak memory while reading the %.1f MB document, as multiples of its size\n", megabytes(size));
    std::printf("(heap: most bytes allocated at once during the parse, the document's text excluded;\n");
    std::printf(" RSS: growth of the resident set's high-water mark)\n\n");
    std::printf("| parser | heap | RSS |\n|---|---:|---:|\n");
    for (const Reader& reader : readers()) {
        // Each reader is measured in its own child process, one after another.
        const Peak peak = measurePeak(reader, large);
        std::printf("| %s | %.2fx | %.2fx |\n", reader.name.c_str(), peak.heap / size, peak.rss / size);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // One generator feeds all three corpora, so each corpus depends on those generated before it;
    // with the fixed default seed the whole run repeats.
    CorpusGenerator generator;
    std::vector<std::string> classic;
    for (int i = 0; i < 1000; ++i)
        classic.push_back(generator.classicReply());
    std::vector<std::string> rich;
    for (int i = 0; i < 300; ++i)
        rich.push_back(generator.richReply());
    const Corpus classicCorpus("classic-1000x1KB", std::move(classic));
    const Corpus richCorpus("rich-300x5-20KB", std::move(rich));
    // largeDocument stops at the first reply that takes it to 20,000,000 bytes, so this single
    // text is slightly larger.
    const Corpus largeCorpus("large-20MB", { generator.largeDocument(20'000'000) });
    const std::vector<const Corpus*> corpora { &classicCorpus, &richCorpus, &largeCorpus };

    // The registered lambdas hold references to these corpora, which live until main returns.
    for (const Corpus* corpus : corpora)
        registerReaders(*corpus);
    for (const Corpus* corpus : corpora)
        registerWriters(*corpus);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printSummary(collector, corpora);
    // Runs after all benchmarks, on the large corpus only, whatever filter was given.
    printPeaks(largeCorpus);
    benchmark::Shutdown();
    return 0;
}
