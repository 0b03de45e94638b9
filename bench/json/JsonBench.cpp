// Parse and write throughput (MB/s of the input file) and memory of the parsed tree,
// for this library and its peers, in one run:
//   json_bench [data folder] [seconds per measurement]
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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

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

// Something the optimiser cannot see through.
volatile std::size_t Sink = 0;

// Best time of repeated runs, in seconds; runs at least 5 times and for about Budget.
double BestTime(const std::function<void()> &Action, double Budget)
{
    double Best = 1e9;
    const auto Start = Clock::now();
    for (int Run = 0;; ++Run) {
        const auto Begin = Clock::now();
        Action();
        const double Seconds = std::chrono::duration<double>(Clock::now() - Begin).count();
        Best = std::min(Best, Seconds);
        if (Run >= 4 && std::chrono::duration<double>(Clock::now() - Start).count() > Budget)
            break;
    }
    return Best;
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

struct TResult
{
    double Parse = 0;
    double Compact = 0;
    double Pretty = 0;
};

} // namespace

int main(int Count, char **Arguments)
{
    if (Count == 4 && std::strcmp(Arguments[1], "--memory") == 0)
        return MeasureMemory(Arguments[2], Arguments[3]);
    const std::string Folder = Count > 1 ? Arguments[1] : JSON_BENCH_DATA;
    const double Budget = Count > 2 ? std::atof(Arguments[2]) : 1.0;
    const char *Files[] = {"canada.json", "citm_catalog.json", "twitter.json"};
    const char *Peers[] = {"VuzEroz", "nlohmann", "RapidJSON", "Qt"};

    std::map<std::string, std::map<std::string, TResult>> Results;
    for (const char *File : Files) {
        const std::string Bytes = ReadFile(Folder + "/" + File);
        const double Megabytes = static_cast<double>(Bytes.size()) / 1e6;
        auto &Row = Results[File];

        VuzEroz::TJsonParser Parser;
        Row["VuzEroz"].Parse
            = Megabytes / BestTime([&] { Sink = Sink + (Parser.ParseUtf8(Bytes) != nullptr); }, Budget);
        const VuzEroz::TJsonPtr Tree = Parser.ParseUtf8(Bytes);
        Row["VuzEroz"].Compact = Megabytes / BestTime([&] { Sink = Sink + Tree->ToString().size(); }, Budget);
        Row["VuzEroz"].Pretty
            = Megabytes / BestTime([&] { Sink = Sink + Tree->ToString(true, false, 2).size(); }, Budget);

        Row["nlohmann"].Parse
            = Megabytes / BestTime([&] { Sink = Sink + nlohmann::json::parse(Bytes).size(); }, Budget);
        const nlohmann::json Lohmann = nlohmann::json::parse(Bytes);
        Row["nlohmann"].Compact = Megabytes / BestTime([&] { Sink = Sink + Lohmann.dump().size(); }, Budget);
        Row["nlohmann"].Pretty = Megabytes / BestTime([&] { Sink = Sink + Lohmann.dump(2).size(); }, Budget);

        Row["RapidJSON"].Parse = Megabytes
            / BestTime(
                [&] {
                    rapidjson::Document Document;
                    Document.Parse<rapidjson::kParseFullPrecisionFlag>(Bytes.data(), Bytes.size());
                    Sink = Sink + !Document.HasParseError();
                },
                Budget);
        rapidjson::Document Rapid;
        Rapid.Parse<rapidjson::kParseFullPrecisionFlag>(Bytes.data(), Bytes.size());
        Row["RapidJSON"].Compact = Megabytes
            / BestTime(
                [&] {
                    rapidjson::StringBuffer Buffer;
                    rapidjson::Writer<rapidjson::StringBuffer> Writer(Buffer);
                    Rapid.Accept(Writer);
                    Sink = Sink + Buffer.GetSize();
                },
                Budget);
        Row["RapidJSON"].Pretty = Megabytes
            / BestTime(
                [&] {
                    rapidjson::StringBuffer Buffer;
                    rapidjson::PrettyWriter<rapidjson::StringBuffer> Writer(Buffer);
                    Writer.SetIndent(' ', 2);
                    Rapid.Accept(Writer);
                    Sink = Sink + Buffer.GetSize();
                },
                Budget);

        const QByteArray QtBytes(Bytes.data(), static_cast<qsizetype>(Bytes.size()));
        Row["Qt"].Parse
            = Megabytes / BestTime([&] { Sink = Sink + QJsonDocument::fromJson(QtBytes).isNull(); }, Budget);
        const QJsonDocument QtTree = QJsonDocument::fromJson(QtBytes);
        Row["Qt"].Compact
            = Megabytes / BestTime([&] { Sink = Sink + QtTree.toJson(QJsonDocument::Compact).size(); }, Budget);
        Row["Qt"].Pretty
            = Megabytes / BestTime([&] { Sink = Sink + QtTree.toJson(QJsonDocument::Indented).size(); }, Budget);
    }

    std::printf("Throughput in MB/s of input (best of repeated runs); ratio = VuzEroz / peer\n\n");
    for (const char *Measure : {"parse", "compact", "pretty"}) {
        std::printf("%-8s %-18s %10s %10s %10s %10s   %9s %9s %9s\n", Measure, "file", "VuzEroz", "nlohmann",
            "RapidJSON", "Qt", "x nlohm.", "x Rapid", "x Qt");
        for (const char *File : Files) {
            auto &Row = Results[File];
            const auto Pick = [Measure](const TResult &Result) {
                return std::strcmp(Measure, "parse") == 0  ? Result.Parse
                    : std::strcmp(Measure, "compact") == 0 ? Result.Compact
                                                           : Result.Pretty;
            };
            const double Own = Pick(Row["VuzEroz"]);
            std::printf("%-8s %-18s %10.1f %10.1f %10.1f %10.1f   %9.2f %9.2f %9.2f\n", "", File, Own,
                Pick(Row["nlohmann"]), Pick(Row["RapidJSON"]), Pick(Row["Qt"]), Own / Pick(Row["nlohmann"]),
                Own / Pick(Row["RapidJSON"]), Own / Pick(Row["Qt"]));
        }
        std::printf("\n");
    }

    std::printf("Memory of the parsed tree in KiB: peak growth while parsing / kept after parsing\n");
    std::printf("%-18s", "file");
    for (const char *Peer : Peers)
        std::printf(" %20s", Peer);
    std::printf("\n");
    for (const char *File : Files) {
        std::printf("%-18s", File);
        for (const char *Peer : Peers) {
            const std::string Command
                = std::string("'") + Arguments[0] + "' --memory " + Peer + " '" + Folder + "/" + File + "'";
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
    return static_cast<int>(Sink & 0);
}
