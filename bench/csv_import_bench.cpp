// The CSV import's parser against the least any reader does, and the import as a whole. A 100 MB
// file as the export writes it (UTF-8 with a byte-order mark, CRLF, a time column and 8 value
// columns of 3 decimals) is written next to the build's programs and read once to warm the cache;
// then (a) reading it and splitting every line at the separator, and (b) reading it with the
// import's parser into column arrays, each the best of a few tries taken in turns. The bars: (b)
// within 3 x (a), and the memory (b) takes at its peak within 2.5 x the file's size. The same for
// a tab-separated file of decimal commas that may group thousands ("21,345"), which the parser
// decides column by column at the end. Then the program imports the first file, and one of short
// rows ("1,2,3"), through its menu as a user does, with the graph and the table showing them: the
// import's peak memory within 2.5 x what its values take as doubles with their sample numbers.
// The program fails above any bar.

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>

#include "RES/commands.h"
#include "app/main_frame.h"
#include "app/msg_dialog.h"
#include "app/varnel_app.h"
#include "app/varnel_doc.h"
#include "displays/table/table_view.h"
#include "logger/csv_import.h"
#include "logger/dorvik.h"
#include "logger/settings.h"
#include "platform/base/numeric_locale.h"
#include "platform/ui/bars.h"
#include "tests/support/core/peak_memory.h"
#include "tests/support/core/sim_port.h"
#include "tests/support/harness.h"
#include "tests/support/user_commands.h"

namespace {

constexpr size_t kTargetBytes = 100u << 20;
constexpr size_t kTabBytes = 100u << 20;
constexpr int kTries = 9;
constexpr int kRounds = 3;
constexpr double kBar = 3.0;
constexpr double kMemoryBar = 2.5;
// The whole import's peak against its values with their sample numbers.
constexpr double kImportBar = 2.5;
constexpr long kShortRows = 5'000'000;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    in.seekg(0, std::ios::end);
    bytes.resize(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// A number of thousandths as "%.3f" writes it; formatted by hand, as printf would take longer
// than the benchmark's own work.
void AppendThousandths(std::string& text, long thousandths) {
    if (thousandths < 0) {
        text += '-';
        thousandths = -thousandths;
    }
    char digits[24];
    int n = 0;
    for (long whole = thousandths / 1000; n == 0 || whole > 0; whole /= 10)
        digits[n++] = static_cast<char>('0' + whole % 10);
    while (n > 0)
        text += digits[--n];
    text += '.';
    text += static_cast<char>('0' + thousandths / 100 % 10);
    text += static_cast<char>('0' + thousandths / 10 % 10);
    text += static_cast<char>('0' + thousandths % 10);
}

void WriteFixture(const std::filesystem::path& path) {
    std::string text = "\xEF\xBB\xBFTime (s)";
    for (int c = 1; c <= 8; ++c)
        text += ",Sensor " + std::to_string(c) + " (V)";
    text += "\r\n";
    text.reserve(kTargetBytes + 256);
    for (long row = 0; text.size() < kTargetBytes; ++row) {
        AppendThousandths(text, row * 100);
        for (int c = 0; c < 8; ++c) {
            text += ',';
            AppendThousandths(text, (row % 1000) * 13 + c * 1500 - 4000);
        }
        text += "\r\n";
    }
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The processor time the step takes on this thread, the kernel's share (page faults, reads)
// included: on a busy machine the time the thread waits for a processor is no part of it. The
// kernel's share and the page faults are kept too, to show where a slow try went.
struct Try {
    double seconds = 1e9;
    double kernel = 0;
    long faults = 0;
};

Try Seconds(const std::function<void()>& step) {
    timespec t0{}, t1{};
    rusage r0{}, r1{};
    getrusage(RUSAGE_THREAD, &r0);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t0);
    step();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t1);
    getrusage(RUSAGE_THREAD, &r1);
    const auto time = [](const timeval& t) { return t.tv_sec + t.tv_usec * 1e-6; };
    return {static_cast<double>(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9,
            time(r1.ru_stime) - time(r0.ru_stime), r1.ru_minflt - r0.ru_minflt};
}

Try Best(const Try& a, const Try& b) {
    return a.seconds <= b.seconds ? a : b;
}

using testing_support::PeakMemory;
using testing_support::ResetPeakMemory;

// A tab-separated file of 8 columns of "21,345", whose commas nothing decides.
void WriteTabFixture(const std::filesystem::path& path) {
    std::string text = "Time (s)";
    for (int c = 1; c <= 8; ++c)
        text += "\tSensor " + std::to_string(c) + " (V)";
    text += "\n";
    text.reserve(kTabBytes + 256);
    for (long row = 0; text.size() < kTabBytes; ++row) {
        text += std::to_string(row);
        for (int c = 0; c < 8; ++c)
            text += "\t21,345";
        text += "\n";
    }
    std::ofstream(path, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The import reads the file as the program does, a window at a time, on a desktop of decimal
// points and "," between list items.
csv::FileStruct Import(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    const csv::ReadBytes read = [fd](char* to, size_t size) {
        const ssize_t n = ::read(fd, to, size);
        return n > 0 ? static_cast<size_t>(n) : 0;
    };
    csv::FileStruct file =
        csv::Parse(read, std::filesystem::file_size(path), ",", ".", csv::DefaultStart());
    ::close(fd);
    return file;
}

// The parser on `path` against reading it and splitting every line at `separator`: its time and
// its peak memory against their bars, printed; false above either.
bool ParserBars(const char* what, const std::filesystem::path& path, char separator) {
    const double mb = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    ReadAll(path);
    size_t fields = 0;
    const auto split = [&] {
        const std::string bytes = ReadAll(path);
        size_t count = 0;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            if (end == std::string::npos) end = bytes.size();
            for (size_t i = start; i < end; ++i)
                count += bytes[i] == separator;
            ++count;
            start = end + 1;
        }
        fields = count;
    };
    size_t values = 0;
    const auto parse = [&] {
        const csv::FileStruct file = Import(path);
        values = 0;
        for (const csv::ColumnStruct& c : file.columns)
            values += c.values.size();
    };
    // Taken in turns, so that both see the machine as it is at the time. Another program's burst
    // of memory traffic can slow every try of a round: a round over the bar is taken again, up to
    // kRounds, so that only a parser slow in every round fails.
    Try splitTry, parseTry;
    for (int round = 1; round <= kRounds; ++round) {
        for (int i = 0; i < kTries; ++i) {
            splitTry = Best(splitTry, Seconds(split));
            parseTry = Best(parseTry, Seconds(parse));
        }
        if (parseTry.seconds <= kBar * splitTry.seconds) break;
        if (round < kRounds)
            std::printf("round %d: ratio %.2f over the bar, measured again\n", round,
                        parseTry.seconds / splitTry.seconds);
    }
    const double splitTime = splitTry.seconds, parseTime = parseTry.seconds;
    const long long before = ResetPeakMemory();
    parse();
    const double memory = static_cast<double>(PeakMemory() - before) /
                          static_cast<double>(std::filesystem::file_size(path));

    const double ratio = parseTime / splitTime;
    std::printf("%s: CSV file of %.0f MB, %zu fields, %zu values\n", what, mb, fields, values);
    std::printf("read and split: %.0f MB/s (%.3f s, %.3f s of it in the kernel, %ld page faults)\n",
                mb / splitTime, splitTime, splitTry.kernel, splitTry.faults);
    std::printf("import parser:  %.0f MB/s (%.3f s, %.3f s of it in the kernel, %ld page faults)\n",
                mb / parseTime, parseTime, parseTry.kernel, parseTry.faults);
    std::printf("ratio %.2f (bar %.1f)\n", ratio, kBar);
    std::printf("import parser's peak memory: %.2f x the file's size (bar %.1f)\n", memory,
                kMemoryBar);
    return ratio <= kBar && memory <= kMemoryBar;
}

// The import of `path` through File > Import CSV File into a new project shown in the graph and
// the table, with `messages` answered on the way: its peak memory over what its values take as
// doubles with their sample numbers (16 bytes a value); negative when nothing was imported.
double ImportPeak(const std::filesystem::path& path, const std::vector<const char*>& messages,
                  size_t& values) {
    testing_support::ScopedVirtualClock clock;
    testing_support::TempEnvironment env;
    testing_support::ModalScript modals;
    testing_support::NoComPorts noPorts;
    // A port where no logger answers: the search for one goes on while the file is imported.
    testing_support::SimulatedComPort silent{2, CDorvik::kBasicBaudRate};
    CVarnelApp app;
    if (!app.InitInstance()) return -1;
    CMainFrame* frame = app.GetMainFrame();
    CVarnelDoc* doc = app.GetDocument();
    doc->GetSettings()->m_recordingMode = 2;
    modals.ExpectFileDialog(CString(path.c_str()));
    for (const char* text : messages)
        modals.ExpectMessage(text, IDOK);
    // What earlier steps freed and the heap still holds would be room the import takes unseen.
    malloc_trim(0);
    const long long before = ResetPeakMemory();
    testing_support::ChooseMenuCommand(*frame, ID_IMPORT_CSV);
    const long long peak = PeakMemory() - before;
    values = 0;
    for (int i = 0; i < doc->m_dataList.GetCount(); ++i)
        values += static_cast<size_t>(doc->m_dataList.GetAt(i)->GetYCount());
    const bool shown = doc->GetGraphView() && doc->GetTableView() &&
                       doc->GetTableView()->GetColumnCount() > 0 && modals.Pending() == 0;
    app.ExitInstance();
    if (!shown || values == 0) return -1;
    return static_cast<double>(peak) / (static_cast<double>(values) * 16);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "csv_import_bench.csv";
    WriteFixture(path);
    bool ok = ParserBars("logger rows", path, ',');
    const std::filesystem::path tab = path.parent_path() / "csv_import_bench_tab.txt";
    WriteTabFixture(tab);
    ok = ParserBars("tabs and decimal commas", tab, '\t') && ok;
    std::filesystem::remove(tab);

    // The program as a user has it, on the offscreen platform unless told otherwise.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (getuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing_support::UseOwnTempFolder();
    QApplication qt(argc, argv);
    platform::PinNumericLocale();
    CMsgDialogPrompt prompt;
    InstallUserPrompt(&prompt);
    SetToolbarPictureFolder(
        CString(QDir::cleanPath(VARNEL_TEST_OUTPUT_DIR "/../pictures/toolbar")));

    const std::filesystem::path shortRows = path.parent_path() / "csv_import_bench_short.csv";
    {
        std::string text = "Time (s),A (V),B (V)\n";
        text.reserve(text.size() + kShortRows * 6);
        for (long row = 0; row < kShortRows; ++row)
            text += "1,2,3\n";
        std::ofstream(shortRows, std::ios::binary)
            .write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    struct Case {
        const char* what;
        std::filesystem::path path;
        std::vector<const char*> messages;
    };
    const Case cases[] = {{"logger rows", path, {}},
                          {"short rows", shortRows, {CVarnelDoc::kCsvStepText}}};
    for (const Case& c : cases) {
        size_t imported = 0;
        const double peak = ImportPeak(c.path, c.messages, imported);
        std::filesystem::remove(c.path);
        if (peak < 0) {
            std::printf("whole import of %s: not imported and shown\n", c.what);
            ok = false;
            continue;
        }
        std::printf(
            "whole import's peak memory, %s (%zu values): %.2f x its values with their sample "
            "numbers (bar %.1f)\n",
            c.what, imported, peak, kImportBar);
        ok = ok && peak <= kImportBar;
    }
    return ok ? 0 : 1;
}
