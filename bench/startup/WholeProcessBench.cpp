// Whole-process figures of the program beside bare Qt main windows made by the same build
// (BareWindow.cpp), each started as a user starts it: its own process, on the display this
// program has (offscreen unless one is named), in a private home prepared once (the
// emulator data in place, so every counted start is a normal start).
//  - Start-up: exec to the first frame the engine paints (the debug log's line, standard
//    error) against exec to the first paint of a bare QMainWindow with nothing in it, the
//    lightest window a Qt Widgets program shows; the two interleaved, medians of
//    TAVRIN_BENCH_STARTS (20) each; peak resident memory and the shared objects mapped at
//    that moment. The stand-in engine waits BootMs (its project file) before its first
//    frame, as a calculator boots, which no program of ours can shorten: the ratio that
//    counts is (program - BootMs) / bare. Goal: at most 1.5, and 1.5 times its memory.
//  - Idle: once both have settled, CPU over TAVRIN_BENCH_IDLE_MS (30 s) and the threads'
//    context switches (wake-ups of any kind), beside a bare window with a menu bar, a status
//    bar and a focused line edit whose caret blinks (a window with nothing in it does
//    nothing when idle, so no ratio to it means anything); TAVRIN_BENCH_IDLE_RUNS (3) runs
//    of each, interleaved. Goal: at most 1.2 times that window's CPU.
// TAVRIN_BENCH_BEFORE names another build's Tavrin, which then takes its turn in both, so
// that a change is measured before and after side by side.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kProgramMark[] = "first frame painted";
constexpr char kBareMark[] = "first-frame";
constexpr int kStartBoundMs = 60000;

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// A private home for both programs: settings, data, cache, installation values (the
// program's debug log writes its main-window lines to standard error) and a temporary
// folder of its own for every run (the program's lock and socket).
class Home {
public:
    Home()
    {
        for (const char* name : {"config", "data", "cache", "xdg/QELVO", "runtime"})
            QDir().mkpath(Path(name));
        QFile::setPermissions(Path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile install(Path("xdg/QELVO/Tavrin.ini"));
        if (install.open(QIODevice::WriteOnly))
            install.write("[Version]\nMajor=3\nMinor=10\n[ForDebug]\nLogFlagRead=8\nLogFlagWrite=8\n"
                          "LogFlagTarget=1\n");
    }

    QString Path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // The environment of one run: this program's, with the home's folders.
    std::vector<std::string> Environment()
    {
        const QString tmp = Path("tmp-") + QString::number(++m_runs);
        QDir().mkpath(tmp);
        std::vector<std::string> env;
        const std::vector<std::pair<const char*, QString>> own = {
            {"HOME", m_dir.path()},         {"XDG_CONFIG_HOME", Path("config")},
            {"XDG_DATA_HOME", Path("data")}, {"XDG_CACHE_HOME", Path("cache")},
            {"XDG_CONFIG_DIRS", Path("xdg")}, {"XDG_RUNTIME_DIR", Path("runtime")},
            {"TMPDIR", tmp}};
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            if (std::none_of(own.begin(), own.end(), [&](const auto& o) { return name == o.first; }))
                env.push_back(text);
        }
        for (const auto& [name, value] : own)
            env.push_back(std::string(name) + '=' + value.toStdString());
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            env.push_back("QT_QPA_PLATFORM=offscreen");
        return env;
    }

private:
    QTemporaryDir m_dir;
    int m_runs = 0;
};

// One started program, its standard output and error on one pipe.
class Child {
public:
    Child(const std::string& path, const std::vector<std::string>& arguments, std::vector<std::string> env)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        started = Clock::now();
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        m_fd = fds[0];
    }
    ~Child() { End(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads the output until a line holds the mark (its time) or the bound passes.
    std::optional<Clock::time_point> WaitForMark(const char* mark, int boundMs)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(boundMs);
        while (m_pid > 0) {
            if (m_output.find(mark) != std::string::npos)
                return Clock::now();
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0 || !Read(int(left.count())))
                return std::nullopt;
        }
        return std::nullopt;
    }

    // Lets the program run for a while, its output read and dropped.
    void RunFor(int ms)
    {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
        for (auto left = ms; left > 0;
             left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count())) {
            if (!Read(left))
                return;
            m_output.clear();
        }
    }

    pid_t Pid() const { return m_pid; }
    const std::string& Output() const { return m_output; }

    void End()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
        if (m_fd >= 0) {
            close(m_fd);
            m_fd = -1;
        }
    }

    Clock::time_point started;

private:
    // Waits up to ms for output; false when the output has ended.
    bool Read(int ms)
    {
        pollfd fd{m_fd, POLLIN, 0};
        const int ready = poll(&fd, 1, ms);
        if (ready < 0)
            return errno == EINTR;
        if (ready == 0)
            return true;
        char buffer[4096];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_output.append(buffer, size_t(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_output;
};

// A value of /proc/<pid>/status in kB.
long StatusKb(pid_t pid, const char* key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    }
    return 0;
}

// The shared objects the process has mapped (each file once: the loader maps a library
// in several parts).
int SharedObjects(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.find(".so", path) != std::string::npos)
            files.insert(line.substr(path));
    }
    return int(files.size());
}

// CPU time of the whole process so far (ms, every thread, ended ones too; the kernel
// counts it in clock ticks).
double ProcessCpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i >= 14)
            ticks += std::stod(field);
    }
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// CPU time (ns) and context switches of each thread of the process so far, by thread id.
struct ThreadTotals {
    double cpuNs = 0;
    long switches = 0;
};

std::map<std::string, ThreadTotals> Totals(pid_t pid)
{
    std::map<std::string, ThreadTotals> threads;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        ThreadTotals& totals = threads[task.toStdString()];
        std::ifstream schedstat((base + '/' + task + "/schedstat").toStdString());
        schedstat >> totals.cpuNs;
        std::ifstream status((base + '/' + task + "/status").toStdString());
        std::string line;
        while (std::getline(status, line)) {
            if (line.find("ctxt_switches:") != std::string::npos)
                totals.switches += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return threads;
}

// What the threads did between two looks; a thread that ended meanwhile (a pool thread
// that expired) counts for nothing, one that started counts whole.
ThreadTotals Between(const std::map<std::string, ThreadTotals>& before,
                     const std::map<std::string, ThreadTotals>& after)
{
    ThreadTotals sum;
    for (const auto& [task, totals] : after) {
        const auto then = before.find(task);
        const ThreadTotals start = then != before.end() ? then->second : ThreadTotals{};
        sum.cpuNs += totals.cpuNs - start.cpuNs;
        sum.switches += totals.switches - start.switches;
    }
    return sum;
}

struct Program {
    const char* name;
    std::string path;
    std::vector<std::string> arguments;
    const char* mark;
};

const Program kTavrin{"program", TAVRIN_BENCH_PROGRAM_DIR "Tavrin", {"-nTavrin"}, kProgramMark};
// The yardsticks: of the start-up, and of the idle spell.
const Program kBare{"bare QMainWindow", TAVRIN_BENCH_BARE_WINDOW, {}, kBareMark};
const Program kBareCaret{"bare + caret", TAVRIN_BENCH_BARE_WINDOW, {"--caret"}, kBareMark};

// Another build's program (TAVRIN_BENCH_BEFORE, the path of its Tavrin), run in turn with
// the other two, so that a change is measured before and after under the same load.
const std::optional<Program>& Before()
{
    static const std::optional<Program> before = []() -> std::optional<Program> {
        const char* path = std::getenv("TAVRIN_BENCH_BEFORE");
        if (!path || !*path)
            return std::nullopt;
        return Program{"program before", path, {"-nTavrin"}, kProgramMark};
    }();
    return before;
}

// The programs of a run beside the yardstick bare, turned about by the run's number, so
// that none always runs on another's warm caches.
std::vector<const Program*> InTurn(int run, const Program* bare)
{
    std::vector<const Program*> programs{&kTavrin, bare};
    if (Before())
        programs.push_back(&*Before());
    std::rotate(programs.begin(), programs.begin() + run % programs.size(), programs.end());
    return programs;
}

// The home, prepared by a first start of each program: the program copies the emulator
// data then; the settings then say it is in place (a run that is ended never saves them).
struct Prepared {
    Home home;
    bool ok = false;
    QString error;
    int bootMs = 0;

    Prepared()
    {
        for (const Program* program : InTurn(0, &kBare)) {
            Child child(program->path, program->arguments, home.Environment());
            if (!child.WaitForMark(program->mark, kStartBoundMs)) {
                error = QStringLiteral("%1 did not paint: %2")
                            .arg(QLatin1String(program->name), QString::fromStdString(child.Output()));
                return;
            }
        }
        QSettings profile(home.Path("config/QELVO/Lumbra.ini"), QSettings::IniFormat);
        profile.setValue(QStringLiteral("Params/UseRomVer"), 1);
        profile.sync();
        const QSettings project(home.Path("data/QELVO/Lumbra/EmulatorData/TM214.dlp"), QSettings::IniFormat);
        bootMs = project.value(QStringLiteral("Calculator/BootMs"), 0).toInt();
        ok = profile.status() == QSettings::NoError;
    }
};

Prepared& ThePrepared()
{
    static Prepared prepared;
    return prepared;
}

bool Ready(benchmark::State& state)
{
    if (ThePrepared().ok)
        return true;
    state.SkipWithError(ThePrepared().error.toStdString().c_str());
    return false;
}

// The program started and run to its first frame: the time from exec, its peak memory
// then (MiB) and the shared objects it had loaded; nothing when it did not paint.
struct StartFigure {
    double ms = 0;
    double cpuMs = 0;
    double peakMiB = 0;
    double libraries = 0;
};

std::optional<StartFigure> StartOnce(const Program& program)
{
    Child child(program.path, program.arguments, ThePrepared().home.Environment());
    const std::optional<Clock::time_point> painted = child.WaitForMark(program.mark, kStartBoundMs);
    if (!painted)
        return std::nullopt;
    return StartFigure{Ms(*painted - child.started), ProcessCpuMs(child.Pid()),
                       double(StatusKb(child.Pid(), "VmHWM")) / 1024.0, double(SharedObjects(child.Pid()))};
}

// Each program's figures of a benchmark, and its ratios to the bare window's of the same
// run: of the whole time, and of the time without the engine's boot.
struct Samples {
    std::vector<double> ms, cpuMs, peakMiB, libraries, ratio, ratioLessBoot;
};

void WholeProcessStartUp(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const int starts = std::max(1, EnvInt("TAVRIN_BENCH_STARTS", 20));
    const double boot = ThePrepared().bootMs;
    std::map<const Program*, Samples> samples;
    for (auto _ : state) {
        for (int i = 0; i < starts; ++i) {
            std::map<const Program*, StartFigure> run;
            for (const Program* program : InTurn(i, &kBare)) {
                const std::optional<StartFigure> figure = StartOnce(*program);
                if (!figure) {
                    state.SkipWithError("a start did not paint");
                    return;
                }
                run[program] = *figure;
            }
            for (const auto& [program, figure] : run) {
                Samples& own = samples[program];
                own.ms.push_back(figure.ms);
                own.cpuMs.push_back(figure.cpuMs);
                own.peakMiB.push_back(figure.peakMiB);
                own.libraries.push_back(figure.libraries);
                own.ratio.push_back(figure.ms / run[&kBare].ms);
                own.ratioLessBoot.push_back((figure.ms - boot) / run[&kBare].ms);
            }
        }
    }
    const double barePeak = Median(samples[&kBare].peakMiB);
    std::printf("exec to first painted frame, %d starts each, interleaved, beside a bare QMainWindow of this "
                "build (900 x 700, nothing in it); the stand-in engine boots for BootMs %.0f ms before its "
                "first frame; goal (program - BootMs) / bare <= 1.5, peak memory <= 1.5 x bare\n",
                starts, boot);
    for (const Program* program : InTurn(0, &kBare)) {
        const Samples& own = samples[program];
        const std::string key = program == &kBare ? "bare" : program == &kTavrin ? "program" : "before";
        state.counters[key + "_ms"] = Median(own.ms);
        state.counters[key + "_cpu_ms"] = Median(own.cpuMs);
        state.counters[key + "_peak_mib"] = Median(own.peakMiB);
        state.counters[key + "_libraries"] = Median(own.libraries);
        std::printf("  %-16s %7.1f ms", program->name, Median(own.ms));
        if (program != &kBare) {
            state.counters[key + "_ratio"] = Median(own.ratio);
            state.counters[key + "_less_boot_ratio"] = Median(own.ratioLessBoot);
            std::printf(" ((ms - BootMs) / bare %.2f, ms / bare %.2f, pairs' medians)",
                        Median(own.ratioLessBoot), Median(own.ratio));
        }
        std::printf(", CPU %4.0f ms (every thread), peak resident %5.1f MiB (ratio %.2f), %3.0f shared "
                    "objects\n",
                    Median(own.cpuMs), Median(own.peakMiB), Median(own.peakMiB) / std::max(1.0, barePeak),
                    Median(own.libraries));
    }
}
BENCHMARK(WholeProcessStartUp)->Iterations(1)->Unit(benchmark::kMillisecond);

struct IdleFigure {
    double cpuPercent = 0;
    double switchesPerSecond = 0;
};

std::optional<IdleFigure> IdleOnce(const Program& program, int settleMs, int idleMs)
{
    Child child(program.path, program.arguments, ThePrepared().home.Environment());
    if (!child.WaitForMark(program.mark, kStartBoundMs))
        return std::nullopt;
    child.RunFor(settleMs);
    const auto before = Totals(child.Pid());
    const Clock::time_point begin = Clock::now();
    child.RunFor(idleMs);
    const ThreadTotals spent = Between(before, Totals(child.Pid()));
    const double seconds = Ms(Clock::now() - begin) / 1000.0;
    return IdleFigure{spent.cpuNs / 1e9 / seconds * 100.0, double(spent.switches) / seconds};
}

void WholeProcessIdle(benchmark::State& state)
{
    if (!Ready(state))
        return;
    const int runs = std::max(1, EnvInt("TAVRIN_BENCH_IDLE_RUNS", 3));
    const int idleMs = std::max(1, EnvInt("TAVRIN_BENCH_IDLE_MS", 30000));
    const int settleMs = EnvInt("TAVRIN_BENCH_SETTLE_MS", 2000);
    std::map<const Program*, std::vector<double>> cpu, wakes;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            for (const Program* program : InTurn(i, &kBareCaret)) {
                const std::optional<IdleFigure> figure = IdleOnce(*program, settleMs, idleMs);
                if (!figure) {
                    state.SkipWithError("a start did not paint");
                    return;
                }
                cpu[program].push_back(figure->cpuPercent);
                wakes[program].push_back(figure->switchesPerSecond);
            }
        }
    }
    const double bareCpu = Median(cpu[&kBareCaret]);
    std::printf("idle for %.1f s, %d runs each, every thread, beside a bare QMainWindow of this build with a "
                "menu bar, a status bar and a focused line edit whose caret blinks; goal program <= 1.2 x "
                "bare\n",
                idleMs / 1000.0, runs);
    for (const Program* program : InTurn(0, &kBareCaret)) {
        const std::string key = program == &kBareCaret ? "bare" : program == &kTavrin ? "program" : "before";
        state.counters[key + "_cpu_percent"] = Median(cpu[program]);
        state.counters[key + "_switches_per_s"] = Median(wakes[program]);
        std::printf("  %-15s %.3f %% of a core (ratio %.2f), %.1f wake-ups/s\n", program->name,
                    Median(cpu[program]), bareCpu > 0 ? Median(cpu[program]) / bareCpu : 0.0,
                    Median(wakes[program]));
    }
}
BENCHMARK(WholeProcessIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
