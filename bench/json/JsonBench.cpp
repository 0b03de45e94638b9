// Parse and write throughput (MB/s of the input file) and memory of the parsed tree, for
// this library and its peers, like with like and in one run:
//   json_bench [data folder] [samples per measurement]
// Every peer is built as its users build it (Release, NDEBUG); RapidJSON parses with full
// precision; simdjson is the ceiling row (its DOM lives in the reused parser, so it has
// nothing to free). Each measurement is the median of single runs, taken in turn for all
// peers so that a change of the machine's load falls on all of them alike. The load
// average is printed with the table.
//
// Writing is measured into fresh memory, as a program that writes a document once does
// (large blocks come straight from the kernel and go back to it, so every page of the
// output is touched for the first time), and into warm memory (the allocator keeps what
// was freed, as in a loop that writes again and again).
//
// Memory is measured in a child process per parser and file (json_bench --memory ...),
// as the growth of the peak resident set (VmHWM) while the file is parsed, and as the
// resident set that the tree keeps afterwards.
#include "Json.h"

#include <QByteArray>
#include <QJsonDocument>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string &Path)
{
    std::ifstream Stream(Path, std::ios::binary);
    std::string Bytes;
    Stream.seekg(0, std::ios::end);
    Bytes.resize(static_cast<std::size_t>(Stream.tellg()));
    Stream.seekg(0);
    Stream.read(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    return Bytes;
}

std::string LoadAverage()
{
    std::ifstream Stream("/proc/loadavg");
    std::string One, Five, Fifteen;
    Stream >> One >> Five >> Fifteen;
    return One + " " + Five + " " + Fifteen;
}

long MinorFaults()
{
    rusage Usage {};
    ::getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_minflt;
}

// Something the optimiser cannot see through.
volatile std::size_t Sink = 0;

enum class TMemory { Default, Fresh, Warm };

void UseMemory(TMemory Memory)
{
    switch (Memory) {
    case TMemory::Default:
    case TMemory::Warm:
        // Blocks up to 32 MiB from the heap, which is never given back: freed output
        // memory is reused as it is.
        ::mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
        break;
    case TMemory::Fresh:
        // Every block of 64 KiB or more is mapped anew and unmapped when freed.
        ::mallopt(M_MMAP_THRESHOLD, 64 * 1024);
        ::mallopt(M_TRIM_THRESHOLD, 64 * 1024);
        ::malloc_trim(0);
        break;
    }
}

// One run of a peer: the work to time, and what to do after the clock has stopped.
struct TRun
{
    std::function<void()> Timed;
    std::function<void()> After;
};
using TMeasure = std::function<TRun()>;

struct TRow
{
    const char *Name;
    TMemory Memory;
    std::vector<TMeasure> Peers; // empty: the peer has no such measure
};

struct TCell
{
    double Megabytes = 0; // per second; 0: not measured
    double Faults = 0; // minor page faults per run
};

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    const std::size_t Half = Values.size() / 2;
    return Values.size() % 2 ? Values[Half] : (Values[Half - 1] + Values[Half]) / 2;
}

// Rounds run before the measured ones, until the allocator has settled with every peer.
constexpr int WarmUpRounds = 3;

std::vector<TCell> MeasureRow(const TRow &Row, double Megabytes, int Samples)
{
    UseMemory(Row.Memory);
    const std::size_t Count = Row.Peers.size();
    std::vector<std::vector<double>> Seconds(Count);
    std::vector<long> Faults(Count, 0);
    for (int Sample = -WarmUpRounds; Sample < Samples; ++Sample) {
        for (std::size_t Peer = 0; Peer < Count; ++Peer) {
            if (!Row.Peers[Peer])
                continue;
            TRun Run = Row.Peers[Peer]();
            if (Row.Memory == TMemory::Fresh)
                ::malloc_trim(0); // the pages freed by the last run go back to the kernel
            const long FaultsBefore = MinorFaults();
            const auto Begin = Clock::now();
            Run.Timed();
            const auto End = Clock::now();
            const long FaultsAfter = MinorFaults();
            if (Run.After)
                Run.After();
            if (Sample >= 0) {
                Seconds[Peer].push_back(std::chrono::duration<double>(End - Begin).count());
                Faults[Peer] += FaultsAfter - FaultsBefore;
            }
        }
    }
    std::vector<TCell> Cells(Count);
    for (std::size_t Peer = 0; Peer < Count; ++Peer)
        if (!Seconds[Peer].empty()) {
            Cells[Peer].Megabytes = Megabytes / Median(Seconds[Peer]);
            Cells[Peer].Faults = static_cast<double>(Faults[Peer]) / Samples;
        }
    UseMemory(TMemory::Default);
    return Cells;
}

long StatusKilobytes(const char *Field)
{
    std::ifstream Status("/proc/self/status");
    std::string Line;
    const std::size_t Length = std::strlen(Field);
    while (std::getline(Status, Line))
        if (Line.compare(0, Length, Field) == 0)
            return std::atol(Line.c_str() + Length + 1);
    return -1;
}

// Child mode: parse one file with one parser, print "<peak growth> <kept>" in KiB.
int MeasureMemory(const std::string &Parser, const std::string &Path)
{
    const std::string Bytes = ReadFile(Path);
    const long PeakBefore = StatusKilobytes("VmHWM:");
    const long RssBefore = StatusKilobytes("VmRSS:");
    std::function<void()> Release;
    if (Parser == "VuzEroz") {
        auto *Tree = new VuzEroz::TJsonPtr(VuzEroz::TJsonParser().ParseUtf8(Bytes));
        Release = [Tree] { delete Tree; };
    } else if (Parser == "nlohmann") {
        auto *Tree = new nlohmann::json(nlohmann::json::parse(Bytes));
        Release = [Tree] { delete Tree; };
    } else if (Parser == "RapidJSON") {
        auto *Tree = new rapidjson::Document();
        Tree->Parse<rapidjson::kParseFullPrecisionFlag>(Bytes.data(), Bytes.size());
        Release = [Tree] { delete Tree; };
    } else {
        auto *Tree = new QJsonDocument(
            QJsonDocument::fromJson(QByteArray::fromRawData(Bytes.data(), static_cast<qsizetype>(Bytes.size()))));
        Release = [Tree] { delete Tree; };
    }
    const long PeakAfter = StatusKilobytes("VmHWM:");
    const long RssAfter = StatusKilobytes("VmRSS:");
    std::printf("%ld %ld\n", PeakAfter - PeakBefore, RssAfter - RssBefore);
    Release();
    return 0;
}

const char *const PeerNames[] = {"VuzEroz", "RapidJSON", "nlohmann", "Qt", "simdjson"};
constexpr std::size_t PeerCount = 5;

// The rows of one file, each with its measure for every peer.
std::vector<TRow> RowsFor(const std::string &Bytes, const QByteArray &QtBytes, const simdjson::padded_string &Padded,
    simdjson::dom::parser &SimdParser, const VuzEroz::TJson &Tree, const rapidjson::Document &Rapid,
    const nlohmann::json &Lohmann, const QJsonDocument &QtTree, simdjson::dom::element SimdTree)
{
    using namespace VuzEroz;
    const auto Ours = [](auto Timed) -> TMeasure { return [Timed] { return TRun {Timed, nullptr}; }; };
    std::vector<TRow> Rows;

    // Parse, the tree freed after the clock has stopped.
    Rows.push_back({"parse", TMemory::Default,
        {[&Bytes] {
             auto Parsed = std::make_shared<TJsonPtr>();
             return TRun {
                 [&Bytes, Parsed] { *Parsed = TJsonParser().ParseUtf8(Bytes); }, [Parsed] { Parsed->reset(); }};
         },
            [&Bytes] {
                auto Document = std::make_shared<rapidjson::Document>();
                return TRun {[&Bytes, Document] {
                                 Document->Parse<rapidjson::kParseFullPrecisionFlag>(Bytes.data(), Bytes.size());
                                 Sink = Sink + Document->HasParseError();
                             },
                    [Document]() mutable { Document.reset(); }};
            },
            [&Bytes] {
                auto Document = std::make_shared<nlohmann::json>();
                return TRun {[&Bytes, Document] { *Document = nlohmann::json::parse(Bytes); },
                    [Document] { *Document = nullptr; }};
            },
            [&QtBytes] {
                auto Document = std::make_shared<QJsonDocument>();
                return TRun {[&QtBytes, Document] { *Document = QJsonDocument::fromJson(QtBytes); },
                    [Document] { *Document = QJsonDocument(); }};
            },
            Ours([&Padded, &SimdParser] { Sink = Sink + SimdParser.parse(Padded).error(); })}});

    // Parse and free the tree, both on the clock.
    Rows.push_back({"parse + free", TMemory::Default,
        {Ours([&Bytes] { Sink = Sink + (TJsonParser().ParseUtf8(Bytes) != nullptr); }), Ours([&Bytes] {
             rapidjson::Document Document;
             Document.Parse<rapidjson::kParseFullPrecisionFlag>(Bytes.data(), Bytes.size());
             Sink = Sink + Document.HasParseError();
         }),
            Ours([&Bytes] { Sink = Sink + nlohmann::json::parse(Bytes).size(); }),
            Ours([&QtBytes] { Sink = Sink + QJsonDocument::fromJson(QtBytes).isNull(); }),
            Ours([&Padded, &SimdParser] { Sink = Sink + SimdParser.parse(Padded).error(); })}});

    const auto CompactWrites = [&](const char *Name, TMemory Memory) {
        return TRow {Name, Memory,
            {Ours([&Tree] { Sink = Sink + Tree.ToUtf8().size(); }), Ours([&Rapid] {
                 rapidjson::StringBuffer Buffer;
                 rapidjson::Writer<rapidjson::StringBuffer> Writer(Buffer);
                 Rapid.Accept(Writer);
                 Sink = Sink + Buffer.GetSize();
             }),
                Ours([&Lohmann] { Sink = Sink + Lohmann.dump().size(); }),
                Ours([&QtTree] { Sink = Sink + QtTree.toJson(QJsonDocument::Compact).size(); }),
                Ours([SimdTree] { Sink = Sink + simdjson::minify(SimdTree).size(); })}};
    };
    Rows.push_back(CompactWrites("write compact UTF-8, fresh memory", TMemory::Fresh));
    Rows.push_back(CompactWrites("write compact UTF-8, warm memory", TMemory::Warm));

    Rows.push_back({"write pretty UTF-8, fresh memory", TMemory::Fresh,
        {Ours([&Tree] { Sink = Sink + Tree.ToUtf8(true, false, 2).size(); }), Ours([&Rapid] {
             rapidjson::StringBuffer Buffer;
             rapidjson::PrettyWriter<rapidjson::StringBuffer> Writer(Buffer);
             Writer.SetIndent(' ', 2);
             Rapid.Accept(Writer);
             Sink = Sink + Buffer.GetSize();
         }),
            Ours([&Lohmann] { Sink = Sink + Lohmann.dump(2).size(); }),
            Ours([&QtTree] { Sink = Sink + QtTree.toJson(QJsonDocument::Indented).size(); }), nullptr}});

    // This library's own text type; none of the peers writes UTF-16.
    Rows.push_back({"write compact UTF-16, fresh memory", TMemory::Fresh,
        {Ours([&Tree] { Sink = Sink + Tree.ToString().size(); }), nullptr, nullptr, nullptr, nullptr}});
    return Rows;
}

void PrintMemoryTable(const char *Program, const std::string &Folder, const char *const *Files, std::size_t FileCount)
{
    const char *Peers[] = {"VuzEroz", "RapidJSON", "nlohmann", "Qt"};
    std::printf("Memory of the parsed tree in KiB: peak growth while parsing / kept after parsing\n");
    std::printf("%-18s", "file");
    for (const char *Peer : Peers)
        std::printf(" %20s", Peer);
    std::printf("\n");
    for (std::size_t File = 0; File < FileCount; ++File) {
        std::printf("%-18s", Files[File]);
        for (const char *Peer : Peers) {
            const std::string Command
                = std::string("'") + Program + "' --memory " + Peer + " '" + Folder + "/" + Files[File] + "'";
            FILE *Child = ::popen(Command.c_str(), "r");
            long Peak = -1;
            long Kept = -1;
            if (Child != nullptr) {
                if (std::fscanf(Child, "%ld %ld", &Peak, &Kept) != 2)
                    Peak = Kept = -1;
                ::pclose(Child);
            }
            char Cell[40];
            std::snprintf(Cell, sizeof Cell, "%ld / %ld", Peak, Kept);
            std::printf(" %20s", Cell);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int Count, char **Arguments)
{
    if (Count == 4 && std::strcmp(Arguments[1], "--memory") == 0)
        return MeasureMemory(Arguments[2], Arguments[3]);
    const std::string Folder = Count > 1 ? Arguments[1] : JSON_BENCH_DATA;
    const int Samples = Count > 2 ? std::max(1, std::atoi(Arguments[2])) : 15;
    const char *Files[] = {"canada.json", "citm_catalog.json", "twitter.json"};

    std::printf("JSON throughput in MB/s of input, median of %d runs per cell, peers in turn\n", Samples);
    std::printf("load average at start: %s (%u hardware threads)\n\n", LoadAverage().c_str(),
        std::thread::hardware_concurrency());
    std::printf("%-36s", "file / measure");
    for (const char *Peer : PeerNames)
        std::printf(" %10s", Peer);
    std::printf(" %9s %9s %7s %7s %7s\n", "x Rapid", "x nlohm.", "pf ours", "pf Rap.", "pf nlo.");

    for (const char *File : Files) {
        const std::string Bytes = ReadFile(Folder + "/" + File);
        const double Megabytes = static_cast<double>(Bytes.size()) / 1e6;
        const QByteArray QtBytes(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
        const simdjson::padded_string Padded(Bytes);
        simdjson::dom::parser SimdParser;
        simdjson::dom::parser SimdTreeParser;
        const VuzEroz::TJsonPtr Tree = VuzEroz::TJsonParser().ParseUtf8(Bytes);
        rapidjson::Document Rapid;
        Rapid.Parse<rapidjson::kParseFullPrecisionFlag>(Bytes.data(), Bytes.size());
        const nlohmann::json Lohmann = nlohmann::json::parse(Bytes);
        const QJsonDocument QtTree = QJsonDocument::fromJson(QtBytes);
        const simdjson::dom::element SimdTree = SimdTreeParser.parse(Padded).value();

        std::printf("%s (%.2f MB)\n", File, Megabytes);
        for (const TRow &Row : RowsFor(Bytes, QtBytes, Padded, SimdParser, *Tree, Rapid, Lohmann, QtTree, SimdTree)) {
            const std::vector<TCell> Cells = MeasureRow(Row, Megabytes, Samples);
            std::printf("  %-34s", Row.Name);
            for (std::size_t Peer = 0; Peer < PeerCount; ++Peer) {
                if (Cells[Peer].Megabytes > 0)
                    std::printf(" %10.1f", Cells[Peer].Megabytes);
                else
                    std::printf(" %10s", "-");
            }
            if (Cells[1].Megabytes > 0)
                std::printf(" %9.2f %9.2f %7.0f %7.0f %7.0f", Cells[0].Megabytes / Cells[1].Megabytes,
                    Cells[0].Megabytes / Cells[2].Megabytes, Cells[0].Faults, Cells[1].Faults, Cells[2].Faults);
            std::printf("\n");
        }
    }
    std::printf("\nload average at end: %s\n\n", LoadAverage().c_str());
    PrintMemoryTable(Arguments[0], Folder, Files, std::size(Files));
    return static_cast<int>(Sink & 0);
}
